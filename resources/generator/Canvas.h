// Pixel canvas and shape masks for drawing the catalogue's icons and small bitmaps.
//
// Coordinates are image pixels, x to the right and y downward, origin top left.
// Icons are pixel art in the shared 16-colour palette below: every shape gets a black
// outline and a one-pixel bevel lit from the top left (light edge top and left, dark
// edge bottom and right), so the whole set reads as one family.
#pragma once

#include <QPointF>
#include <QRgb>

#include <array>
#include <initializer_list>
#include <vector>

class QImage;
class QPainterPath;

namespace gen {

// The shared 16-colour palette of the icons, in the order the .ico files store it.
// Entry 0 is pure black: it outlines every shape and, with the AND mask set, marks the
// transparent pixels (black XOR leaves the screen as it is).
namespace pal {
constexpr QRgb K = 0xff000000;   // outline
constexpr QRgb W = 0xffffffff;   // white
constexpr QRgb L = 0xffd4d8df;   // light grey
constexpr QRgb M = 0xff98a0ad;   // mid grey
constexpr QRgb D = 0xff596170;   // dark grey
constexpr QRgb Y = 0xffffe07a;   // light yellow
constexpr QRgb O = 0xfff0a23a;   // amber
constexpr QRgb N = 0xff9a5a24;   // brown
constexpr QRgb R = 0xffe03c2e;   // red
constexpr QRgb RD = 0xff8e1d1c;  // dark red
constexpr QRgb G = 0xff64c04c;   // green
constexpr QRgb GD = 0xff2a7a36;  // dark green
constexpr QRgb B = 0xff8ec6ff;   // light blue
constexpr QRgb BM = 0xff3a76d6;  // blue
constexpr QRgb BD = 0xff1e3c88;  // navy
constexpr QRgb T = 0xff2fb2b6;   // teal
constexpr QRgb None = 0x00000000;  // transparent

constexpr std::array<QRgb, 16> kAll{K, W, L, M, D, Y, O, N, R, RD, G, GD, B, BM, BD, T};
}  // namespace pal

// Key colour of the 24-bit bitmaps: their background, the colour of the bottom-left
// pixel that the runtime may make transparent. It occurs nowhere inside a picture.
constexpr QRgb kBitmapKey = 0xffc0c0c0;

// Colour ramp of a bevelled shape: light edge, body, dark edge.
struct Ramp {
    QRgb light, base, dark;
};

namespace ramp {
constexpr Ramp Paper{pal::W, pal::W, pal::L};
constexpr Ramp Silver{pal::W, pal::L, pal::M};
constexpr Ramp Steel{pal::L, pal::M, pal::D};
constexpr Ramp Graphite{pal::M, pal::D, pal::K};
constexpr Ramp Folder{pal::W, pal::Y, pal::O};
constexpr Ramp FolderBack{pal::Y, pal::O, pal::N};
constexpr Ramp Wood{pal::O, pal::N, pal::RD};
constexpr Ramp Red{pal::O, pal::R, pal::RD};
constexpr Ramp Green{pal::Y, pal::G, pal::GD};
constexpr Ramp Blue{pal::B, pal::BM, pal::BD};
constexpr Ramp Sky{pal::W, pal::B, pal::BM};
constexpr Ramp Teal{pal::B, pal::T, pal::BD};
constexpr Ramp Gold{pal::W, pal::Y, pal::O};
constexpr Ramp Flat(QRgb c) { return {c, c, c}; }
}  // namespace ramp

// A set of pixels of a w x h image.
class Mask {
public:
    Mask(int w, int h) : w_(w), h_(h), bits_(std::size_t(w) * h, 0) {}

    static Mask rect(int w, int h, int x, int y, int rw, int rh);
    // Pixels whose centres lie inside the ellipse in the box {x, y, ew, eh}.
    static Mask ellipse(int w, int h, double x, double y, double ew, double eh);
    // Pixels whose centres lie inside the polygon (vertices on pixel corners).
    static Mask polygon(int w, int h, std::initializer_list<QPointF> pts);
    static Mask path(int w, int h, const QPainterPath& p);
    static Mask roundRect(int w, int h, int x, int y, int rw, int rh, int r);
    // A stroke of the given width along a polyline.
    static Mask stroke(int w, int h, std::initializer_list<QPointF> pts, double width);

    int width() const { return w_; }
    int height() const { return h_; }
    bool has(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && bits_[std::size_t(y) * w_ + x];
    }
    void put(int x, int y, bool on = true)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) bits_[std::size_t(y) * w_ + x] = on;
    }

    Mask operator|(const Mask& o) const;
    Mask operator&(const Mask& o) const;
    Mask operator-(const Mask& o) const;

private:
    int w_, h_;
    std::vector<unsigned char> bits_;
};

class Canvas {
public:
    Canvas(int w, int h, QRgb fill = pal::None);

    int width() const { return w_; }
    int height() const { return h_; }
    QRgb at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
    void set(int x, int y, QRgb c)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y) * w_ + x] = c;
    }

    // Masks of this canvas's size.
    Mask rect(int x, int y, int w, int h) const { return Mask::rect(w_, h_, x, y, w, h); }
    Mask ellipse(double x, double y, double w, double h) const { return Mask::ellipse(w_, h_, x, y, w, h); }
    Mask poly(std::initializer_list<QPointF> pts) const { return Mask::polygon(w_, h_, pts); }
    Mask roundRect(int x, int y, int w, int h, int r) const { return Mask::roundRect(w_, h_, x, y, w, h, r); }
    Mask stroke(std::initializer_list<QPointF> pts, double width) const { return Mask::stroke(w_, h_, pts, width); }
    Mask path(const QPainterPath& p) const { return Mask::path(w_, h_, p); }

    // A bevelled shape: black outline on the mask's border, light edge inside its top
    // and left, dark edge inside its bottom and right, body colour in between.
    void shape(const Mask& m, const Ramp& r, QRgb outline = pal::K);
    // Outline and flat body.
    void flat(const Mask& m, QRgb body, QRgb outline = pal::K) { shape(m, ramp::Flat(body), outline); }
    // Every pixel of the mask in one colour.
    void fill(const Mask& m, QRgb c);
    // Only the mask's border.
    void border(const Mask& m, QRgb c);

    void fillRect(int x, int y, int w, int h, QRgb c);
    void hline(int x0, int x1, int y, QRgb c);
    void vline(int x, int y0, int y1, QRgb c);
    void line(int x0, int y0, int x1, int y1, QRgb c);
    // Dotted line: every other pixel, starting with the first.
    void dots(int x0, int y0, int x1, int y1, QRgb c);
    void clear(const Mask& m) { fill(m, pal::None); }

    // Paints another canvas over this one at {x, y}; transparent pixels stay out.
    void blit(const Canvas& src, int x, int y);

    QImage toImage() const;

private:
    int w_, h_;
    std::vector<QRgb> px_;
};

}  // namespace gen
