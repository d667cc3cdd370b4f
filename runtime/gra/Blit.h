// Layer only: copying pixels from one picture onto a rectangle of another,
// stretched by repeating or dropping rows and columns.
#pragma once

#include <QImage>
#include <QRectF>
#include <optional>

namespace rt::detail {

enum class BlitOp {
    Copy,     // the source replaces the target
    Or,
    And,
    Xor,
    NotCopy,  // the inverted source replaces the target
    Over,     // the source is laid over the target by its alpha
};

// Maps srcRect of `src` onto dstRect of `dst` (device pixels, top-left
// origin, fractions allowed). A target pixel takes the source pixel under its
// centre; target pixels whose centre maps outside the source picture, or that
// lie outside `dst`, are left alone. `dst` must be 32-bit premultiplied; the
// source may be of any format. With `key`, source pixels of that opaque colour
// count as transparent (Over only). With `rest`, the target pixels left alone
// take that colour: a target that starts uninitialised ends whole (Copy and
// NotCopy, which do not read the target).
void StretchBlit(QImage& dst, const QRectF& dstRect, const QImage& src, const QRectF& srcRect, BlitOp op,
                 std::optional<QRgb> key = {}, std::optional<QRgb> rest = {});

// The pixels StretchBlit would write for a Copy onto a picture of dstSize:
// a picture of the target pixels it reaches, whose top-left pixel lands at
// `at`; null when it reaches none.
QImage Stretched(QSize dstSize, const QRectF& dstRect, const QImage& src, const QRectF& srcRect, QPoint& at);

// Shrinks both rectangles, in proportion, to the part whose source lies
// within a picture of srcSize. False when nothing is left.
bool ClipToSource(QRectF& dstRect, QRectF& srcRect, QSize srcSize);

// The source picture in a format StretchBlit reads directly (8-bit indexed or
// 32-bit premultiplied), converting only when needed.
QImage BlitSource(const QImage& src);

}  // namespace rt::detail
