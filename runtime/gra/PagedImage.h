// Pictures on memory pages of their own. Every fresh page costs the kernel
// a fault on first touch, which dominates making a large picture: a large
// picture written whole has its pages made present in one call, on large
// pages where the system offers them (one fault per 2 MiB instead of 512),
// and one mostly left untouched is made of zeroed pages that take memory
// only once written.
#pragma once

#include <QImage>
#include <QSize>

namespace rt {

enum class PageUse {
    Whole,   // every pixel will be written: present at once, on large pages when it fills most of them
    Sparse,  // starts transparent (all zeros), written here and there
};

// A null picture when the memory cannot be had; a Whole picture's pixels
// are not set.
QImage PagedImage(QSize size, QImage::Format format, PageUse use);

// A copy of the picture with pixels of its own, made as a Whole one.
QImage PagedCopy(const QImage& image);

}  // namespace rt
