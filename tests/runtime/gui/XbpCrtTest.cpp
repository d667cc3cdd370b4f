/*
 * Tests XbpCrt, a text window of 25 rows by 80 columns. Its size follows the cell size times rows
 * and columns, rows and columns count from 0, dispOutAt writes UTF-8 text into cells, clipped at
 * the last column, and clear blanks every row.
 */
#include <gtest/gtest.h>

#include "gui/App.h"
#include "gui/XbpCrt.h"
#include "support/GuiTest.h"

using namespace rt;

TEST(XbpCrt, ATextWindowOfRowsAndColumnsAnsweringItsClassName)
{
    auto crt = std::make_shared<XbpCrt>(25, 80);
    crt->title = "";
    crt->clipChildren = false;
    // Size {10, 10} is passed, yet the window's size is set by rows, columns and font.
    crt->create(AppDesktop(), {}, Point{0, 0}, Size{10, 10});
    EXPECT_EQ(crt->className(), "XbpCRT");
    // Matches class names regardless of case.
    EXPECT_TRUE(crt->isDerivedFrom("xbpcrt"));
    EXPECT_TRUE(crt->isDerivedFrom("XbpWindow"));
    EXPECT_EQ(crt->maxRow(), 24);
    EXPECT_EQ(crt->maxCol(), 79);
    Size cell = crt->cellSize();
    EXPECT_GT(cell.w, 4);
    EXPECT_EQ(crt->currentSize(), (Size{80 * cell.w, 25 * cell.h})) << "the size follows rows, columns and font";

    // Written at column 76, "Hello" has room for four characters, columns 76 to 79; the row stays
    // 80 cells.
    crt->dispOutAt(2, 76, "Hello");
    EXPECT_EQ(crt->rowText(2).substr(76), "Hell");
    EXPECT_EQ(crt->rowText(2).size(), 80u);
    kvtest::PumpNative();
    // Text is drawn in light grey on black.
    bool inked = false;
    Size s = crt->currentSize();
    // The pixel band of row 2, counted from the top, turned into bottom-based y; x covers columns
    // 76 to 79.
    for (int y = s.h - 1 - 3 * cell.h; y < s.h - 2 * cell.h && !inked; ++y)
        for (int x = 76 * cell.w; x < 80 * cell.w && !inked; ++x)
            inked = kvtest::Pixel(crt, x, y) != ColorRgb(GRA_CLR_BLACK);
    EXPECT_TRUE(inked);
    crt->clear();
    EXPECT_EQ(crt->rowText(2), std::string(80, ' '));

    // A cell holds a character: one written over part of another replaces it whole.
    crt->dispOutAt(3, 0, "\xC3\xA4\xE6\xBC\xA2x");
    crt->dispOutAt(3, 1, "\xE2\x82\xAC");
    // Three characters at column 78 keep only the first two, in columns 78 and 79.
    crt->dispOutAt(3, 78, "\xC3\xB6\xC3\xBC\xC3\x9F");
    EXPECT_EQ(crt->rowText(3), "\xC3\xA4\xE2\x82\xAC" "x" + std::string(75, ' ') + "\xC3\xB6\xC3\xBC");
    crt->destroy();
}
