// What the generator draws: the resource catalogue, the system icons
// 1 to 39 and the demonstration's data files.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <vector>

namespace gen {

// ---- Icon groups 10000 to 10099: 32 x 32 pixel art in the shared 16-colour palette ----
struct IconDef {
    int id;
    const char* name;  // the constant in KvResourceIds.h
    void (*draw)(Canvas&);
};
const std::vector<IconDef>& icons();  // the 48 groups, ascending ids
void drawFactory16(Canvas& c);        // the second image of 10000 (16 x 16)

// ---- Bitmaps from 11001 ----
struct BitmapDef {
    int id;
    const char* name;
    int width, height;
    void (*draw)(Canvas&);  // on a canvas filled with kBitmapKey
};
const std::vector<BitmapDef>& bitmaps();  // the seven 24-bit bitmaps, ascending ids

// An 8-bit picture: palette and one index per pixel, rows top down.
struct Indexed {
    int width = 0, height = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> pixels;
};
constexpr int kSkyColours = 65;
Indexed drawSky();  // 11002, 640 x 480

// ---- System icons 1 to 39: 32 x 32, antialiased, with alpha ----
constexpr int kSysIconCount = 39;
QImage drawSysIcon(int n);
const char* sysIconName(int n);

// ---- Data files of the demonstration (current folder) ----
QImage drawCabin();   // Cabin3.bmp
QImage drawPhoto();   // Photo3.jpg
QImage drawFlower();  // Flower.bmp
constexpr int kCrashRate = 22050;
std::vector<std::int16_t> synthCrash();  // bCrash.wav, mono

// ---- Pieces shared by icons and bitmaps (Icons.cpp) ----
namespace piece {
void folderClosed(Canvas& c, int x, int y, int w, int h);
void folderOpen(Canvas& c, int x, int y, int w, int h);
void calculator(Canvas& c, int x, int y, int w, int h);
void directoryTree(Canvas& c, int x, int y, int w, int h);
void dynamite(Canvas& c, int x, int y);  // three sticks, 19 x 19, without fuse
}  // namespace piece

// Deterministic noise shared by the painted pictures (Noise.cpp).
namespace noise {
double value(double x, double y, int seed);  // smooth value noise in [0, 1]
double fbm(double x, double y, int octaves, int seed);
double hash(int x, int y, int seed);  // [0, 1)
}  // namespace noise

}  // namespace gen
