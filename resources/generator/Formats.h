// File formats written by the generator: the exact bytes of each resource.
#pragma once

#include "Canvas.h"
#include "Catalog.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

namespace gen {

// An icon group file (.ico) with one 4-bit image per canvas (16-colour palette pal::kAll,
// AND mask for the transparent pixels). Throws when a pixel is not a palette colour.
QByteArray encodeIco4(const std::vector<const Canvas*>& images);
// Uncompressed bottom-up 24-bit .bmp.
QByteArray encodeBmp24(const QImage& img);
// Uncompressed bottom-up 8-bit .bmp with the picture's palette (biClrUsed = its size).
QByteArray encodeBmp8(const Indexed& pic);
QByteArray encodePng(const QImage& img);
QByteArray encodeJpeg(const QImage& img, int quality);
// RIFF WAVE, PCM 16-bit mono.
QByteArray encodeWav(const std::vector<std::int16_t>& samples, int rate);

}  // namespace gen
