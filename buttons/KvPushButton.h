// KvPushButton: the library's self-drawn push button.
//
// A runtime push button (focus, tab order, keys, the activate callback)
// covered by a drawing area of its own size that carries the face: up to
// three caption parts (a text row, a bitmap row and an icon row; what a row
// shows is decided by its content: a number or the name of an existing file
// is an image, any other text is text) and up to eight one-pixel frame lines
// whose colours make the looks. The looks themselves are drawn by
// ButtonLook; the button only says which face to show.
//
// A click, and Enter, post EVENT_ACTIVATE to the button; its activate
// callback runs when a loop dispatches that event, never inside the input
// callback. Space flashes the pressed look and posts nothing.
//
// Made in two steps: rt::New<KvPushButton>() (make_shared, then init()), set
// the members, then create(). create reads the members; changing them later shows after
// configure().
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kv.h"
#include "buttons/ButtonLook.h"
#include "core/Value.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvPushButton : public rt::XbpPushButton {
    RT_CLASS(KvPushButton, rt::XbpPushButton)

public:
    KvPushButton();

    // Faces.
    KvPushButton& invert();   // pressed
    KvPushButton& revert();   // released, or flat in the face colour for a flyover
    KvPushButton& raise();    // flyover under the pointer
    KvPushButton& flatten();  // flyover at rest
    // Flattens the flyover buttons among the parent's children (this one too)
    // and takes the mouse capture from their faces.
    KvPushButton& clearbuttons();
    // Enter: the pressed look for 0.2 s, then EVENT_ACTIVATE is posted.
    KvPushButton& keyActivate();
    // Space: the focus goes to the parent and back, the pressed look flashes
    // for 0.2 s, nothing is posted.
    KvPushButton& reset(const rt::PartRef& oSelf);
    // Pointer tracking from a motion at aPos {x, y}: takes and releases the
    // mouse capture, raises and flattens a flyover button.
    KvPushButton& setStatus(const rt::Value& aPos);

    // The button's size, as create grew it.
    rt::Size aSize;
    int type = KV_DEFAULT;  // KV_DEFAULT, KV_3D, KV_RAISED, KV_FLAT or KV_FLYOVER
    // 1 up (released, or raised for a flyover), 2 pressed, 3 flat. The
    // part's life state stays XbpWindow::status().
    int status = 1;
    bool captured = false;  // the face holds (or is meant to hold) the mouse capture
    std::shared_ptr<rt::XbpStatic> drawingArea;
    rt::PartRef oCaption;  // the text row's part after create, when that row is not empty

    // The text row. captionPos {x, y} and captionSize {w, h} in the face; a
    // width of 0 fills the button. The content is the base button's caption.
    int nCaptionType = XBPSTATIC_TYPE_TEXT;  // informational
    rt::Value captionPos;
    rt::Value captionSize;
    std::string captionFont;
    rt::PresParams CaptionParams;

    // The bitmap row; a size below 3 wide stands for the image's own size.
    rt::Value Bitmap = "";
    int nBitmapType = XBPSTATIC_TYPE_BITMAP;  // informational
    rt::Value bitmapPos;
    rt::Value bitmapSize;
    std::string bitmapFont;  // when the row holds text
    rt::PresParams BitmapParams;

    // The icon row; it is neither measured nor grows the button.
    rt::Value Icon = 0;
    int nIconType = XBPSTATIC_TYPE_ICON;  // informational
    rt::Value iconPos;
    rt::Value iconSize;
    std::string iconFont;  // when the row holds text
    rt::PresParams IconParams;

    // Set before create: a text caption stays text even where a file of that
    // name exists (a word such as "OK" from the caption table is no picture).
    bool textCaptions = false;

    // The caption parts by row after create: null for an empty row before a
    // filled one. One longer than the last filled row after a configure.
    std::vector<rt::PartRef> oCaptions;

    // Set by create.
    int nColorBG() const { return m_colorBG; }
    const std::array<CaptionRow, kCaptionRows>& aCaptions() const { return m_rows; }
    const std::shared_ptr<rt::XbpStatic>& frameLine(FrameLine line) const { return m_lines[std::size_t(line)]; }
    // The presentation parameters create got, as it completed them (a
    // flyover button adds its parent's background).
    const rt::PresParams& presParam() const { return m_presParams; }

protected:
    // The base part's init, then every member at its default, a fresh
    // drawing area and fresh frame lines (made, not created).
    void doInit(const rt::CreateArgs& args) override;
    // Builds the face from the members: the button grows to fit its
    // measured caption rows; the text row's position is raised to at least
    // {4, 5} and its size kept inside the button, in the row's own arrays.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
    // destroy(), then create() with the same arguments; the caption rows of
    // the first create are kept.
    rt::PartRef doConfigure(const rt::CreateArgs& args) override;
    // A button that does not clip its siblings moves the opposite way.
    bool doToFront() override;
    bool doToBack() override;
    // Enter and Space are the button's own keys: they go no further.
    bool keyPressed(int key) override;
    // The focus shows as a dotted frame inside the edge; a flyover button
    // shows it by its raised look alone.
    bool focusChanged(bool gained) override;
    // Colours and font reach the native button without its caption.
    void applyLook() override;

private:
    void resetMembers(const rt::PresParams& pp);
    void fillRows();
    // What measuring found out about the image rows.
    struct Measured {
        rt::Size natural;  // of the last image measured
        bool any = false;
        std::array<bool, kCaptionRows> image{};  // a number, or a text naming a file
        std::array<bool, kCaptionRows> bitmap{};
    };
    Measured measureRows(const rt::PartRef& parent, const rt::PresParams& pp);
    void fitTextRow();
    void makeCaptionParts(const Measured& m);
    void attachCallbacks();
    void sharePointer(rt::XbpWindow& part) const;
    void flash();
    // The button and every part it lies on are enabled.
    bool takesClicks();
    FrameKind frameKind() const;
    ButtonPalette palette() const;
    rt::Value parentBackground() const;
    std::size_t shiftedRows() const;

    int m_colorBG = SYSCLR_FACE;
    bool m_showsPressed = false;  // the face is drawn pressed now
    std::array<CaptionRow, kCaptionRows> m_rows;
    FrameLineSet m_lines;
    std::optional<rt::Size> m_initSize;
    // The face's mouse callbacks, shared by every part on it.
    rt::Callback m_motion, m_lbDown, m_lbUp;
    std::shared_ptr<rt::XbpStatic> m_focusMark;  // made when the button first has the focus
};

using KvPushButtonRef = std::shared_ptr<KvPushButton>;

}  // namespace kv
