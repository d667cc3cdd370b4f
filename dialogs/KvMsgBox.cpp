#include "dialogs/KvMsgBox.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvImages.h"
#include "controls/KvStatic.h"
#include "core/Ascii.h"
#include "core/Error.h"
#include "dialogs/KvDialog.h"
#include "dialogs/KvGetFont.h"
#include "gui/App.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

constexpr int kBoxBorder = 9;
constexpr int kButtonWidth = 80;
constexpr int kButtonGap = 5;
constexpr int kCaptionRoom = 16;  // a caption's margins inside its button, clear of the focus frame
constexpr int kTextAboveButtons = 5;  // the least room between the text and the button row
constexpr int kDesktopMargin = 20;    // a box at its largest keeps this far from the desktop's edges

struct BoxButton {
    const char* captionVariable;
    int result;
};
constexpr BoxButton kOk{"CAP_OK", KV_IDOK}, kCancel{"CAP_CANCEL", KV_IDCANCEL}, kAbort{"CAP_ABORT", KV_IDABORT},
    kRetry{"CAP_RETRY", KV_IDRETRY}, kIgnore{"CAP_IGNORE", KV_IDIGNORE}, kYes{"CAP_YES", KV_IDYES},
    kNo{"CAP_NO", KV_IDNO};

struct ButtonSet {
    std::vector<BoxButton> buttons;  // left to right
    int minWidth;
};

ButtonSet SetOf(int nButtons)
{
    switch (nButtons) {
    case KV_BTN_OK: return {{kOk}, 120};
    case KV_BTN_ABORTRETRYIGNORE: return {{kAbort, kRetry, kIgnore}, 290};
    case KV_BTN_YESNOCANCEL: return {{kYes, kNo, kCancel}, 290};
    case KV_BTN_YESNO: return {{kYes, kNo}, 205};
    case KV_BTN_RETRYCANCEL: return {{kRetry, kCancel}, 205};
    default: return {{kOk, kCancel}, 205};  // OK and Cancel, also for numbers that name no set
    }
}

// What a box is made of.
struct Box {
    std::string message, title, justify, font;
    Value colorFG, colorBG;
    int icon = 0;  // a system icon, 0 for none
    ButtonSet set;
    int minHeight = 100;
    bool confirm = false;  // a confirmation box: its own minimum width and height
    int startButton = 0;
};

// The number a compound font name starts with ("9.Arial Bold" gives 9); 0 when none.
double LeadingNumber(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    double n = 0;
    bool digits = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, digits = true) n = n * 10 + (s[i] - '0');
    if (digits && i + 1 < s.size() && s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        double scale = 0.1;
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, scale /= 10) n += (s[i] - '0') * scale;
    }
    return n;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A font for the box: the system message font when none, its point size
// when the name has none.
std::string BoxFont(const std::string& cFont)
{
    const std::string message = KvGetFont("MessageFont");
    if (rt::Empty(Value(cFont))) return message;
    if (LeadingNumber(cFont) != 0) return cFont;
    return Trim(message.substr(0, message.find('.'))) + "." + cFont;
}

int JustifyOptions(const std::string& cJustify, const std::string& message)
{
    const std::string j = rt::AsciiUpper(cJustify);
    int options = j == "C" ? XBPSTATIC_TEXT_CENTER : j == "R" ? XBPSTATIC_TEXT_RIGHT : XBPSTATIC_TEXT_LEFT;
    if (message.find_first_of("\r\n") != std::string::npos)
        options += XBPSTATIC_TEXT_VCENTER + XBPSTATIC_TEXT_WORDBREAK;
    return options;
}

// A caption variable's text; false or empty leaves the button without one.
Value Caption(const char* name)
{
    if (!rt::PublicExists(name)) throw rt::RuntimeError("BASE", 1003, "Variable does not exist", name);
    Value v = rt::PublicGet(name);
    return v.isText() ? v : Value("");
}

// The width of the widest caption as the box's font draws it.
// The size a text static takes for a caption in the area's font.
Size CaptionSize(const PartRef& da, const Value& caption)
{
    auto probe = rt::New<KvStatic>();
    probe->autoSize = true;
    probe->caption = caption;
    probe->create(da, nullptr, Point{0, 0}, Size{0, 0}, {}, false);
    const Size size = probe->currentSize();
    probe->destroy();
    return size;
}

int WidestCaption(const PartRef& da, const std::vector<Value>& captions)
{
    int widest = 0;
    for (const Value& caption : captions)
        if (!rt::Empty(caption)) widest = std::max(widest, CaptionSize(da, caption).w);
    return widest;
}

// The most of `height` that whole lines of text fill in the area's font.
int WholeLines(const PartRef& da, int height)
{
    const int one = CaptionSize(da, "X").h, step = CaptionSize(da, "X\nX").h - one;
    if (height < one || step <= 0) return std::max(height, 0);
    return one + (height - one) / step * step;
}

int RowWidth(int count, int buttonWidth) { return count * buttonWidth + (count - 1) * kButtonGap; }

std::optional<int> RunBox(const Box& box)
{
    // Read first: a missing caption must not leave a modal dialog behind.
    std::vector<Value> captions;
    for (const BoxButton& b : box.set.buttons) captions.push_back(Caption(b.captionVariable));

    const PartRef app = rt::SetAppWindow();
    const PartRef over = app ? app : rt::AppDesktop();
    const Point start = app ? app->currentPos() : Point{};
    const std::string font = BoxFont(box.font);
    const double points = LeadingNumber(font);
    const int buttonHeight = int(1.5 * points + 12);

    rt::ModalDialog modal(KvDialog({}, {}, start, Size{200, 100}, {{XBP_PP_COMPOUNDNAME, font}}, false, box.title,
                                   true, false, false, kBoxBorder));
    const auto& dlg = modal.dialog();
    const PartRef da = dlg->drawingArea();
    if (!box.colorFG.isNil()) da->setColorFG(box.colorFG);
    if (!box.colorBG.isNil()) da->setColorBG(box.colorBG);

    KvStaticRef icon;
    if (box.icon) icon = KvSysIcon(da, box.icon, Value::list({15, 50}));

    // The text takes the size of its lines (autoSize); given a size instead,
    // it breaks them at that width, inside a long word too.
    const auto makeText = [&](int options, std::optional<Size> size) {
        auto made = rt::New<KvStatic>();
        made->caption = box.message;
        made->autoSize = true;  // also with a size: the plain text static, not the centred one
        made->options = options;
        made->breakLongWords = bool(size);
        made->create(da, nullptr, Point{60, 50}, Size{0, 0});
        if (size) made->setSize(*size);
        return made;
    };
    KvStaticRef text = makeText(JustifyOptions(box.justify, box.message), std::nullopt);
    Size t = text->currentSize();

    // A box never grows past the desktop: a text too wide for it breaks its
    // lines, and one too tall keeps its first lines above the buttons.
    const Size desk = rt::AppDesktop()->currentSize();
    const int widest = desk.w - 2 * kDesktopMargin, tallest = desk.h - 2 * kDesktopMargin;
    const auto remake = [&](int options) {
        text->destroy();
        text = makeText(options, t);
    };
    if (t.w + 90 > widest) {
        t.w = std::max(widest - 90, kButtonWidth);
        remake(text->options | XBPSTATIC_TEXT_WORDBREAK);
        t.h = text->shownCaptionSize().h;
        text->setSize(t);
    }

    // Buttons are 80 wide unless a caption (in a large font) needs more; then
    // all widen alike, as far as the desktop lets the box, keeping the room
    // that the box leaves beside a row of 80-wide buttons (which makes a
    // confirmation box's minimum width).
    const int count = int(box.set.buttons.size());
    const int beside = box.confirm ? box.set.minWidth - RowWidth(count, kButtonWidth) : 90 - kButtonWidth;
    const int buttonWidth =
        std::clamp(WidestCaption(da, captions) + kCaptionRoom, kButtonWidth,
                   std::max(kButtonWidth, (widest - beside - (count - 1) * kButtonGap) / count));
    const int row = RowWidth(count, buttonWidth);

    const int w = std::max(t.w + 90, row + beside);
    int h = int(t.h + 1.5 * points + 12 + 56);
    if (box.confirm) {
        h = std::max(h, box.minHeight);
    } else {
        h = std::max(h, 100);
        if (dlg->titleBar) h = std::max(h, 120);
    }
    h = std::min(h, std::max(tallest, 100));
    dlg->setSize({w, h});
    Size inner = da->currentSize();
    auto textY = [&] { return inner.h < 120 ? inner.h - t.h - 25 : inner.h - t.h - 15; };
    const int lowest = 10 + buttonHeight + kTextAboveButtons;  // the text's bottom
    // The height leaves no room for a title bar: with one, text of two lines
    // or more would run under the buttons. The box grows by what is missing.
    for (int missing; (missing = lowest - textY()) > 0 && h < tallest;) {
        h = std::min(h + missing, tallest);
        dlg->setSize({w, h});
        inner = da->currentSize();
    }
    if (const int missing = lowest - textY(); missing > 0) {
        // Read from its top: centred, the first lines would be cut too; the
        // last line kept is whole, not cut through.
        t.h = WholeLines(da, t.h - missing);
        remake(text->options & ~XBPSTATIC_TEXT_VCENTER);
    }
    const Point at = over->currentPos();
    const Size room = over->currentSize();
    // Centred over a window that lies partly off the desktop, it stays on it.
    dlg->setPos({std::clamp(int(at.x + (room.w - w) / 2.0), 0, std::max(desk.w - w, 0)),
                 std::clamp(int(at.y + (room.h - h) / 2.0), 0, std::max(desk.h - h, 0))});

    if (icon) icon->setPos({15, inner.h - 48});
    text->setPos({60, textY()});

    int x = (inner.w - row) / 2;
    std::vector<KvPushButtonRef> buttons;
    for (int i = 0; i < count; ++i, x += buttonWidth + kButtonGap) {
        auto b = rt::New<KvPushButton>();
        b->caption = captions[std::size_t(i)];
        b->textCaptions = true;  // a file named "OK" in the current folder is not shown instead
        b->tabstop = true;       // any answer can be given with the keys alone
        b->create(da, nullptr, Point{x, 10}, Size{buttonWidth, buttonHeight});
        const Value value = box.confirm ? Value(box.set.buttons[std::size_t(i)].result) : Value();
        b->activate = [&modal, value](const Value&, const Value&, rt::XbpWindow*) { modal.done(value); };
        buttons.push_back(b);
    }

    dlg->show();
    std::size_t focus = 0;
    if (count == 2 && box.startButton != 0) focus = 1;
    if (count == 3 && box.startButton != 0) focus = box.startButton == 256 ? 1 : 2;
    rt::SetAppFocus(buttons[focus]);

    const Value result = KvModalLoop(modal);
    return result.isNil() ? std::nullopt : std::optional<int>(result.toInt());
}

// What both boxes take from their callers.
Box BoxOf(const std::string& message, const std::string& title, const std::string& justify, const std::string& font,
          const Value& colorFG, const Value& colorBG)
{
    Box box;
    box.message = message;
    box.title = title;
    box.justify = justify;
    box.font = font;
    box.colorFG = colorFG;
    box.colorBG = colorBG;
    return box;
}

}  // namespace

void KvMsgBox(const std::string& cMessage, const std::string& cTitle, const std::string& cJustify,
              const std::string& cFont, const Value& nColorFG, const Value& nColorBG)
{
    Box box = BoxOf(cMessage, cTitle, cJustify, cFont, nColorFG, nColorBG);
    box.icon = KV_WARNING;
    box.set = SetOf(KV_BTN_OK);
    RunBox(box);
}

std::optional<int> KvConfirmBox(const PartRef& /*oOwner*/, const std::string& cMessage, const std::string& cTitle,
                                int nButtons, int nStyle, int nStartButton, const std::string& cJustify,
                                const std::string& cFont, const Value& nColorFG, const Value& nColorBG)
{
    Box box = BoxOf(cMessage, cTitle, cJustify, cFont, nColorFG, nColorBG);
    box.confirm = true;
    box.set = SetOf(nButtons);
    box.startButton = nStartButton;
    // The flags that may come with a style change nothing here.
    int style = nStyle;
    if (style >= 69632) style -= 69632;
    else if (style >= 65536) style -= 65536;
    switch (style) {
    case 16: box.icon = KV_ERROR; break;
    case 32: box.icon = KV_QUESTION; break;
    case 48: box.icon = KV_WARNING; break;
    case 64: box.icon = KV_INFO; break;
    default: box.icon = 0; break;
    }
    box.minHeight = style == 0 ? 100 : 120;
    return RunBox(box);
}

}  // namespace kv
