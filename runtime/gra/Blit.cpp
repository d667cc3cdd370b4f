#include "gra/Blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rt::detail {

namespace {

// Per-channel multiply of a premultiplied pixel by a/255.
inline QRgb byteMul(QRgb x, unsigned a)
{
    unsigned t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

inline QRgb over(QRgb s, QRgb d)
{
    unsigned a = qAlpha(s);
    if (a == 255) return s;
    if (a == 0) return d;
    return s + byteMul(d, 255 - a);
}

// For each target pixel of [first, last) along one axis, the source pixel under
// its centre, or -1 where the centre falls outside the source. A centre right
// on a boundary between two source pixels takes the one after it, or with
// `backwards` the one before it: rows count top-down here while pages count
// upwards, and ties must go the same way on the page in both directions.
std::vector<int> axisMap(int first, int last, double d0, double d1, double s0, double s1, int srcLen, bool backwards)
{
    std::vector<int> map(std::size_t(std::max(0, last - first)), -1);
    const double k = (s1 - s0) / (d1 - d0);
    const int lo = int(std::floor(s0)), hi = int(std::ceil(s1)) - 1;
    for (int i = first; i < last; ++i) {
        double s = s0 + (i + 0.5 - d0) * k;
        int j = backwards ? int(std::ceil(s)) - 1 : int(std::floor(s));
        j = std::clamp(j, lo, hi);  // stay within the source rectangle despite rounding
        if (j >= 0 && j < srcLen) map[std::size_t(i - first)] = j;
    }
    return map;
}

// Target pixels whose centres lie in [d0, d1) (with `backwards`, in (d0, d1]),
// cut to [0, len).
void pixelRange(double d0, double d1, int len, bool backwards, int& first, int& last)
{
    if (backwards) {
        first = std::max(0, int(std::floor(d0 - 0.5)) + 1);
        last = std::min(len, int(std::floor(d1 - 0.5)) + 1);
    } else {
        first = std::max(0, int(std::ceil(d0 - 0.5)));
        last = std::min(len, int(std::ceil(d1 - 0.5)));
    }
}

struct Rows {
    QImage& dst;
    const QImage& src;
    const std::vector<int>& xs;
    const std::vector<int>& ys;
    int x0, x1, y0, y1;
    const QRgb* table;
    QRgb keyRgb;
    bool keyed;
};

// The writes detach dst from any picture sharing its pixels, so a copy within
// one picture reads the pixels as they were before.
template <BlitOp op, bool indexed>
void blitRows(const Rows& r)
{
    // A copy without gaps makes a row from its source row alone: an enlarged
    // picture's rows that repeat a source row repeat the row made before.
    const bool repeatable = op == BlitOp::Copy && std::none_of(r.xs.begin(), r.xs.end(), [](int sx) { return sx < 0; });
    const QRgb* previous = nullptr;
    int previousSy = -1;
    for (int y = r.y0; y < r.y1; ++y) {
        int sy = r.ys[std::size_t(y - r.y0)];
        if (sy < 0) continue;
        auto* out = reinterpret_cast<QRgb*>(r.dst.scanLine(y));
        if (repeatable && sy == previousSy) {
            std::copy(previous + r.x0, previous + r.x1, out + r.x0);
            continue;
        }
        previous = out;
        previousSy = sy;
        const uchar* line = r.src.constScanLine(sy);
        const auto* line32 = reinterpret_cast<const QRgb*>(line);
        const int* xs = r.xs.data();
        if (repeatable) {
            QRgb* to = out + r.x0;
            for (int i = 0, n = r.x1 - r.x0; i < n; ++i) {
                if constexpr (indexed)
                    to[i] = r.table[line[xs[i]]];
                else
                    to[i] = line32[xs[i]];
            }
            continue;
        }
        for (int x = r.x0; x < r.x1; ++x) {
            int sx = xs[x - r.x0];
            if (sx < 0) continue;
            QRgb s;
            if constexpr (indexed)
                s = r.table[line[sx]];
            else
                s = line32[sx];
            QRgb& d = out[x];
            if constexpr (op == BlitOp::Copy) d = s;
            else if constexpr (op == BlitOp::Or) d = (d | s) | 0xff000000;
            else if constexpr (op == BlitOp::And) d = (d & s) | 0xff000000;
            else if constexpr (op == BlitOp::Xor) d = (d ^ s) | 0xff000000;
            else if constexpr (op == BlitOp::NotCopy) d = ~s | 0xff000000;
            else {
                if (!indexed && r.keyed && qAlpha(s) == 255 && (s & 0xffffff) == r.keyRgb) continue;
                d = over(s, d);
            }
        }
    }
}

// Gives the pixels outside [x0, x1) x [y0, y1), and those whose row or
// column maps outside the source, the colour.
void fillRest(QImage& dst, QRgb colour, int x0, int x1, int y0, int y1, const std::vector<int>& xs,
              const std::vector<int>& ys)
{
    const bool gaps = std::any_of(xs.begin(), xs.end(), [](int sx) { return sx < 0; });
    for (int y = 0; y < dst.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        if (y < y0 || y >= y1 || ys[std::size_t(y - y0)] < 0) {
            std::fill(out, out + dst.width(), colour);
            continue;
        }
        std::fill(out, out + x0, colour);
        std::fill(out + x1, out + dst.width(), colour);
        if (!gaps) continue;
        for (int x = x0; x < x1; ++x)
            if (xs[std::size_t(x - x0)] < 0) out[x] = colour;
    }
}

}  // namespace

QImage BlitSource(const QImage& src)
{
    switch (src.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_ARGB32_Premultiplied:
        return src;
    case QImage::Format_RGB32:
        // Same layout with an opaque alpha byte.
        return src;
    default:
        return src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

bool ClipToSource(QRectF& dst, QRectF& src, QSize size)
{
    auto clipAxis = [](double& d0, double& d1, double& s0, double& s1, double len) {
        if (!(s1 > s0) || !(d1 > d0)) return false;
        double k = (d1 - d0) / (s1 - s0);
        if (s0 < 0) {
            d0 += (0 - s0) * k;
            s0 = 0;
        }
        if (s1 > len) {
            d1 -= (s1 - len) * k;
            s1 = len;
        }
        return s1 > s0 && d1 > d0;
    };
    double dx0 = dst.left(), dx1 = dst.right(), dy0 = dst.top(), dy1 = dst.bottom();
    double sx0 = src.left(), sx1 = src.right(), sy0 = src.top(), sy1 = src.bottom();
    if (!clipAxis(dx0, dx1, sx0, sx1, size.width())) return false;
    if (!clipAxis(dy0, dy1, sy0, sy1, size.height())) return false;
    dst = QRectF(QPointF(dx0, dy0), QPointF(dx1, dy1));
    src = QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1));
    return true;
}

void StretchBlit(QImage& dst, const QRectF& dstRect, const QImage& srcIn, const QRectF& srcRect, BlitOp op,
                 std::optional<QRgb> key, std::optional<QRgb> rest)
{
    if (dst.isNull()) return;
    Q_ASSERT(dst.format() == QImage::Format_ARGB32_Premultiplied);
    const auto nothing = [&] {
        if (rest) dst.fill(*rest);
    };
    if (srcIn.isNull() || !(dstRect.width() > 0) || !(dstRect.height() > 0) || !(srcRect.width() > 0) ||
        !(srcRect.height() > 0))
        return nothing();
    const QImage src = BlitSource(srcIn);

    int x0, x1, y0, y1;
    pixelRange(dstRect.left(), dstRect.right(), dst.width(), false, x0, x1);
    pixelRange(dstRect.top(), dstRect.bottom(), dst.height(), true, y0, y1);
    if (x0 >= x1 || y0 >= y1) return nothing();
    std::vector<int> xs = axisMap(x0, x1, dstRect.left(), dstRect.right(), srcRect.left(), srcRect.right(), src.width(), false);
    std::vector<int> ys = axisMap(y0, y1, dstRect.top(), dstRect.bottom(), srcRect.top(), srcRect.bottom(), src.height(), true);

    const bool indexed = src.format() == QImage::Format_Indexed8;
    QRgb table[256] = {};
    if (indexed) {
        const QList<QRgb> ct = src.colorTable();
        for (int i = 0; i < 256; ++i) {
            QRgb c = i < ct.size() ? ct[i] : qRgb(0, 0, 0);
            if (key && op == BlitOp::Over && qAlpha(c) == 255 && (c & 0xffffff) == (*key & 0xffffff))
                c = 0;
            table[i] = qPremultiply(c);
        }
    }
    const QRgb keyRgb = key ? (*key & 0xffffff) : 0;
    const bool keyed = key.has_value() && op == BlitOp::Over && !indexed;

    Rows rows{dst, src, xs, ys, x0, x1, y0, y1, table, keyRgb, keyed};
    switch (op) {
    case BlitOp::Copy: indexed ? blitRows<BlitOp::Copy, true>(rows) : blitRows<BlitOp::Copy, false>(rows); break;
    case BlitOp::Or: indexed ? blitRows<BlitOp::Or, true>(rows) : blitRows<BlitOp::Or, false>(rows); break;
    case BlitOp::And: indexed ? blitRows<BlitOp::And, true>(rows) : blitRows<BlitOp::And, false>(rows); break;
    case BlitOp::Xor: indexed ? blitRows<BlitOp::Xor, true>(rows) : blitRows<BlitOp::Xor, false>(rows); break;
    case BlitOp::NotCopy:
        indexed ? blitRows<BlitOp::NotCopy, true>(rows) : blitRows<BlitOp::NotCopy, false>(rows);
        break;
    case BlitOp::Over: indexed ? blitRows<BlitOp::Over, true>(rows) : blitRows<BlitOp::Over, false>(rows); break;
    }
    if (rest) fillRest(dst, *rest, x0, x1, y0, y1, xs, ys);
}

QImage Stretched(QSize dstSize, const QRectF& dstRect, const QImage& src, const QRectF& srcRect, QPoint& at)
{
    int x0, x1, y0, y1;
    pixelRange(dstRect.left(), dstRect.right(), dstSize.width(), false, x0, x1);
    pixelRange(dstRect.top(), dstRect.bottom(), dstSize.height(), true, y0, y1);
    if (x0 >= x1 || y0 >= y1) return {};
    QImage out(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    at = {x0, y0};
    StretchBlit(out, dstRect.translated(-x0, -y0), src, srcRect, BlitOp::Copy, {}, 0);
    return out;
}

}  // namespace rt::detail
