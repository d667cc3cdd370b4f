// Bitmap 11002: a blue sky with fair-weather clouds, 640 x 480, 8 bits per pixel with a
// palette of 65 colours. Painted in full colour first, then reduced to 65 colours
// (k-means on a sample of the pixels) and mapped with ordered dithering so the gradient
// shows no bands.
#include "Catalog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gen {

namespace {

struct Rgbf {
    float r, g, b;
};

Rgbf mix(Rgbf a, Rgbf b, double t)
{
    return {float(a.r + (b.r - a.r) * t), float(a.g + (b.g - a.g) * t), float(a.b + (b.b - a.b) * t)};
}

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

float dist2(const Rgbf& a, const Rgbf& b)
{
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
}

Rgbf skyAt(double t)
{
    const Rgbf top{34, 92, 186}, mid{92, 156, 232}, low{178, 212, 246};
    return t < 0.55 ? mix(top, mid, t / 0.55) : mix(mid, low, (t - 0.55) / 0.45);
}

}  // namespace

Indexed drawSky()
{
    constexpr int W = 640, H = 480;
    // Cloud field: stretched value noise, thinner near the top of the sky.
    std::vector<float> field(std::size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            field[std::size_t(y) * W + x] =
                float(noise::fbm(x / 200.0, y / 90.0, 6, 1102) + 0.10 * (double(y) / H) - 0.02);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        return field[std::size_t(y) * W + x];
    };

    std::vector<Rgbf> full(std::size_t(W) * H);
    const Rgbf lit{255, 255, 255}, shade{150, 166, 198};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double n = at(x, y);
            const double density = smoothstep(0.50, 0.70, n);
            // Light from the top left: a point whose neighbour towards the light is denser
            // lies in that cloud's shadow; one denser than that neighbour faces the light.
            const double towardsLight = at(x - 8, y - 10);
            const double bright = std::clamp(0.80 + 5.0 * (n - towardsLight) - 0.9 * std::max(0.0, n - 0.66), 0.15, 1.0);
            const Rgbf cloud = mix(shade, lit, bright);
            full[std::size_t(y) * W + x] = mix(skyAt(double(y) / (H - 1)), cloud, density * 0.97);
        }

    // 65 colours: k-means over every 6th pixel in both directions, started from colours
    // spread evenly over the brightness order.
    std::vector<Rgbf> sample;
    for (int y = 2; y < H; y += 6)
        for (int x = 2; x < W; x += 6) sample.push_back(full[std::size_t(y) * W + x]);
    std::vector<Rgbf> sorted = sample;
    std::sort(sorted.begin(), sorted.end(), [](const Rgbf& a, const Rgbf& b) {
        return a.r * 0.3f + a.g * 0.59f + a.b * 0.11f < b.r * 0.3f + b.g * 0.59f + b.b * 0.11f;
    });
    std::vector<Rgbf> centres(kSkyColours);
    for (int k = 0; k < kSkyColours; ++k)
        centres[std::size_t(k)] = sorted[(sorted.size() - 1) * std::size_t(k) / (kSkyColours - 1)];
    std::vector<int> owner(sample.size());
    for (int iter = 0; iter < 10; ++iter) {
        std::vector<std::array<double, 4>> acc(kSkyColours, {0, 0, 0, 0});
        for (std::size_t i = 0; i < sample.size(); ++i) {
            int best = 0;
            float bestD = dist2(sample[i], centres[0]);
            for (int k = 1; k < kSkyColours; ++k) {
                const float d = dist2(sample[i], centres[std::size_t(k)]);
                if (d < bestD) bestD = d, best = k;
            }
            auto& a = acc[std::size_t(best)];
            a[0] += sample[i].r, a[1] += sample[i].g, a[2] += sample[i].b, a[3] += 1;
        }
        for (int k = 0; k < kSkyColours; ++k) {
            const auto& a = acc[std::size_t(k)];
            if (a[3] > 0) centres[std::size_t(k)] = {float(a[0] / a[3]), float(a[1] / a[3]), float(a[2] / a[3])};
        }
    }

    Indexed pic;
    pic.width = W;
    pic.height = H;
    for (const Rgbf& c : centres)
        pic.palette.push_back(qRgb(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b))));
    std::vector<Rgbf> exact;
    for (QRgb p : pic.palette) exact.push_back({float(qRed(p)), float(qGreen(p)), float(qBlue(p))});

    // Nearest palette colour, remembered per cell of 4 x 4 x 4 colour values (the
    // dither's own amplitude is larger than that).
    std::vector<std::int16_t> nearest(std::size_t(1) << 18, -1);
    auto lookup = [&](const Rgbf& p) {
        auto level = [](float v) { return std::size_t(std::clamp(int(v), 0, 255) >> 2); };
        std::int16_t& cell = nearest[level(p.r) << 12 | level(p.g) << 6 | level(p.b)];
        if (cell < 0) {
            int best = 0;
            float bestD = dist2(p, exact[0]);
            for (int k = 1; k < kSkyColours; ++k) {
                const float dd = dist2(p, exact[std::size_t(k)]);
                if (dd < bestD) bestD = dd, best = k;
            }
            cell = std::int16_t(best);
        }
        return std::uint8_t(cell);
    };
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    pic.pixels.resize(std::size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgbf p = full[std::size_t(y) * W + x];
            const float d = (bayer[y & 3][x & 3] - 7.5f) * 0.9f;
            pic.pixels[std::size_t(y) * W + x] = lookup({p.r + d, p.g + d, p.b + d});
        }
    return pic;
}

}  // namespace gen
