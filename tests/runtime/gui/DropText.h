// A text let go over a part, handed to its window as the window system hands
// a drop over: enter, move, drop, at the part's middle.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include <string>

#include "gui/Native.h"

namespace kvtest {

// Answers whether the window offered a place to drop it.
inline bool DropText(const rt::PartRef& part, const std::string& text)
{
    QWidget* widget = rt::detail::WidgetOf(part.get());
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    if (!window) {
        ADD_FAILURE() << "no window to drop on";
        return false;
    }
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QMimeData data;
    data.setText(QString::fromStdString(text));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return move.isAccepted();
}

}  // namespace kvtest
