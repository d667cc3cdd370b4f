// The seven small 24-bit bitmaps of the catalogue. They are drawn with the icons' palette
// and pieces on the key colour, so a bitmap and the icon of the same name look alike.
#include "Catalog.h"
#include "KvResourceIds.h"

namespace gen {

using namespace pal;

namespace {

// The 32 x 32 icon of that id, placed at {0, dy} on the bitmap.
void fromIcon(Canvas& c, int id, int dy)
{
    for (const IconDef& d : icons())
        if (d.id == id) {
            Canvas icon(32, 32);
            d.draw(icon);
            c.blit(icon, 0, dy);
        }
}

void factory(Canvas& c) { fromIcon(c, ICON_FACTORY, 0); }
void printer(Canvas& c) { fromIcon(c, ICON_PRINTER, 1); }
void fileCabinet(Canvas& c) { fromIcon(c, ICON_FILECABINET, 1); }
void clipboard(Canvas& c) { fromIcon(c, ICON_CLIPBOARD, 1); }
void calculator(Canvas& c) { piece::calculator(c, 0, 0, 22, 32); }
void tree(Canvas& c) { piece::directoryTree(c, 0, 0, 23, 30); }

// Dynamite with a plunger: the detonator box bottom left, its wire to the sticks.
void destroy(Canvas& c)
{
    Canvas art(32, 33);
    piece::dynamite(art, 13, 4);
    art.line(12, 29, 16, 30, K);
    art.line(16, 30, 21, 29, K);
    art.line(21, 29, 22, 24, K);
    art.shape(art.rect(5, 15, 3, 8), ramp::Silver);
    art.shape(art.roundRect(1, 12, 11, 4, 1), ramp::Graphite);
    art.shape(art.rect(1, 22, 12, 10), ramp::Wood);
    art.hline(3, 10, 25, RD);
    art.shape(art.rect(3, 27, 7, 3), Ramp{Y, Y, O}, K);
    c.blit(art, 0, 0);
}

#define KV_BITMAP(id, w, h, draw) BitmapDef{id, #id, w, h, draw}
const std::vector<BitmapDef> kBitmaps = {
    KV_BITMAP(BITMAP_FACTORY, 32, 32, factory),
    KV_BITMAP(BITMAP_CALCULATOR, 22, 32, calculator),
    KV_BITMAP(BITMAP_PRINTER, 32, 33, printer),
    KV_BITMAP(BITMAP_FILECABINET, 32, 33, fileCabinet),
    KV_BITMAP(BITMAP_CLIPBOARD, 32, 33, clipboard),
    KV_BITMAP(BITMAP_TREE, 23, 30, tree),
    KV_BITMAP(BITMAP_DESTROY, 32, 33, destroy),
};
#undef KV_BITMAP

}  // namespace

const std::vector<BitmapDef>& bitmaps() { return kBitmaps; }

}  // namespace gen
