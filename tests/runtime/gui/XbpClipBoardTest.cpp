/*
 * Tests XbpClipBoard. Texts and bitmaps are set and read only while the clipboard is open;
 * queryFormats lists what it holds, and clear and close empty it. Only one clipboard object may be
 * open at a time. A worker thread can open and use the clipboard while the GUI thread keeps its
 * loop running.
 */
#include <gtest/gtest.h>

#include <thread>

#include "gra/XbpBitmap.h"
#include "gui/App.h"
#include "gui/XbpClipBoard.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {
// Searches the list of format numbers for f; an empty list gives false.
bool Has(const Value& formats, int f)
{
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats.at(i).toInt() == f) return true;
    return false;
}
}  // namespace

TEST(XbpClipBoard, TextAndPictureRoundTripsWhileOpen)
{
    auto clip = std::make_shared<XbpClipBoard>();
    clip->create();
    EXPECT_FALSE(clip->setBuffer("closed")) << "nothing happens on a closed clipboard";
    ASSERT_TRUE(clip->open());
    // A UTF-8 text comes back as the same bytes.
    ASSERT_TRUE(clip->setBuffer("Hello \xC3\xA9"));
    EXPECT_TRUE(Has(clip->queryFormats(), XBPCLPBRD_TEXT));
    EXPECT_EQ(clip->getBuffer(XBPCLPBRD_TEXT).text(), "Hello \xC3\xA9");

    auto bitmap = std::make_shared<XbpBitmap>();
    bitmap->create();
    ASSERT_TRUE(bitmap->make(30, 20));
    ASSERT_TRUE(clip->setBuffer(Value(bitmap)));
    Value formats = clip->queryFormats();
    EXPECT_TRUE(Has(formats, XBPCLPBRD_BITMAP));
    // ASSERT_TRUE stops the test if the buffer does not convert to a bitmap.
    auto back = clip->getBuffer(XBPCLPBRD_BITMAP).as<XbpBitmap>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->xSize(), 30);
    EXPECT_EQ(back->ySize(), 20);

    // After clear the bitmap is gone and reading it gives nil; after close no formats are listed.
    ASSERT_TRUE(clip->clear());
    EXPECT_FALSE(Has(clip->queryFormats(), XBPCLPBRD_BITMAP));
    EXPECT_TRUE(clip->getBuffer(XBPCLPBRD_BITMAP).isNil());
    EXPECT_TRUE(clip->close());
    EXPECT_EQ(clip->queryFormats().size(), 0u);
}

TEST(XbpClipBoard, OneObjectAtATimeAndUsableFromAWorker)
{
    auto mine = std::make_shared<XbpClipBoard>();
    auto theirs = std::make_shared<XbpClipBoard>();
    ASSERT_TRUE(mine->open());
    // Fails while mine is open; mine is closed before the worker tries again.
    EXPECT_FALSE(theirs->open());
    mine->setBuffer("from the GUI thread");
    mine->close();

    std::atomic<bool> done{false};
    std::string seen;
    // Starts true, so the false check passes only if the worker really ran queryFormats.
    bool hadBitmap = true;
    std::thread worker([&] {
        if (theirs->open()) {
            seen = theirs->getBuffer(XBPCLPBRD_TEXT).text();
            hadBitmap = Has(theirs->queryFormats(), XBPCLPBRD_BITMAP);
            theirs->setBuffer("from the worker");
            theirs->close();
        }
        done = true;
    });
    // The GUI thread keeps its loop going while the worker's requests are served.
    EXPECT_TRUE(kvtest::RunUntil([&] { return done.load(); }, 3000));
    // Joined only after done, so seen and hadBitmap are settled before they are read.
    worker.join();
    EXPECT_EQ(seen, "from the GUI thread");
    EXPECT_FALSE(hadBitmap);
    ASSERT_TRUE(mine->open());
    EXPECT_EQ(mine->getBuffer(XBPCLPBRD_TEXT).text(), "from the worker");
    mine->close();
}
