// The font dialog: the user picks a font. Shown through the system dialog
// door (gui/SystemDialogs.h).
#pragma once

#include <optional>

#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"
#include "gui/XbpWindow.h"

namespace rt {

class XbpFontDialog : public Object {
    RT_CLASS(XbpFontDialog, Object)

public:
    // The chosen font is made for the printer space when there is one,
    // else for the screen space. Owner defaults to the parent, the parent to
    // the application window. `pos` is where the dialog's bottom-left corner
    // goes, from the parent's; none centres it.
    explicit XbpFontDialog(PartRef parent = nullptr, PartRef owner = nullptr, PresSpaceRef screenPS = nullptr,
                           PresSpaceRef printerPS = nullptr, std::optional<Point> pos = std::nullopt);

    XbpFontDialog& create();
    void destroy();

    std::string title;
    std::string familyName;       // preselected face
    double nominalPointSize = 0;  // preselected size; 0 leaves it to the dialog

    // Shows the dialog, modal (the mode is accepted for callers that pass
    // one). Answers the chosen font, created, or null after Cancel; its
    // compoundName is the face with its style words ("Arial Bold"), without
    // the size, which nominalPointSize holds.
    FontRef display(int mode = 0);

private:
    PartRef m_parent, m_owner;
    PresSpaceRef m_screenPS, m_printerPS;
    std::optional<Point> m_pos;
};

}  // namespace rt
