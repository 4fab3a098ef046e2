// strip_painters.cpp -- gradients, long streaks, lanes, haze and horizons that wrap along a strip.
#include "strip_painters.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

// Paints skies, light and ground on strips that repeat horizontally. Noise closes at the seam
// because the cell count is rounded to a whole number per period (640 pixels at cell 100 give 6
// cells) and passed to Fbm; streaks wrap by modulo instead. Nothing wraps vertically. PaintSky
// overwrites every pixel, so it must come before the others, which add light or blend over what is
// there. PaintLane and PaintGround take their wavering height from Wander, and Bell shapes their
// soft edges.
float Wander(float x, uint32_t seed, float cell, int period) {
    const int cells = std::max(1, static_cast<int>(std::lround(period / cell)));
    return Fbm(x * cells / period, 0.37f, seed, 3, 0.45f, cells);
}

// 1 at the centre, about 0.37 at one width and about 0.0001 at three, which is why PaintLongStreak
// stops there. The width must not be zero.
float Bell(float d, float width) { return std::exp(-(d / width) * (d / width)); }

void PaintSky(Canvas& strip, Colour top, Colour middle, Colour bottom, float middleAt) {
    for (int y = 0; y < strip.height; ++y) {
        const float t = (y + 0.5f) / strip.height;
        // Each half eases separately. A middleAt of 0 or 1 never divides by zero, because t stays
        // strictly between them and the other branch is taken.
        const float s = t < middleAt ? SmoothStep(0, 1, t / middleAt) : SmoothStep(0, 1, (t - middleAt) / (1 - middleAt));
        Colour c = t < middleAt ? Mix(top, middle, s) : Mix(middle, bottom, s);
        c.a = 1;
        for (int x = 0; x < strip.width; ++x) strip.At(x, y) = c;
    }
}

void PaintLongStreak(Canvas& strip, float x, float y, float length, float thickness, Colour colour, float amount) {
    const int y0 = std::max(0, static_cast<int>(y - 3 * thickness) - 1);
    const int y1 = std::min(strip.height - 1, static_cast<int>(y + 3 * thickness) + 1);
    for (int i = 0; i <= static_cast<int>(length); ++i) {
        const float along = i / length;
        const float envelope = SmoothStep(0, 0.33f, along) * SmoothStep(1, 0.67f, along);
        if (envelope <= 0) continue;
        // Wraps past either end: on a 640-pixel strip, x = 630 and i = 20 land on column 10.
        const int px = ((static_cast<int>(x) + i) % strip.width + strip.width) % strip.width;
        for (int py = y0; py <= y1; ++py)
            AddLight(strip, px, py, colour, amount * envelope * Bell(py + 0.5f - y, thickness));
    }
}

void PaintStreakField(Canvas& strip, const StreakField& field, const Colour* colours, int colourCount, uint32_t seed) {
    Rng rng = MakeRng(seed);
    for (int i = 0; i < field.count; ++i) {
        // The order of these draws is part of the picture: swapping or adding one changes every
        // later streak for the same seed.
        const float x = NextRange(rng, 0, static_cast<float>(strip.width));
        const float y = NextRange(rng, field.yMin, field.yMax);
        const float length = NextRange(rng, field.lengthMin, field.lengthMax);
        const float thickness = NextRange(rng, field.thicknessMin, field.thicknessMax);
        const float amount = NextRange(rng, field.amountMin, field.amountMax);
        PaintLongStreak(strip, x, y, length, thickness, colours[NextInt(rng, 0, colourCount - 1)], amount);
    }
}

void PaintLane(Canvas& strip, float y, float swing, float width, Colour colour, float amount, float low, float cell,
               uint32_t seed) {
    for (int x = 0; x < strip.width; ++x) {
        // Noise of 0.5 leaves the lane at y; 0.75 moves it down by half of swing.
        const float centre = y + swing * (Wander(static_cast<float>(x), seed, cell * 1.7f, strip.width) - 0.5f) * 2;
        const float breath = low + (1 - low) * SmoothStep(0.3f, 0.7f, Wander(static_cast<float>(x), seed + 1, cell, strip.width));
        for (int py = 0; py < strip.height; ++py)
            AddLight(strip, x, py, colour, amount * breath * Bell(py + 0.5f - centre, width));
    }
}

void PaintHaze(Canvas& strip, Colour thin, Colour thick, float cellX, float cellY, float threshold, float amount,
               uint32_t seed) {
    const int cells = std::max(1, static_cast<int>(std::lround(strip.width / cellX)));
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) {
            const float u = static_cast<float>(x) * cells / strip.width, v = y / cellY;
            const float density = Fbm(u, v, seed, 3, 0.45f, cells);
            // With threshold 0.5, density 0.7 gives 0.64. The threshold must stay below 1.
            const float t = Clamp01((density - threshold) / (1 - threshold) * 1.6f);
            if (t > 0) AddLight(strip, x, y, Mix(thin, thick, t), amount * t * t);
        }
}

void PaintGround(Canvas& strip, float base, float swing, float cell, Colour ground, Colour rim, float rimAmount,
                 uint32_t seed) {
    for (int x = 0; x < strip.width; ++x) {
        const float h = base + swing * (Wander(static_cast<float>(x), seed, cell, strip.width) - 0.5f) * 2;
        for (int y = 0; y < strip.height; ++y) {
            const float d = y + 0.5f - h;
            // Fades in over one pixel for a smooth horizon: d = 0.3 covers 0.8. The rim light
            // follows, so the ground cannot hide it.
            if (d > -0.5f) BlendPixel(strip, x, y, ground, Clamp01(d + 0.5f));
            AddLight(strip, x, y, rim, rimAmount * Bell(d, 1.2f));
        }
    }
}
