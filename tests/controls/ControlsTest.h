// Helpers of the static-control tests: a resource table of our own with the
// ids and sizes the library expects, picture files in a temporary folder,
// and a window to put statics on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Kv.h"
#include "gra/Colors.h"
#include "gra/Resources.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"
#include "support/Printers.h"

namespace ctltest {

using Bytes = std::vector<unsigned char>;
// A pixel by {x, y} from the bottom-left corner.
using PixelFn = std::function<rt::Rgb(int x, int y)>;

constexpr rt::Rgb kKey{192, 192, 192};  // the bitmaps' background (bottom-left pixel) colour
constexpr rt::Rgb kRed{200, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 200}, kYellow{200, 200, 0}, kBlack{0, 0, 0};

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// The 40-byte header of a device-independent bitmap.
inline void InfoHeader(Bytes& b, int w, int h, int bits, std::uint32_t imageBytes)
{
    Put32(b, 40);
    Put32(b, std::uint32_t(w));
    Put32(b, std::uint32_t(h));
    Put16(b, 1);
    Put16(b, unsigned(bits));
    Put32(b, 0);
    Put32(b, imageBytes);
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
}

// A 24-bit .bmp file.
inline Bytes Bmp(int w, int h, const PixelFn& px)
{
    const int row = (w * 3 + 3) / 4 * 4;
    const std::uint32_t image = std::uint32_t(row * h);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 14 + 40 + image);
    Put32(b, 0);
    Put32(b, 14 + 40);
    InfoHeader(b, w, h, 24, image);
    for (int y = 0; y < h; ++y) {  // bottom row first
        std::size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            rt::Rgb c = px(x, y);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        while (int(b.size() - start) < row) b.push_back(0);
    }
    return b;
}

// A .ico file with one 32-bit picture.
inline Bytes Ico(int side, const PixelFn& px)
{
    const int maskRow = (side + 31) / 32 * 4;
    const std::uint32_t image = std::uint32_t(side * side * 4 + maskRow * side);
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);  // icon
    Put16(b, 1);  // one picture
    b.push_back(std::uint8_t(side));
    b.push_back(std::uint8_t(side));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 40 + image);
    Put32(b, 6 + 16);
    InfoHeader(b, side, side * 2, 32, image);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            rt::Rgb c = px(x, y);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
            b.push_back(255);
        }
    b.insert(b.end(), std::size_t(maskRow * side), 0);  // every pixel shown
    return b;
}

// Quadrants red (bottom-left), green (bottom-right), blue (top-left) and
// yellow (top-right), with an 8 by 8 block of the key colour in the
// bottom-left corner.
inline rt::Rgb Quadrants(int w, int h, int x, int y)
{
    if (x < 8 && y < 8) return kKey;
    if (y < h / 2) return x < w / 2 ? kRed : kGreen;
    return x < w / 2 ? kBlue : kYellow;
}

// Key colour with a black square in the middle half.
inline rt::Rgb Framed(int side, int x, int y)
{
    int q = side / 4;
    return x >= q && x < side - q && y >= q && y < side - q ? kBlack : kKey;
}

constexpr int kMissingId = 10004;  // neither an icon nor a bitmap

// Registers icons 10000 (blue) and 10019 (green), bitmaps 11001 (32 by 32,
// framed) and 11002 (640 by 480, quadrants) and system icon 12.
inline void UseTestResources()
{
    static const Bytes icon = Ico(32, [](int, int) { return rt::Rgb{0, 0, 255}; });
    static const Bytes icon2 = Ico(32, [](int, int) { return rt::Rgb{0, 255, 0}; });
    static const Bytes small = Bmp(32, 32, [](int x, int y) { return Framed(32, x, y); });
    static const Bytes sky = Bmp(640, 480, [](int x, int y) { return Quadrants(640, 480, x, y); });
    static const rt::ResourceEntry table[] = {
        {10000, rt::ResourceKind::Icon, icon.data(), icon.size()},
        {10019, rt::ResourceKind::Icon, icon2.data(), icon2.size()},
        {11001, rt::ResourceKind::Bitmap, small.data(), small.size()},
        {11002, rt::ResourceKind::Bitmap, sky.data(), sky.size()},
    };
    rt::SetResourceTable(table, std::size(table));
}

inline void WriteFile(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Picture files made once per test program.
struct Files {
    std::filesystem::path dir;
    std::string bmp100;   // 100 by 100 bitmap, quadrants
    std::string bmp50;    // 50 by 50 bitmap, quadrants
    std::string ico;      // 32 by 32 icon, red
    std::string text;     // a text file
    std::string fakeBmp;  // a text file named .bmp
    std::string missing;  // no such file
};

inline const Files& TestFiles()
{
    static const Files f = [] {
        Files r;
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvctlXXXXXX").string();
        r.dir = mkdtemp(tmpl.data());
        r.bmp100 = (r.dir / "pic100.bmp").string();
        r.bmp50 = (r.dir / "pic50.bmp").string();
        r.ico = (r.dir / "red.ico").string();
        r.text = (r.dir / "notes.txt").string();
        r.fakeBmp = (r.dir / "notes.bmp").string();
        r.missing = (r.dir / "nothing.bmp").string();
        WriteFile(r.bmp100, Bmp(100, 100, [](int x, int y) { return Quadrants(100, 100, x, y); }));
        WriteFile(r.bmp50, Bmp(50, 50, [](int x, int y) { return Quadrants(50, 50, x, y); }));
        WriteFile(r.ico, Ico(32, [](int, int) { return rt::Rgb{255, 0, 0}; }));
        const Bytes words = {'h', 'e', 'l', 'l', 'o', '\n'};
        WriteFile(r.text, words);
        WriteFile(r.fakeBmp, words);
        std::atexit([] { std::filesystem::remove_all(TestFiles().dir); });
        return r;
    }();
    return f;
}

// A dialog whose drawing area is `inner`, white unless told otherwise.
class StaticsTest : public ::testing::Test {
protected:
    void SetUp() override { UseTestResources(); }
    void TearDown() override
    {
        if (m_dlg) m_dlg->destroy();
    }

    rt::PartRef Area(rt::Size inner = {400, 300}, int background = GRA_CLR_WHITE)
    {
        m_dlg = std::make_shared<rt::XbpDialog>();
        m_dlg->border = rt::XbpDialog::BorderNone;
        m_dlg->create(rt::AppDesktop(), {}, rt::Point{0, 0}, inner);
        m_dlg->drawingArea()->setColorBG(background);
        kvtest::DispatchFor(5);
        return m_dlg->drawingArea();
    }
    rt::Rgb At(int x, int y)
    {
        kvtest::PumpNative();
        return kvtest::Pixel(m_dlg->drawingArea(), x, y);
    }
    // The whole area in one grab, for scans (a grab a pixel takes minutes under the sanitizers).
    kvtest::Picture Shot()
    {
        kvtest::PumpNative();
        return kvtest::Grab(m_dlg->drawingArea());
    }

    std::shared_ptr<rt::XbpDialog> m_dlg;
};

inline rt::Rgb Shade(int colour) { return rt::ColorRgb(colour); }

}  // namespace ctltest
