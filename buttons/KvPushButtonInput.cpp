// KvPushButton: faces, pointer tracking and keys.
#include "buttons/KvPushButton.h"

#include "gui/App.h"
#include "gui/Events.h"

namespace kv {

using rt::PartRef;
using rt::Value;

// One less than the slots in oCaptions, and 0 when there are none. With rows 0 and 1 filled after
// a first create, oCaptions holds 2 slots, so 1 is passed.
std::size_t KvPushButton::shiftedRows() const { return oCaptions.empty() ? 0 : oCaptions.size() - 1; }

KvPushButton& KvPushButton::invert()
{
    // Only a bordered button whose face holds the capture redraws. The status 2 test keeps
    // PlaceCaptions from shifting the captions a second time.
    if (border && captured && status != 2) {
        PaintFrame(m_lines, FrameKind::Bordered, ButtonFace::Pressed, palette());
        PlaceCaptions(oCaptions, m_rows, shiftedRows(), true, drawingArea);
        status = 2;
        m_showsPressed = true;
    } else if (type == KV_FLYOVER && captured) {
        PaintFrame(m_lines, FrameKind::Flyover, ButtonFace::Pressed, palette());
        status = 2;
        m_showsPressed = true;
    }
    return *this;
}

KvPushButton& KvPushButton::revert()
{
    // Without the capture nothing changes, so a release that no press captured leaves the face as
    // it is.
    if (border && captured) {
        PaintFrame(m_lines, FrameKind::Bordered, ButtonFace::Released, palette());
        status = 1;
        PlaceCaptions(oCaptions, m_rows, shiftedRows(), false, drawingArea);
        m_showsPressed = false;
    } else if (type == KV_FLYOVER && captured) {
        PaintFrame(m_lines, FrameKind::Flyover, ButtonFace::FlatFace, palette());
        status = 1;
        m_showsPressed = false;
    }
    return *this;
}

KvPushButton& KvPushButton::raise()
{
    // Unlike invert and revert, raise and flatten repaint whatever the capture is, so clearbuttons
    // can flatten siblings the pointer never entered.
    PaintFrame(m_lines, FrameKind::Flyover, ButtonFace::Raised, palette());
    status = 1;
    m_showsPressed = false;
    return *this;
}

KvPushButton& KvPushButton::flatten()
{
    PaintFrame(m_lines, FrameKind::Flyover, ButtonFace::Flat, palette());
    status = 3;
    m_showsPressed = false;
    return *this;
}

KvPushButton& KvPushButton::clearbuttons()
{
    const PartRef parent = setParent();
    if (!parent) return *this;
    for (const PartRef& child : parent->childList()) {
        // The class first: nothing of another part is read.
        if (!child->isDerivedFrom("KvPushbutton")) continue;
        auto sibling = std::static_pointer_cast<KvPushButton>(child);
        // Only flyover buttons have a flat look to go back to.
        if (sibling->type != KV_FLYOVER) continue;
        sibling->flatten();
        if (sibling->drawingArea) sibling->drawingArea->captureMouse(false);
    }
    return *this;
}

void KvPushButton::flash()
{
    // Whatever the state, invert draws the pressed look now.
    captured = true;
    // Status 1 makes invert's status test pass, so a face already pressed is drawn pressed again.
    status = 1;
    invert();
    // The pressed look stays for this pause before revert draws the released one.
    rt::Sleep(20);
    revert();
}

KvPushButton& KvPushButton::keyActivate()
{
    // Flash forces captured and status, so both are saved and put back, leaving setStatus's
    // pointer tracking as it was.
    const bool wasCaptured = captured;
    const int was = status;
    flash();
    captured = wasCaptured;
    status = was;
    // Posted only after the flash, so the face is released before activate can run.
    rt::PostAppEvent(EVENT_ACTIVATE, {}, {}, self());
    return *this;
}

KvPushButton& KvPushButton::reset(const PartRef& oSelf)
{
    const bool wasCaptured = captured;
    const int was = status;
    // With a null oSelf the focus is left alone and only the flash happens.
    if (oSelf) {
        // The focus notices are queued: the focus callbacks run after this flash.
        if (PartRef parent = oSelf->setParent()) rt::SetAppFocus(parent);
        rt::SetAppFocus(oSelf);
    }
    flash();
    captured = wasCaptured;
    status = was;
    return *this;
}

bool KvPushButton::focusChanged(bool gained)
{
    // The mark shows only on a gain, for a non-flyover button whose face exists; any other call
    // hides a mark already made.
    const bool show = gained && type != KV_FLYOVER && drawingArea && drawingArea->status() == XBP_STAT_CREATE;
    // Made afresh when none exists or the last one is no longer created. It is inset by 4: a
    // 100x30 button gets 92x22 at {4, 4}.
    if (show && (!m_focusMark || m_focusMark->status() != XBP_STAT_CREATE)) {
        m_focusMark = std::make_shared<rt::XbpStatic>();
        m_focusMark->type = XBPSTATIC_TYPE_HALFTONEFRAME;
        m_focusMark->create(drawingArea, nullptr, rt::Point{4, 4}, rt::Size{aSize.w - 8, aSize.h - 8},
                            {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});
        // With the face's pointer callbacks, a press on the mark still presses the button.
        sharePointer(*m_focusMark);
    } else if (m_focusMark && m_focusMark->status() == XBP_STAT_CREATE) {
        if (show)
            m_focusMark->show();
        else
            m_focusMark->hide();
    }
    return XbpPushButton::focusChanged(gained);
}

KvPushButton& KvPushButton::setStatus(const Value& aPos)
{
    // For an 80x24 button, x from 1 to 79 and y from 3 to 21 count as inside.
    const int x = aPos.at(0).toInt(), y = aPos.at(1).toInt();
    // The bottom three rows, the top two and the left column count as outside.
    const bool outside = x <= 0 || x >= aSize.w || y <= 2 || y >= aSize.h - 2;
    if (outside) {
        // Leaving without the capture changes nothing. Leaving with it releases the capture and
        // flattens a flyover.
        if (!captured) return *this;
        if (drawingArea) drawingArea->captureMouse(false);
        captured = false;
        if (type == KV_FLYOVER) flatten();
        return *this;
    }
    // Already captured: moves inside change nothing, so the face is not repainted on every motion.
    if (captured) return *this;
    if (drawingArea) drawingArea->captureMouse(true);
    captured = true;
    // Only a flyover changes its look on entry. A bordered button just takes the capture, ready
    // for invert on a press.
    if (type == KV_FLYOVER && status != 2) {
        raise();
    } else if (type == KV_FLYOVER) {
        // A flyover still pressed from before is flattened; it keeps the capture.
        flatten();
        captured = false;
    }
    return *this;
}

}  // namespace kv
