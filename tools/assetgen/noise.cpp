// noise.cpp -- seeded random numbers and smooth value noise.
#include "noise.h"

#include <cmath>

Rng MakeRng(uint64_t seed) { return Rng{seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull}; }

uint64_t NextBits(Rng& rng) {
    // The step is odd, so the state passes through all 2^64 values before it repeats.
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216,
// still below 1.
float NextFloat(Rng& rng) { return static_cast<float>(NextBits(rng) >> 40) / static_cast<float>(1ull << 24); }

float NextRange(Rng& rng, float lo, float hi) { return lo + (hi - lo) * NextFloat(rng); }

int NextInt(Rng& rng, int lo, int hi) {
    // Needs hi >= lo: 2 and 5 give a span of 4 and remainders 0 to 3, while hi = lo - 1 would
    // divide by zero.
    uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(NextBits(rng) % span);
}

float HashUnit(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

namespace {

int Wrap(int v, int period) {
    if (period <= 0) return v;
    // The remainder takes the sign of v: -1 with period 4 gives -1, which the next line lifts to
    // 3.
    int m = v % period;
    return m < 0 ? m + period : m;
}

}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int periodX, int periodY) {
    // Floor, not a plain cast, keeps cells continuous below zero: -0.25 lies in cell -1 at 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // This curve is flat at 0 and 1, so neighbouring cells join without a crease.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    // Each corner wraps separately: with period 4, cell 3 blends corner 3 into corner 0.
    int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
    int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
    float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
    float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves, float gain, int periodX, int periodY) {
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * ValueNoise(x, y, seed + 101u * o, periodX, periodY);
        total += weight;
        weight *= gain;
        x *= 2;
        y *= 2;
        // Periods grow with the coordinates, so every octave repeats over the caller's original
        // distance.
        if (periodX > 0) periodX *= 2;
        if (periodY > 0) periodY *= 2;
    }
    // Three octaves at gain 0.5 divide by 1.75; octaves must be at least 1, or this is 0/0.
    return sum / total;
}
