// The one-call push buttons: KvPshBtn from caption arrays, and the close box.
#include "KvPushButtonTestSupport.h"

#include "buttons/KvCloseBtn.h"
#include "buttons/KvPshBtn.h"
#include "controls/KvStatic.h"

using namespace rt;
using kv::KvPshBtn;
using pbtest::ButtonTest;
using pbtest::Count;
using pbtest::Dispatch;
using pbtest::PosOf;
using pbtest::SizeOf;

class PushButtonFactories : public ButtonTest {};

TEST_F(PushButtonFactories, PshBtnBuildsABarButtonFromItsRows)
{
    auto area = Area();
    const Value text = std::string("Directory") + "\r" + "Selector";
    // Each row is read as content, position, size and a fourth element; the text row and the
    // bitmap row are given and no icon row is, so two caption parts are expected.
    auto b = KvPshBtn(area, {}, Point{3, 3}, Size{85, 42}, {}, {}, KV_FLYOVER,
                      Value::list({text, Value::list({35, 5}), Value::list({50, 30}), ""}),
                      Value::list({BITMAP_TREE, Value::list({5, 5}), Value::list({23, 30}), 1}));
    EXPECT_EQ(b->type, KV_FLYOVER);
    // A flyover starts at status 3, the same value flatten() leaves in the input tests.
    EXPECT_EQ(b->status, 3);
    EXPECT_EQ(b->caption, text);
    // The missing icon row is stored as an empty string.
    EXPECT_EQ(b->Icon, Value(""));
    EXPECT_EQ(b->currentPos(), (Point{3, 3}));
    EXPECT_EQ(b->currentSize(), (Size{85, 42}));
    ASSERT_EQ(b->oCaptions.size(), 2u) << "no icon row";
    ASSERT_TRUE(b->oCaptions[0]);
    ASSERT_TRUE(b->oCaptions[1]);
    EXPECT_EQ(b->oCaptions[0]->currentPos(), (Point{35, 5}));
    // The carriage return in the caption makes two lines, and that is what sets the text static's
    // options to 21.
    EXPECT_EQ(std::dynamic_pointer_cast<kv::KvStatic>(b->oCaptions[0])->options, 21) << "two lines break words";
    EXPECT_EQ(b->oCaptions[1]->currentPos(), (Point{5, 5}));
    EXPECT_EQ(b->oCaptions[1]->currentSize(), (Size{23, 30}));
    // The bitmap at its own size is the plain bitmap static.
    auto picture = std::dynamic_pointer_cast<kv::KvStatic>(b->oCaptions[1]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->caption, Value(BITMAP_TREE));
}

TEST_F(PushButtonFactories, PshBtnMakesImageOnlyButtonsAndStoresEmptyTexts)
{
    auto area = Area();
    // An empty text leaves no text static, yet its slot in oCaptions stays as a null entry so the
    // image keeps index 1.
    auto tool = KvPshBtn(area, {}, Point{10, 10}, Size{40, 40}, {}, {}, KV_FLYOVER,
                         Value::list({"", Value::list({0, 0}), Value::list({0, 0}), ""}),
                         Value::list({ICON_CLIPBOARD, Value::list({5, 5}), Value::list({32, 32})}));
    EXPECT_EQ(tool->caption, Value(""));
    EXPECT_EQ(tool->oCaption, nullptr);
    ASSERT_EQ(tool->oCaptions.size(), 2u);
    EXPECT_EQ(tool->oCaptions[0], nullptr);
    ASSERT_TRUE(tool->oCaptions[1]);
    EXPECT_EQ(tool->oCaptions[1]->currentSize(), (Size{32, 32}));
    // aSize comes out 42 by 42, not the 40 by 40 passed in, matching the image's 5-pixel offset
    // plus its 32 pixels plus 5.
    EXPECT_EQ(tool->aSize, (Size{42, 42}));

    // NIL and empty first elements become "", never NIL; positions are copied as given.
    struct Case {
        Value first;
    } cases[] = {{Value()}, {Value("")}, {Value(0)}};
    for (const auto& c : cases) {
        Value pos = Value::list({7, 8});
        auto b = KvPshBtn(area, {}, Point{100, 10}, Size{60, 30}, {}, {}, KV_3D,
                          Value::list({c.first, pos, Value::list({0, 0}), Value()}),
                          Value::list({c.first, Value(), Value()}), Value::list({c.first, Value(), Value()}));
        EXPECT_EQ(b->caption, Value(""));
        EXPECT_EQ(b->Bitmap, Value(""));
        EXPECT_EQ(b->Icon, Value(""));
        EXPECT_EQ(b->captionPos, pos) << "the caller's array itself";
        EXPECT_EQ(PosOf(pos), (Point{7, 8}));
        EXPECT_EQ(b->captionFont, "");
        // With every row empty, a single slot remains.
        EXPECT_EQ(b->oCaptions.size(), 1u);
        // Each case destroys its button before the next one is built on the same area.
        b->destroy();
    }
}

TEST_F(PushButtonFactories, PshBtnTextRowTakesItsFont)
{
    auto area = Area();
    auto b = KvPshBtn(area, {}, Point{10, 10}, Size{120, 40}, {}, {}, KV_RAISED,
                      Value::list({"Bold", Value::list({5, 5}), Value::list({0, 0}), "12.Arial Bold"}),
                      Value::list({"", Value(), Value()}));
    auto text = std::dynamic_pointer_cast<kv::KvStatic>(b->oCaption);
    ASSERT_TRUE(text);
    // The qualified call reads the font through XbpStatic itself, passing over any override in the
    // derived static.
    EXPECT_EQ(text->XbpStatic::setFontCompoundName(), Value("12.Arial Bold"));
    // The text row was given a zero size; the stored size has been filled in as 109 by 29.
    EXPECT_EQ(SizeOf(b->aCaptions()[0].size), (Size{109, 29}));
}

TEST_F(PushButtonFactories, CloseBoxSitsTopRightAndEndsTheInnermostLoop)
{
    auto app = std::make_shared<XbpDialog>();
    app->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600});
    SetAppWindow(app);
    int closes = 0;
    app->close = [&](const Value&, const Value&, XbpWindow*) { ++closes; };
    // With no arguments the close box is parented and owned by the app window and placed at its
    // top right: 780 - 18 = 762 and 600 - 18 = 582 for a 17 by 17 box.
    auto box = kv::KvCloseBtn();
    EXPECT_EQ(box->setParent(), PartRef(app));
    EXPECT_EQ(box->setOwner(), PartRef(app));
    EXPECT_EQ(box->currentSize(), (Size{17, 17}));
    EXPECT_EQ(box->currentPos(), (Point{762, 582}));
    EXPECT_EQ(box->caption, Value("r"));
    EXPECT_EQ(box->setFontCompoundName(), Value("8.Marlett"));

    // Given a parent and a position, it keeps both, and its owner is that parent.
    auto placed = kv::KvCloseBtn(app->drawingArea(), {}, Point{10, 10});
    EXPECT_EQ(placed->currentPos(), (Point{10, 10}));
    EXPECT_EQ(placed->currentSize(), (Size{17, 17}));
    EXPECT_EQ(placed->setOwner(), PartRef(app->drawingArea()));

    kvtest::Click(placed, {8, 8});
    std::vector<int> seen;
    std::vector<PartRef> targets;
    Value mp1, mp2;
    PartRef target;
    // Events are pumped 50 ms at a time until the close arrives; a zero means the wait ran out
    // with nothing posted.
    for (int n = 0; n != EVENT_CLOSE;) {
        n = AppEvent(mp1, mp2, target, 50);
        ASSERT_NE(n, 0) << "no close was posted";
        seen.push_back(n);
        targets.push_back(target);
        // Only events that carry a target are handled, which lets the click run through the close
        // box.
        if (target) target->handleEvent(n, mp1, mp2);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EVENT_ACTIVATE), 1);
    EXPECT_EQ(targets.back(), AppDesktop()) << "posted without a target";
    EXPECT_TRUE(mp1.isNil() && mp2.isNil());
    // The close was only taken from the queue and never handled, so the app's close callback did
    // not run and the window is still created.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(app->status(), XBP_STAT_CREATE);
    app->destroy();
}
