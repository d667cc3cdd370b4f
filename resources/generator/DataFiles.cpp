// The demonstration's data files, made by our own code: the log cabin (Cabin3.bmp), the
// landscape photograph (Photo3.jpg), the flower (Flower.bmp) and the crash sound
// (bCrash.wav). Deterministic: the same bytes on every build.
#include "Catalog.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace gen {

namespace {

QColor mixc(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Film grain: a little noise on every pixel so the pictures look photographed.
void grain(QImage& img, double amount, int seed)
{
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int d = int((noise::hash(x, y, seed) - 0.5) * amount);
            line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                           std::clamp(qBlue(line[x]) + d, 0, 255));
        }
    }
}

// The pages keep a corner of about 210 by 105 pixels for the cabin (right of the
// raised-frame page's small frames, under its flower frame) and about 210 wide
// for the photograph (right of the static-type page's list, which the credit in
// its corner would cover otherwise); both are painted larger and shrunk to it.
QImage shrunk(const QImage& art, QRect part, QSize size)
{
    return art.copy(part).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// A picture shown transparent loses every pixel of its bottom-left colour:
// that pixel gets the nearest colour used nowhere else, so only it goes.
void uniqueCorner(QImage& img)
{
    const int w = img.width(), h = img.height();
    std::unordered_set<QRgb> used;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x != 0 || y != h - 1) used.insert(img.pixel(x, y) | 0xff000000);
    const QRgb corner = img.pixel(0, h - 1);
    for (int dg = 0; dg < 256; ++dg)
        for (int db = 0; db < 256; ++db) {
            const QRgb c = qRgb(qRed(corner), (qGreen(corner) + dg) % 256, (qBlue(corner) + db) % 256);
            if (!used.count(c)) {
                img.setPixel(0, h - 1, c);
                return;
            }
        }
}

// A ridge line across the picture: y of the ridge for each x.
std::vector<double> ridge(int width, double base, double height, double scale, int seed)
{
    std::vector<double> r(std::size_t(width) + 1);
    for (int x = 0; x <= width; ++x) r[std::size_t(x)] = base - height * noise::fbm(x / scale, 0.5, 5, seed);
    return r;
}

QPainterPath below(const std::vector<double>& r, double bottom)
{
    QPainterPath path;
    path.moveTo(0, bottom);
    for (std::size_t x = 0; x < r.size(); ++x) path.lineTo(double(x), r[x]);
    path.lineTo(double(r.size() - 1), bottom);
    path.closeSubpath();
    return path;
}

void pine(QPainter& p, double x, double base, double h, const QColor& c)
{
    QPainterPath tree;
    const double w = h * 0.42;
    for (int tier = 0; tier < 3; ++tier) {
        const double top = base - h + tier * h * 0.26;
        const double bot = base - h * 0.12 - (2 - tier) * h * 0.2;
        const double half = w * (0.55 + tier * 0.22);
        tree.moveTo(x, top);
        tree.lineTo(x + half, bot);
        tree.lineTo(x - half, bot);
        tree.closeSubpath();
    }
    tree.addRect(QRectF(x - h * 0.04, base - h * 0.14, h * 0.08, h * 0.14));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(tree.simplified());
}

}  // namespace

QImage drawCabin()
{
    const int W = 320, H = 224;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Evening sky and the sun going down behind the hills.
    QLinearGradient sky(0, 0, 0, 130);
    sky.setColorAt(0, QColor(44, 62, 124));
    sky.setColorAt(0.55, QColor(196, 120, 130));
    sky.setColorAt(1, QColor(252, 190, 116));
    p.fillRect(0, 0, W, H, sky);
    QRadialGradient sun(250, 112, 60);
    sun.setColorAt(0, QColor(255, 236, 170, 255));
    sun.setColorAt(0.18, QColor(255, 222, 150, 230));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(0, 0, W, H, sun);

    // Mountains, far and near.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 104, 150));
    p.drawPath(below(ridge(W, 112, 70, 70, 31), H));
    p.setBrush(QColor(78, 76, 112));
    p.drawPath(below(ridge(W, 136, 52, 55, 32), H));

    // Forest behind the clearing.
    for (int k = 0; k < 34; ++k) {
        const double x = k * 10 + 14 * noise::hash(k, 1, 33) - 4;
        const double h = 34 + 26 * noise::hash(k, 2, 33);
        pine(p, x, 158 + 6 * noise::hash(k, 3, 33), h, QColor(30, 52, 44));
    }
    // Meadow, darker towards the front.
    QLinearGradient meadow(0, 150, 0, H);
    meadow.setColorAt(0, QColor(70, 96, 48));
    meadow.setColorAt(1, QColor(22, 36, 20));
    p.setBrush(meadow);
    p.drawRect(QRectF(0, 154, W, H - 154));

    // The cabin: a log wall under a gable roof, a door, two lit windows, a stone chimney.
    const double cx = 160, left = 96, right = 224, eave = 142, base = 190;
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(left - 14, base - 6, right - left + 40, 16));
    for (int k = 0; k < 7; ++k) {
        const double y = eave + k * 7;
        QLinearGradient log(0, y, 0, y + 7);
        log.setColorAt(0, QColor(176, 118, 70));
        log.setColorAt(0.45, QColor(140, 88, 50));
        log.setColorAt(1, QColor(74, 44, 24));
        p.setBrush(log);
        p.drawRoundedRect(QRectF(left - 4, y, right - left + 8, 7), 3.5, 3.5);
        p.setBrush(QColor(196, 150, 100));
        p.drawEllipse(QRectF(left - 6, y + 0.5, 6, 6));
        p.drawEllipse(QRectF(right, y + 0.5, 6, 6));
    }
    // Gable end with logs.
    QPainterPath gable;
    gable.moveTo(left, eave);
    gable.lineTo(cx, 104);
    gable.lineTo(right, eave);
    gable.closeSubpath();
    p.setBrush(QColor(118, 74, 40));
    p.drawPath(gable);
    p.setPen(QPen(QColor(70, 40, 22), 1));
    for (double y = 112; y < eave; y += 7) {
        const double half = (y - 104) / (eave - 104) * (right - left) / 2;
        p.drawLine(QPointF(cx - half, y), QPointF(cx + half, y));
    }
    // Chimney behind the right roof slope, smoke drifting left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 106, 104));
    p.drawRect(QRectF(192, 100, 13, 34));
    p.setBrush(QColor(84, 80, 80));
    p.drawRect(QRectF(190, 98, 17, 5));
    for (int k = 0; k < 6; ++k) {
        p.setBrush(QColor(220, 214, 222, 90 - k * 12));
        p.drawEllipse(QPointF(198 - k * 7 - k * k, 90 - k * 10), 5 + k * 2.2, 4 + k * 1.6);
    }
    // Roof.
    QPainterPath roof;
    roof.moveTo(left - 16, eave + 6);
    roof.lineTo(cx, 96);
    roof.lineTo(right + 16, eave + 6);
    roof.lineTo(right + 10, eave + 10);
    roof.lineTo(cx, 106);
    roof.lineTo(left - 10, eave + 10);
    roof.closeSubpath();
    QLinearGradient shingles(left, 96, right, eave);
    shingles.setColorAt(0, QColor(98, 60, 52));
    shingles.setColorAt(1, QColor(52, 30, 28));
    p.setBrush(shingles);
    p.drawPath(roof);
    // Door and windows.
    p.setBrush(QColor(70, 40, 20));
    p.drawRect(QRectF(cx - 10, 160, 20, 30));
    p.setPen(QPen(QColor(46, 26, 14), 1));
    for (double x = cx - 5; x < cx + 10; x += 5) p.drawLine(QPointF(x, 161), QPointF(x, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 90));
    p.drawEllipse(QPointF(cx + 6, 176), 1.4, 1.4);
    for (double wx : {112.0, 182.0}) {
        QRadialGradient glow(wx + 13, 164, 26);
        glow.setColorAt(0, QColor(255, 210, 120, 120));
        glow.setColorAt(1, QColor(255, 210, 120, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(wx + 13, 164), 26, 20);
        p.setBrush(QColor(58, 34, 18));
        p.drawRect(QRectF(wx - 2, 154, 30, 22));
        p.setBrush(QColor(255, 214, 120));
        p.drawRect(QRectF(wx, 156, 26, 18));
        p.setPen(QPen(QColor(58, 34, 18), 2));
        p.drawLine(QPointF(wx + 13, 156), QPointF(wx + 13, 174));
        p.drawLine(QPointF(wx, 165), QPointF(wx + 26, 165));
        p.setPen(Qt::NoPen);
    }
    // Two pines in front, a path to the door, dark grass in the foreground.
    pine(p, 44, 212, 96, QColor(18, 34, 26));
    pine(p, 286, 218, 110, QColor(16, 30, 24));
    QPainterPath trail;
    trail.moveTo(cx - 10, 190);
    trail.cubicTo(cx - 20, 200, cx - 50, 210, cx - 60, H);
    trail.lineTo(cx - 10, H);
    trail.cubicTo(cx - 2, 210, cx + 10, 200, cx + 10, 190);
    trail.closeSubpath();
    p.setBrush(QColor(92, 78, 58));
    p.drawPath(trail);
    p.end();

    // Grass texture on the meadow.
    for (int y = 156; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double n = noise::fbm(x / 3.0, y / 9.0, 3, 34);
            const int d = int((n - 0.5) * 36);
            line[x] = qRgb(std::clamp(qRed(line[x]) + d / 2, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                           std::clamp(qBlue(line[x]) + d / 3, 0, 255));
        }
    }
    // The cabin under a strip of evening sky.
    QImage out = shrunk(img, QRect(0, 64, W, 160), QSize(208, 104));
    grain(out, 10, 35);
    return out;
}

QImage drawPhoto()
{
    const int W = 320, H = 240;
    const int shore = 150, meadowTop = 184;
    QImage img(W, H, QImage::Format_RGB32);

    // Far range: a few peaks with rough flanks; near range: forested hills.
    const struct { double x, top, slope; } peaks[] = {
        {34, 62, 0.9}, {108, 40, 1.0}, {176, 70, 0.8}, {236, 48, 1.1}, {306, 66, 0.9}};
    std::vector<double> far(std::size_t(W) + 1);
    for (int x = 0; x <= W; ++x) {
        double y = 140;
        for (const auto& pk : peaks) y = std::min(y, pk.top + std::abs(x - pk.x) * pk.slope);
        far[std::size_t(x)] = y + 10 * (noise::fbm(x / 9.0, 0.3, 4, 41) - 0.5);
    }
    const std::vector<double> near = ridge(W, 150, 40, 60, 42);
    const QColor skyTop(58, 118, 204), skyLow(196, 222, 244);
    const QColor rockLit(136, 134, 144), rockDark(56, 62, 82), snowLit(250, 251, 255), snowDark(168, 184, 214);
    for (int y = 0; y < shore; ++y)
        for (int x = 0; x < W; ++x) {
            QColor c = mixc(skyTop, skyLow, y / double(shore));
            const double cloud = noise::fbm(x / 70.0, y / 22.0, 5, 43);
            c = mixc(c, QColor(255, 255, 255), std::clamp((cloud - 0.55) * 3.2, 0.0, 0.85) * (1 - y / 140.0));
            const double fr = far[std::size_t(x)];
            if (y >= fr) {
                // Light from the left: a flank rising to the right faces the light.
                // Valleys wander as they run down.
                const double wx = x + 16 * (noise::fbm(y / 18.0, x / 40.0, 3, 52) - 0.5) * std::min(1.0, (y - fr) / 30.0);
                double nearestPeak = peaks[0].x, best = 1e9;
                for (const auto& pk : peaks) {
                    const double d = pk.top + std::abs(wx - pk.x) * pk.slope;
                    if (d < best) best = d, nearestPeak = pk.x;
                }
                const double facing = wx < nearestPeak ? 1.0 : 0.0;
                const double gully = noise::fbm(wx / 3.0 + y / 6.0, y / 12.0, 4, 44);
                const double lit = std::clamp(0.2 + 0.6 * facing + (gully - 0.5) * 1.1, 0.0, 1.0);
                // Snow lies lower on the ridges than in the gullies, in streaks down the slope.
                const double streak = noise::fbm(wx / 5.0, y / 16.0, 4, 45);
                const double snowLine = 70 + 44 * (streak - 0.35) + 10 * facing;
                QColor rock = mixc(rockDark, rockLit, lit);
                // Lower slopes: scree and dwarf pines.
                rock = mixc(rock, QColor(52, 70, 58), std::clamp((y - 112) / 30.0, 0.0, 0.8));
                if (y < snowLine) rock = mixc(snowDark, snowLit, std::clamp(lit * 1.3, 0.0, 1.0));
                c = mixc(rock, skyLow, 0.16 + 0.2 * (y - fr) / 80.0);
            }
            const double nr = near[std::size_t(x)];
            if (y >= nr) {
                const double t = noise::fbm(x / 2.5, y / 3.5, 3, 46);
                c = mixc(QColor(20, 48, 34), QColor(62, 104, 58), t * 1.4 - 0.2);
                c = mixc(c, skyLow, std::clamp(0.25 - (y - nr) / 60.0, 0.0, 0.25));
            }
            img.setPixel(x, y, c.rgb());
        }
    // The lake mirrors the scene above the shore, rippled and tinted.
    for (int y = shore; y < meadowTop; ++y)
        for (int x = 0; x < W; ++x) {
            const int dy = y - shore;
            const int srcX = std::clamp(x + int(2.5 * std::sin(y * 0.9 + x * 0.05)), 0, W - 1);
            const int srcY = std::clamp(shore - 1 - dy * 2, 0, shore - 1);
            QColor c = mixc(QColor(img.pixel(srcX, srcY)), QColor(30, 70, 112), 0.35 + dy / 120.0);
            if (noise::hash(x / 6, y, 51) > 0.93) c = c.lighter(118);
            img.setPixel(x, y, c.rgb());
        }
    // Sunny meadow in the front, with a few flowers.
    for (int y = meadowTop; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double t = (y - meadowTop) / double(H - meadowTop);
            const double n = noise::fbm(x / 2.5, y / 7.0, 3, 47);
            QColor c = mixc(QColor(196, 214, 122), QColor(150, 186, 84), t * 0.7 + (n - 0.5) * 0.9);
            if (noise::hash(x / 2, y / 2, 48) > 0.992) c = noise::hash(x, y, 49) > 0.5 ? QColor(250, 240, 120) : QColor(255, 255, 255);
            img.setPixel(x, y, c.rgb());
        }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bank(0, meadowTop - 4, 0, meadowTop + 6);
    bank.setColorAt(0, QColor(150, 186, 84, 0));
    bank.setColorAt(0.5, QColor(120, 150, 70, 200));
    bank.setColorAt(1, QColor(150, 186, 84, 0));
    p.fillRect(QRectF(0, meadowTop - 4, W, 10), bank);
    p.end();
    QImage out = shrunk(img, img.rect(), QSize(208, 156));
    grain(out, 12, 50);
    return out;
}

QImage drawFlower()
{
    const int W = 320, H = 240;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Out-of-focus garden behind.
    QLinearGradient bg(0, 0, W, H);
    bg.setColorAt(0, QColor(118, 168, 86));
    bg.setColorAt(1, QColor(30, 74, 40));
    p.fillRect(0, 0, W, H, bg);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 26; ++k) {
        const double x = noise::hash(k, 0, 61) * W, y = noise::hash(k, 1, 61) * H;
        const double r = 10 + 30 * noise::hash(k, 2, 61);
        QRadialGradient b(x, y, r);
        const QColor c = k % 5 == 0 ? QColor(250, 236, 170, 90) : QColor(200, 236, 150, 70);
        b.setColorAt(0, c);
        b.setColorAt(0.8, QColor(c.red(), c.green(), c.blue(), c.alpha() / 2));
        b.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
        p.setBrush(b);
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // Stem and a leaf.
    const QPointF centre(170, 104);
    QPainterPath stem;
    stem.moveTo(centre);
    stem.cubicTo(172, 150, 150, 190, 156, H + 4);
    p.setPen(QPen(QColor(58, 118, 48), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    QPainterPath leaf;
    leaf.moveTo(160, 190);
    leaf.cubicTo(130, 170, 104, 178, 92, 196);
    leaf.cubicTo(116, 204, 142, 204, 160, 190);
    QLinearGradient lg(92, 180, 160, 200);
    lg.setColorAt(0, QColor(120, 190, 80));
    lg.setColorAt(1, QColor(44, 110, 46));
    p.setPen(QPen(QColor(36, 90, 36), 1));
    p.setBrush(lg);
    p.drawPath(leaf);

    // Two rings of petals, shaded from the heart out to light tips.
    for (int ring = 0; ring < 2; ++ring) {
        const int count = 12;
        const double len = ring == 0 ? 78 : 62, wid = ring == 0 ? 24 : 20;
        for (int k = 0; k < count; ++k) {
            const double a = (k + ring * 0.5) * 360.0 / count + 7;
            p.save();
            p.translate(centre);
            p.rotate(a);
            QPainterPath petal;
            petal.moveTo(0, 0);
            petal.cubicTo(len * 0.3, -wid, len * 0.9, -wid * 0.8, len, 0);
            petal.cubicTo(len * 0.9, wid * 0.8, len * 0.3, wid, 0, 0);
            QLinearGradient pg(0, 0, len, 0);
            const double shade = 0.85 + 0.3 * std::cos((a - 225) * M_PI / 180) * 0.5;
            pg.setColorAt(0, QColor(150, 20, 80));
            pg.setColorAt(0.45, QColor(222, 64, 130).lighter(int(100 * shade)));
            pg.setColorAt(1, QColor(255, 182, 214).lighter(int(100 * shade)));
            p.setPen(QPen(QColor(130, 24, 72), 0.8));
            p.setBrush(pg);
            p.drawPath(petal);
            p.setPen(QPen(QColor(170, 40, 96, 120), 1));
            p.drawLine(QPointF(10, 0), QPointF(len * 0.8, 0));
            p.restore();
        }
    }
    // The heart: a golden disc with seeds laid out on the golden angle.
    QRadialGradient heart(centre.x() - 6, centre.y() - 6, 26);
    heart.setColorAt(0, QColor(255, 226, 90));
    heart.setColorAt(1, QColor(214, 128, 22));
    p.setPen(QPen(QColor(150, 86, 16), 1));
    p.setBrush(heart);
    p.drawEllipse(centre, 22, 22);
    p.setPen(Qt::NoPen);
    for (int k = 1; k < 90; ++k) {
        const double r = 2.1 * std::sqrt(double(k)), a = k * 2.39996;
        p.setBrush(QColor(120, 64, 12, 170));
        p.drawEllipse(QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a)), 1.1, 1.1);
    }
    p.end();
    grain(img, 6, 62);
    uniqueCorner(img);
    return img;
}

std::vector<std::int16_t> synthCrash()
{
    // About one second: a sharp crack of noise, a roll of low rumble and a few late
    // crackles, all dying away exponentially.
    const int n = kCrashRate;
    std::vector<double> out(std::size_t(n), 0.0);
    double low = 0, band = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kCrashRate;
        const double white = noise::hash(i, 0, 71) * 2 - 1;
        // The cut-off of the noise falls as the sound decays.
        const double k = 0.08 + 0.7 * std::exp(-t * 9);
        low += (white - low) * k;
        band += (white - band) * 0.02;
        const double attack = std::min(1.0, t / 0.004);
        double s = attack * (0.85 * low * std::exp(-t * 5.5) + 1.8 * band * std::exp(-t * 3.2));
        s += 0.35 * std::sin(2 * M_PI * 48 * t + 3 * band) * std::exp(-t * 4);
        out[std::size_t(i)] = s;
    }
    for (int c = 0; c < 9; ++c) {
        const int start = int((0.05 + 0.5 * noise::hash(c, 1, 72)) * n);
        const double amp = 0.5 * std::exp(-start / double(n) * 3);
        for (int i = 0; i < 500 && start + i < n; ++i)
            out[std::size_t(start + i)] += amp * (noise::hash(i, c, 73) * 2 - 1) * std::exp(-i / 90.0);
    }
    double peak = 0;
    for (double s : out) peak = std::max(peak, std::abs(s));
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double fade = i > n - 400 ? (n - i) / 400.0 : 1.0;
        pcm[std::size_t(i)] = std::int16_t(std::lround(out[std::size_t(i)] / peak * 0.9 * 32767 * fade));
    }
    return pcm;
}

}  // namespace gen
