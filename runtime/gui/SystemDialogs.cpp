#include "gui/SystemDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/Hook.h"
#include "gra/FontMap.h"
#include "gra/PrintSupport.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/FileDialog.h"
#include "gui/Native.h"

namespace rt {

namespace {

detail::Hook<DialogHandler> g_handler;

QWidget* ownerWindow(const PartRef& owner)
{
    const PartRef o = owner ? owner : SetAppWindow();
    QWidget* w = o ? detail::WidgetOf(o) : nullptr;
    return w ? w->window() : nullptr;
}

// Where a window's frame, put at `frame`, goes so as to lie inside the
// screen's free area, moved no further than needed; a frame larger than that
// area keeps its top-left corner in.
QPoint onScreen(const QWidget& w, QRect frame)
{
    if (const QScreen* screen = w.screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    }
    return frame.topLeft();
}

void keepOnScreen(QWidget& w)
{
    const QRect frame = w.frameGeometry();
    if (const QPoint at = onScreen(w, frame); at != frame.topLeft()) w.move(at);
}

// The dialog runs modal; the runtime's input filter lets input reach the
// innermost modal window only.
bool runModal(QDialog& dlg)
{
    dlg.setWindowModality(dlg.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    detail::PushModalWindow(&dlg);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    detail::RemoveModalWindow(&dlg);
    return accepted;
}

DialogAnswer showPrint(const DialogRequest& r)
{
    DialogAnswer a;
    std::string why;
    detail::PrintSupport* support = detail::Printing(&why);
    if (!support) {
        MsgBox("The print dialog cannot be shown: " + why, r.title.empty() ? std::string("Print") : r.title);
        return a;
    }
    detail::PrintDialogSetup setup;
    setup.printer = detail::QText(r.printer);
    setup.title = detail::QText(r.title);
    setup.offerMark = r.enableMark;
    setup.offerPrintToFile = r.enablePrintToFile;
    setup.offerCollate = r.enableCollate;
    // Range codes 1, 2, 3: marked part, all pages, page range.
    setup.range = r.printRange == 1 || r.printRange == 3 ? r.printRange : 2;
    setup.fromPage = r.fromPage;
    setup.toPage = r.toPage;
    detail::PrintDialogAnswer got;
    if (!support->printDialog(ownerWindow(r.owner), setup, got, runModal)) return a;
    a.accepted = true;
    a.printer = detail::StdText(got.printer);
    a.printToFile = !got.file.isEmpty();
    if (a.printToFile) a.paths.push_back(detail::StdText(got.file));
    a.collate = got.collate;
    a.numCopies = got.copies;
    a.printRange = got.range;
    a.fromPage = got.fromPage;
    a.toPage = got.toPage;
    if (got.pageSize.isValid()) a.form = int(got.pageSize.id());
    return a;
}

DialogAnswer showFont(const DialogRequest& r)
{
    // The faces the program names are drawn by installed families (FontMap.h): the dialog speaks of those.
    QFont initial = QFontFromCompound(r.familyName.empty() ? std::string("Arial") : r.familyName, QFont());
    // The dialog lists installed families, and their styles by name, and opens
    // on the first row of a list that lacks what it is given: it is given the
    // family and the style that draw the face ("Book", say, where no "Regular" is).
    const QFontInfo drawn(initial);
    if (!QFontDatabase::hasFamily(initial.family())) initial.setFamilies({drawn.family()});
    initial.setStyleName(drawn.styleName());
    if (r.pointSize > 0) initial.setPointSizeF(r.pointSize);
    QFontDialog dlg(initial, ownerWindow(r.owner));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    if (r.position) {
        // The bottom-left corner where asked; the frame's height is known once the dialog shows.
        const int deskH = AppDesktop()->currentSize().h;
        const QPoint corner(r.position->x, deskH - r.position->y);
        dlg.adjustSize();
        dlg.move(corner.x(), corner.y() - dlg.height());
        // Once the window manager framed it (a few turns after it shows), the frame's height is known.
        auto* settle = new QTimer(&dlg);
        settle->setInterval(20);
        QObject::connect(settle, &QTimer::timeout, &dlg, [&dlg, corner, settle, turns = 0]() mutable {
            const bool framed = dlg.frameGeometry().height() > dlg.height();
            if (framed || ++turns == 25) {
                settle->stop();
                // Where asked, but kept on the screen: a wide dialog is moved in rather than cut off.
                const QRect frame = dlg.frameGeometry();
                dlg.move(onScreen(dlg, QRect(QPoint(corner.x(), corner.y() - frame.height()), frame.size())));
            }
        });
        settle->start();
    }
    DialogAnswer a;
    if (!runModal(dlg)) return a;
    const QFont f = dlg.selectedFont();
    a.accepted = true;
    a.font = MakeCompoundName({int(std::lround(f.pointSizeF())), ProgramFace(detail::StdText(f.family())), f.bold(),
                               f.italic(), ""});
    a.underScore = f.underline();
    a.strikeOut = f.strikeOut();
    return a;
}

QColor qtColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ColorRef colorRef(const QColor& c) { return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16; }

// Qt's colour dialog always shows the part that defines custom colours (the
// picker, the luminance bar, the value fields and "Add to Custom Colors").
// Closed, that part waits behind a button that opens it, or that is disabled
// when it may not be opened.
void closeCustomPart(QColorDialog& dlg, bool mayOpen)
{
    QList<QWidget*> part;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        const QByteArray cls = w->metaObject()->className();
        if (cls.endsWith("QColorPicker") || cls.endsWith("QColorLuminancePicker") || cls.endsWith("QColorShower"))
            part << w;
        else if (auto* b = qobject_cast<QPushButton*>(w); b && b->text().contains(QLatin1String("Custom")))
            part << w;
    }
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    if (part.isEmpty() || !buttons) return;
    for (QWidget* w : part) w->hide();
    auto* open = buttons->addButton(QStringLiteral("&Define Custom Colors >>"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("defineCustomColors"));
    open->setEnabled(mayOpen);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QObject::connect(open, &QPushButton::clicked, &dlg, [&dlg, part, open, ok] {
        for (QWidget* w : part) w->show();
        // Disabled with the focus, the button would pass it on to Cancel, and Enter would then cancel the dialog.
        if (ok && open->hasFocus()) ok->setFocus(Qt::OtherFocusReason);
        open->setEnabled(false);
        // It grows to the right: near the screen's edge that would take the new part off it.
        dlg.adjustSize();
        keepOnScreen(dlg);
    });
    dlg.adjustSize();
}

// Custom colours go in two rows of eight, box by box along each row; Qt
// numbers its boxes down the columns.
int qtCustomIndex(int box) { return box % 8 * 2 + box / 8; }

DialogAnswer showColor(const DialogRequest& r)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(qtCustomIndex(i), qtColor(r.customColors[std::size_t(i)]));
    QColorDialog dlg(ownerWindow(r.owner));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setCurrentColor(qtColor(r.color));
    if (!r.title.empty()) dlg.setWindowTitle(detail::QText(r.title));
    if (r.customPart != 1) closeCustomPart(dlg, r.customPart != -1);
    const bool chosen = runModal(dlg);
    DialogAnswer a;
    a.accepted = chosen;
    a.color = chosen ? colorRef(dlg.selectedColor()) : r.color;
    for (int i = 0; i < 16; ++i) a.customColors[std::size_t(i)] = colorRef(QColorDialog::customColor(qtCustomIndex(i)));
    return a;
}

DialogAnswer showReal(const DialogRequest& r)
{
    if (r.kind == DialogKind::Color) return showColor(r);
    if (r.kind == DialogKind::Print) return showPrint(r);
    if (r.kind == DialogKind::Font) return showFont(r);
    FileDialog dlg(ownerWindow(r.owner), r);
    DialogAnswer a;
    if (!runModal(dlg)) return a;
    a.accepted = true;
    a.paths = dlg.chosen();
    return a;
}

}  // namespace

DialogAnswer ShowSystemDialog(const DialogRequest& request)
{
    if (DialogHandler handler = g_handler.get()) return handler(request);
    return OnGui([&] { return showReal(request); });
}

DialogHandler SetDialogHandler(DialogHandler handler) { return g_handler.set(std::move(handler)); }

}  // namespace rt
