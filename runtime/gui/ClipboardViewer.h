// The clipboard viewer: a window of the runtime's own that shows the text or
// the picture the clipboard holds and follows every change of it. It stands
// where a Windows program starts "Clipbrd.exe" (RunShell.h).
#pragma once

#include <memory>
#include <string>

#include "gui/XbpDialog.h"

namespace rt {

// What the viewer's window shows.
class ClipboardView : public XbpWindow {
    RT_CLASS(ClipboardView, XbpWindow)
public:
    // The text on show, "" when it shows a picture or a note.
    std::string shownText() const;
    // The line shown in place of what the clipboard holds when it shows none
    // of it ("The clipboard is empty", "The clipboard holds: text/html"), ""
    // when there is none.
    std::string shownNote() const;
    // The size of the picture on show, {0, 0} when it shows none.
    Size shownPicture() const;
    // Shows what the clipboard holds now (the viewer calls it on every change).
    void refresh();

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void afterCreate() override;
};

// Opens the viewer, or brings the open one to the front, and answers its
// window. Closing the window ends it, nothing else: none of its input
// reaches the program's loops.
std::shared_ptr<XbpDialog> ClipboardViewer();
// The view inside the viewer's window; null while the viewer is not open.
std::shared_ptr<ClipboardView> ClipboardViewerView();

}  // namespace rt
