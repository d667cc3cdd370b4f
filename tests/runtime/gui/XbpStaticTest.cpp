// A text static reads "&" as a prefix: "&&" shows one "&", "&x" an underlined
// x; the runtime's push buttons (the buttons of its boxes) read it alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <QWidget>

#include "ControlWindow.h"
#include "KvResourceIds.h"
#include "gra/Colors.h"
#include "gra/ImageIO.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/Native.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {

QImage Shown(const PartRef& part)
{
    kvtest::PumpNative();
    return detail::WidgetOf(part)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// `text` drawn as it is, in the static's font, black on white, as a text static lays it out.
QImage AsItIs(const PartRef& part, const QString& text)
{
    QWidget* w = detail::WidgetOf(part);
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(w->font());
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignTop, text);
    return img;
}

// The columns that hold anything but the white background, in rows top..bottom-1.
struct Ink {
    int left = 1 << 20, right = -1;
    bool any() const { return right >= 0; }
    int width() const { return any() ? right - left + 1 : 0; }
};
Ink InkOf(const QImage& img, int top, int bottom)
{
    Ink ink;
    for (int y = std::max(top, 0); y < std::min(bottom, img.height()); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
    return ink;
}

}  // namespace

TEST(XbpStatic, TextCaptionsReadTheAmpersandAsAPrefix)
{
    struct Case {
        const char* caption;
        const char* shown;  // the characters that show
        int underlined;     // index in `shown` of the underlined character, -1 for none
    };
    const Case cases[] = {
        {"plus :vertical && :angle", "plus :vertical & :angle", -1},
        {"Keystrokes && MouseClicks &&", "Keystrokes & MouseClicks &", -1},
        {"Single Line Text", "Single Line Text", -1},
        {"&Yes", "Yes", 0},
        {"Sa&ve", "Save", 2},
    };
    ControlWindow w({500, 200});
    auto text = MakePart<XbpStatic>(w.da, {10, 100}, {400, 40}, [](XbpStatic& s) { s.setFontCompoundName("14.Arial"); });
    text->setColorBG(GRA_CLR_WHITE);
    text->setColorFG(GRA_CLR_BLACK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        text->setCaption(c.caption);
        const QImage shown = Shown(text);
        const QImage plain = AsItIs(text, QString::fromUtf8(c.shown));
        ASSERT_EQ(shown.size(), plain.size());
        const QFontMetrics fm(detail::WidgetOf(text)->font());
        const QSize needed = fm.boundingRect(QRect(0, 0, 32767, 32767), Qt::AlignLeft | Qt::AlignTop,
                                             QString::fromUtf8(c.shown)).size();
        EXPECT_EQ(text->captionSize().w, needed.width()) << "auto-size measures what shows";
        if (c.underlined < 0) {
            EXPECT_TRUE(shown == plain) << "shows " << c.shown;
            continue;
        }
        // The same letters (their widths, give or take the kerning the mark
        // breaks), and a line below the baseline under the marked letter only.
        const QString s = QString::fromUtf8(c.shown);
        const int x0 = fm.horizontalAdvance(s.left(c.underlined)), x1 = fm.horizontalAdvance(s.left(c.underlined + 1));
        const Ink letters = InkOf(shown, 0, fm.ascent()), line = InkOf(shown, fm.ascent() + 1, shown.height());
        EXPECT_NEAR(letters.width(), InkOf(plain, 0, fm.ascent()).width(), 3);
        EXPECT_GT(InkOf(AsItIs(text, QString::fromUtf8(c.caption)), 0, fm.ascent()).width(), letters.width() + 5)
            << "the \"&\" itself does not show";
        EXPECT_FALSE(InkOf(plain, fm.ascent() + 1, plain.height()).any()) << "these letters have no descenders";
        ASSERT_TRUE(line.any()) << "a line under " << c.shown[c.underlined];
        EXPECT_NEAR(line.left, x0, 2);
        EXPECT_NEAR(line.right, x1 - 1, 2);
    }
}

TEST(XbpStatic, TheRuntimesMessageBoxShowsItsTextAsItIs)
{
    ControlWindow w;
    const std::string message = "Cannot copy R&D.txt & more";
    QImage shown, plain;
    // Runs inside the box's loop: looks at the box's text, then closes it.
    auto driver = MakePart<XbpStatic>(w.da, {10, 10}, {10, 10});
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        PartRef ok = SetAppFocus();
        ASSERT_TRUE(ok);
        for (const PartRef& child : ok->setParent()->childList())
            if (auto label = std::dynamic_pointer_cast<XbpStatic>(child)) {
                label->setColorBG(GRA_CLR_WHITE);
                label->setColorFG(GRA_CLR_BLACK);
                shown = Shown(label);
                plain = AsItIs(label, QString::fromStdString(message));
            }
        kvtest::SendKey(KEY_ENTER, ok);
    };
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    MsgBox(message, "Box");
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == plain);
}

// A word wider than the screen (a path of thousands of bytes) leaves the box on the screen.
TEST(XbpStatic, TheRuntimesMessageBoxStaysOnTheScreenWithALongPath)
{
    ControlWindow w;
    const std::string message = "Cannot delete " + std::string(4200, 'p') + ": Access is denied.";
    QRect box;
    auto driver = MakePart<XbpStatic>(w.da, {10, 10}, {10, 10});
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        PartRef ok = SetAppFocus();
        ASSERT_TRUE(ok);
        box = detail::WidgetOf(ok)->window()->frameGeometry();
        kvtest::SendKey(KEY_ENTER, ok);
    };
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    MsgBox(message, "Box");
    const Size desk = AppDesktop()->currentSize();
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), desk.w);
    EXPECT_GT(box.width(), 200);
}

// The runtime's box never grows past the desktop (less a margin): a long
// path breaks inside the word and shows whole, a text taller than the
// desktop keeps its first lines with OK inside the box, and a short text
// keeps its box.
TEST(XbpStatic, TheRuntimesMessageBoxShowsItsTextInsideTheDesktop)
{
    ControlWindow w;
    const Size desk = AppDesktop()->currentSize();
    std::string path = "C:\\tmp\\run\\";
    while (path.size() < 240) path += "VeryLongFileName_";
    std::string lines;
    for (int i = 1; i <= 90; ++i) lines += "Line " + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string message;
        bool whole;  // the whole text fits the desktop
        std::string title = "Box";
    } cases[] = {
        {"a short text", "Nothing was printed.", true},
        // The window manager puts its buttons beside the title, and cuts what does not fit.
        {"a title longer than its text", "Nothing was printed.", true, "The Multiple File Delete Cannot Go On"},
        {"a long path after a line", "You selected:\n" + path, true},
        {"a long path in a sentence", "Cannot delete " + path + ": Access is denied.", true},
        {"more lines than the desktop holds", lines, false},
    };
    int lineHeight = 0;  // the short text's one line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRect box, ok, label, inside;
        Size needs, has;
        int inkLines = 0, firstInk = -1;
        int inkWidths = 0, textWidth = 0;  // the lines' ink side by side, and the text's on one line
        Ink ink;
        auto driver = MakePart<XbpStatic>(w.da, {10, 10}, {10, 10});
        driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
            PartRef button = SetAppFocus();
            ASSERT_TRUE(button);
            QWidget* okWidget = detail::WidgetOf(button);
            box = okWidget->window()->frameGeometry();
            inside = okWidget->parentWidget()->rect();
            ok = okWidget->geometry();
            for (const PartRef& child : button->setParent()->childList())
                if (auto text = std::dynamic_pointer_cast<XbpStatic>(child)) {
                    text->setColorBG(GRA_CLR_WHITE);
                    text->setColorFG(GRA_CLR_BLACK);
                    label = detail::WidgetOf(text)->geometry();
                    needs = text->shownCaptionSize();
                    has = text->currentSize();
                    const QImage img = Shown(text);
                    ink = InkOf(img, 0, img.height());
                    int bandTop = -1;
                    for (int y = 0; y <= img.height(); ++y) {
                        const bool any = y < img.height() && InkOf(img, y, y + 1).any();
                        if (any && bandTop < 0) {
                            bandTop = y;
                            ++inkLines;
                            if (firstInk < 0) firstInk = y;
                        } else if (!any && bandTop >= 0) {
                            inkWidths += InkOf(img, bandTop, y).width();
                            bandTop = -1;
                        }
                    }
                    const QFontMetrics fm(detail::WidgetOf(text)->font());
                    for (const QString& line : QString::fromStdString(c.message).split(u'\n'))
                        textWidth += fm.horizontalAdvance(line);
                }
            kvtest::SendKey(KEY_ENTER, button);
        };
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        MsgBox(c.message, c.title);
        driver->destroy();
        ASSERT_FALSE(box.isNull()) << "no box was up";
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(QString::fromStdString(c.title)) + 100)
            << "no room for the title beside the frame's buttons";
        if (!lineHeight) lineHeight = needs.h;
        EXPECT_GE(box.left(), 0);
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.right(), desk.w - 1) << "off the desktop's right edge";
        EXPECT_LE(box.bottom(), desk.h - 1) << "off the desktop's bottom";
        EXPECT_TRUE(inside.contains(ok)) << "OK outside the box";
        EXPECT_TRUE(inside.contains(label));
        EXPECT_LE(label.bottom(), ok.top()) << "the text runs over OK";
        EXPECT_LT(ink.right, label.width()) << "the text runs out of its place";
        EXPECT_LE(firstInk, lineHeight) << "the first line is not at the top";
        if (c.whole) {
            EXPECT_LE(needs.h, has.h) << "lines cut at the bottom";
            EXPECT_EQ(inkLines, needs.h / lineHeight);
            EXPECT_GE(inkWidths, textWidth * 9 / 10) << "text cut at the right";
        } else {
            EXPECT_GT(needs.h, has.h);
            EXPECT_GE(inkLines, has.h / lineHeight);
            EXPECT_LE(inkLines, has.h / lineHeight + 1) << "more than a last line cut";
        }
        if (c.message.size() > 200) {
            EXPECT_GE(inkLines, 3) << "the path was not broken";
        }
    }
}

TEST(XbpPushButton, CaptionsReadTheAmpersandAsTheTextStaticsDo)
{
    ControlWindow w({400, 220});
    int y = 10;
    auto make = [&](const char* caption) {
        y += 40;
        return MakePart<XbpPushButton>(w.da, {10, y}, {120, 30}, [caption](XbpPushButton& b) { b.caption = caption; });
    };
    // The caption's dark ink inside the frame, in rows top..bottom-1.
    auto inkOf = [](const PartRef& b, int top, int bottom) {
        const QImage img = Shown(b);
        Ink ink;
        for (int yy = std::max(top, 5); yy < std::min(bottom, img.height() - 5); ++yy)
            for (int x = 5; x < img.width() - 5; ++x)
                if (qGray(img.pixel(x, yy)) < 96) ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        return ink;
    };
    const auto marked = make("&Yes"), plain = make("Yes"), doubled = make("R&&D"), bare = make("RD");
    // The rows of the letters.
    int top = 1 << 20, bottom = -1;
    const QImage img = Shown(plain);
    for (int yy = 5; yy < img.height() - 5; ++yy)
        for (int x = 5; x < img.width() - 5; ++x)
            if (qGray(img.pixel(x, yy)) < 96) top = std::min(top, yy), bottom = std::max(bottom, yy + 1);
    ASSERT_LT(top, bottom);
    // The same letters, give or take the kerning the underline under the Y breaks.
    EXPECT_NEAR(inkOf(marked, top, bottom).width(), inkOf(plain, top, bottom).width(), 3)
        << "the \"&\" of \"&Yes\" does not show";
    EXPECT_GT(inkOf(doubled, 0, 1 << 20).width(), inkOf(bare, 0, 1 << 20).width() + 4) << "\"&&\" shows one \"&\"";
}

// A bitmap resource on a transparent static lets what lies below show where the
// bitmap has its background colour (its bottom-left pixel); on a static with a
// background of its own that colour shows as it is.
TEST(XbpStatic, ABitmapResourceOnATransparentStaticLeavesOutItsBackgroundColour)
{
    ControlWindow w;
    w.da->setColorBG(GRA_CLR_RED);
    const QImage bitmap = ResourceBitmapImage(BITMAP_FACTORY);
    ASSERT_FALSE(bitmap.isNull());
    const QRgb key = bitmap.pixel(0, bitmap.height() - 1);
    auto picture = [&](Point at, int bg) {
        return MakePart<XbpStatic>(w.da, at, {32, 32}, [&](XbpStatic& s) {
            s.type = XBPSTATIC_TYPE_BITMAP;
            s.caption = BITMAP_FACTORY;
            s.setColorBG(bg);
        });
    };
    picture({10, 10}, SYSCLR_TRANSPARENT);
    picture({60, 10}, SYSCLR_FACE);
    kvtest::PumpNative();
    const kvtest::Picture shown = kvtest::Grab(w.da);
    auto count = [&](int x0, Rgb c) {
        int n = 0;
        for (int x = x0; x < x0 + 32; ++x)
            for (int y = 10; y < 10 + 32; ++y) n += shown.at(x, y) == c;
        return n;
    };
    const Rgb keyRgb{std::uint8_t(qRed(key)), std::uint8_t(qGreen(key)), std::uint8_t(qBlue(key))};
    EXPECT_EQ(count(10, keyRgb), 0);
    EXPECT_GT(count(10, ColorRgb(GRA_CLR_RED)), 50) << "the red below shows through";
    EXPECT_GT(count(60, keyRgb), 50);
}

// A static that lets the pointer through covers others without taking their input.
TEST(XbpStatic, APointerThroughStaticLeavesClicksToWhatLiesBelow)
{
    ControlWindow w;
    int clicks = 0;
    auto below = MakePart<XbpStatic>(w.da, {10, 10}, {100, 40});
    below->lbDown = [&](const Value&, const Value&, XbpWindow*) { ++clicks; };
    for (const bool through : {false, true}) {
        SCOPED_TRACE(through);
        clicks = 0;
        auto cover = MakePart<XbpStatic>(w.da, {0, 0}, {200, 100}, [&](XbpStatic& s) {
            s.pointerThrough = through;
            s.setColorBG(SYSCLR_TRANSPARENT);
        });
        kvtest::Click(w.da, {50, 30});
        kvtest::DispatchFor(20);
        EXPECT_EQ(clicks, through ? 1 : 0);
        cover->destroy();
    }
}

namespace {

// The region of a widget painted after a change, as the window shows it
// (looking at pixels paints the widget anew, wholly).
struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    bool covers(const QRect& r, const std::function<void()>& change)
    {
        kvtest::PumpNative(20);
        painted = QRegion();
        change();
        kvtest::PumpNative(20);
        return (QRegion(r) - painted).isEmpty();
    }
};

}  // namespace

// A windowless static has no widget: the static it lies on paints it, and
// repaints where it lay and where it lies whenever it changes.
TEST(XbpStatic, AWindowlessStaticIsPaintedByTheStaticItLiesOn)
{
    ControlWindow w;
    auto host = MakePart<XbpStatic>(w.da, {20, 20}, {120, 60}, [](XbpStatic& s) { s.type = XBPSTATIC_TYPE_BGNDRECT; });
    host->setColorBG(GRA_CLR_WHITE);
    auto line = MakePart<XbpStatic>(host, {10, 5}, {30, 4}, [](XbpStatic& s) {
        s.type = XBPSTATIC_TYPE_BGNDRECT;
        s.windowless = true;
    });
    line->setColorBG(GRA_CLR_RED);
    kvtest::PumpNative(20);
    ASSERT_EQ(detail::WidgetOf(line), nullptr);
    EXPECT_TRUE(line->isVisible());
    PaintedRegion paints;
    detail::WidgetOf(host)->installEventFilter(&paints);
    // Widget rectangles (top-left) of the line's places below: host height 60.
    const QRect first(10, 60 - 5 - 4, 30, 4), moved(50, 60 - 20 - 4, 30, 4);

    const Rgb red = kvtest::Pixel(host, 10, 5), white = kvtest::Pixel(host, 60, 40);
    EXPECT_NE(red, white);
    EXPECT_EQ(kvtest::Pixel(host, 39, 8), red);
    EXPECT_EQ(kvtest::Pixel(host, 40, 8), white);
    EXPECT_EQ(kvtest::Pixel(host, 10, 9), white);

    EXPECT_TRUE(paints.covers(first, [&] { line->setColorBG(GRA_CLR_BLUE); })) << "a new colour";
    const Rgb blue = kvtest::Pixel(host, 10, 5);
    EXPECT_NE(blue, red);
    EXPECT_NE(blue, white);

    EXPECT_TRUE(paints.covers(first.united(moved), [&] { line->setPos({50, 20}); })) << "moved";
    EXPECT_EQ(kvtest::Pixel(host, 10, 5), white);
    EXPECT_EQ(kvtest::Pixel(host, 50, 20), blue);

    EXPECT_TRUE(paints.covers(moved, [&] { line->hide(); })) << "hidden";
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(kvtest::Pixel(host, 50, 20), white);
    EXPECT_TRUE(paints.covers(moved, [&] { line->show(); })) << "shown";
    EXPECT_EQ(kvtest::Pixel(host, 50, 20), blue);
    host->hide();
    EXPECT_FALSE(line->isVisible()) << "on a hidden static";
    host->show();

    EXPECT_TRUE(paints.covers(moved, [&] { line->destroy(); })) << "destroyed";
    EXPECT_EQ(kvtest::Pixel(host, 50, 20), white);
    detail::WidgetOf(host)->removeEventFilter(&paints);

    // Not on a static: a window of its own as usual.
    auto own = MakePart<XbpStatic>(w.da, {200, 20}, {30, 4}, [](XbpStatic& s) { s.windowless = true; });
    EXPECT_NE(detail::WidgetOf(own), nullptr);
}

// The pointer over a windowless static is over the static it lies on, at
// that static's coordinates.
TEST(XbpStatic, ThePointerOverAWindowlessStaticIsOverItsHost)
{
    ControlWindow w;
    auto host = MakePart<XbpStatic>(w.da, {20, 20}, {120, 60});
    auto line = MakePart<XbpStatic>(host, {10, 5}, {30, 4}, [](XbpStatic& s) { s.windowless = true; });
    std::vector<Value> hostPresses;
    int linePresses = 0;
    host->lbDown = [&](const Value& pos, const Value&, XbpWindow*) { hostPresses.push_back(pos); };
    line->lbDown = [&](const Value&, const Value&, XbpWindow*) { ++linePresses; };
    kvtest::Click(host, {15, 6});
    kvtest::DispatchFor(20);
    ASSERT_EQ(hostPresses.size(), 1u);
    EXPECT_EQ(hostPresses[0].at(0).toInt(), 15);
    EXPECT_EQ(hostPresses[0].at(1).toInt(), 6);
    EXPECT_EQ(linePresses, 0);
}

namespace {

TEST(XbpStatic, AGroupBoxTitleLongerThanTheBoxStaysInsideItsFrame)
{
    ControlWindow w({500, 200});
    auto box = [&](Point pos, const char* title) {
        auto b = MakePart<XbpStatic>(w.da, pos, {150, 80}, [&](XbpStatic& s) {
            s.type = XBPSTATIC_TYPE_GROUPBOX;
            s.caption = title;
        });
        b->setColorBG(GRA_CLR_WHITE);
        b->setColorFG(GRA_CLR_BLACK);
        return b;
    };
    auto shortTitle = box({10, 10}, "Title");
    auto longTitle = box({200, 10}, "A very long group box title that does not fit at all");
    const QImage a = Shown(shortTitle), b = Shown(longTitle);
    ASSERT_EQ(a.size(), b.size());
    // The frame's top right corner looks the same: no title over it.
    for (int y = 0; y < 20; ++y)
        for (int x = a.width() - 8; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "at " << x << ", " << y;
    // The long title still shows, cut short within the box.
    EXPECT_GT(InkOf(b, 0, 12).width(), 60);
}

}  // namespace
