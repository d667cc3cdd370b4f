// Deterministic value noise: the same pictures on every machine and every run.
#include "Catalog.h"

#include <cmath>
#include <cstdint>

namespace gen::noise {

// Mixes a lattice point and seed with unsigned integer arithmetic, which wraps the same way
// everywhere, then keeps the low 24 bits so the result lies in [0, 1).
double hash(int x, int y, int seed)
{
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ std::uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h & 0xffffff) / double(0x1000000);
}

double value(double x, double y, int seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    // Smoothstep weights flatten at cell edges, so neighbouring cells join without creases; tx
    // 0.25 gives 0.15625.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
    const double c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fbm(double x, double y, int octaves, int seed)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value(x, y, seed + 17 * o);
        norm += amp;
        amp *= 0.5;
        x = x * 2.03 + 5.3;
        y = y * 2.03 + 1.7;
    }
    // Dividing by the summed weights keeps the result in [0, 1); octaves must be at least one.
    return sum / norm;
}

}  // namespace gen::noise
