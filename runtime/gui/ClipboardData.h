// Layer only: taking what the clipboard holds from its owner. Under X11
// every question of the data (a text? a picture, in which of a dozen
// formats?) asks the owner anew as long as it has not answered the list of
// formats, and an owner that does not answer costs a wait of seconds each:
// the list is asked once, and then the one format taken.
#pragma once

#include <QImage>
#include <QMimeData>
#include <QStringList>

namespace rt::detail {

// The picture format of `formats` to take: PNG, else the first other picture
// format that can be read, else the picture this program put there; empty
// when there is none.
QString PictureFormat(const QStringList& formats);
// Whether `formats` hold a text (a list of file names is one).
bool HoldsText(const QStringList& formats);
// Whether a picture of this size is more than a picture read may take.
bool TooLargeToRead(QSize size);
// The picture in `format`; null when it cannot be read. `declared` gets the
// size its header declares, when it has one.
QImage ClipboardPicture(const QMimeData& data, const QString& format, QSize* declared = nullptr);

}  // namespace rt::detail
