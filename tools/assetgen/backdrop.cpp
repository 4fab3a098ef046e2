// backdrop.cpp -- the menu screens' shared backdrop: space, lattice, light band, corner brackets.
#include "backdrop.h"

#include <cmath>

#include "space.h"

// Adds light to 13 rows around y. The x values must differ, as their distance is a divisor, and x0
// must be the smaller or nothing is drawn.
void PaintRule(Canvas& canvas, float x0, float x1, float y, Colour colour, float amount) {
    for (int py = static_cast<int>(y) - 6; py <= static_cast<int>(y) + 6; ++py)
        for (int px = static_cast<int>(x0); px <= static_cast<int>(x1); ++px) {
            float along = (px - x0) / (x1 - x0);
            // Half a sine wave: dark at both ends and full in the middle, so a rule from 0 to 70
            // is brightest at 35.
            float ends = std::sin(Clamp01(along) * 3.14159265f);
            float d = std::fabs(py + 0.5f - y);
            // A narrow bright core plus a wider halo of a quarter of its strength.
            AddLight(canvas, px, py, colour, amount * ends * (std::exp(-d * 1.6f) + 0.25f * std::exp(-d / 3.0f)));
        }
}

Canvas MenuBackdrop(uint32_t seed, Colour accent) {
    Canvas canvas = MakeCanvas(640, 480, Colour{0, 0, 0, 1});
    PaintVerticalGradient(canvas, Shade(accent, 0.06f), Shade(accent, 0.1f), Rgb(4, 4, 10), 0.4f);
    PaintNebula(canvas, {Shade(accent, 0.25f), Shade(accent, 0.6f), 200, 0.4f, 0.48f, 1.6f}, seed);
    PaintStars(canvas, seed + 1, 500, 0.55f);
    // A faint diamond lattice that fades toward the bottom.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Distances along the two diagonals, repeating every 48 pixels. The 4000 keeps x - y
            // positive, since fmod would return negative values for it. At x 0, y 32 the first sum
            // is 4032, a multiple of 48, so a line passes there.
            float a = std::fmod(x + y + 4000.0f, 48.0f), b = std::fmod(x - y + 4000.0f, 48.0f);
            float line = std::max(Clamp01(1.0f - std::min(a, 48.0f - a)), Clamp01(1.0f - std::min(b, 48.0f - b)));
            AddLight(canvas, x, y, accent, line * 0.05f * (1.0f - y / 560.0f));
        }
    PaintGlow(canvas, 320, 70, 170, accent, 0.08f);
    // Corner brackets.
    const float m = 16, len = 70;
    for (int corner = 0; corner < 4; ++corner) {
        // The low bit picks right, the next one bottom, and the signs point inward: corner 3 sits
        // at 624, 464 with both arms running back.
        float cx = corner % 2 ? 640 - m : m, cy = corner / 2 ? 480 - m : m;
        float sx = corner % 2 ? -1.0f : 1.0f, sy = corner / 2 ? -1.0f : 1.0f;
        PaintRule(canvas, std::min(cx, cx + sx * len), std::max(cx, cx + sx * len), cy, accent, 0.8f);
        for (int py = 0; py < static_cast<int>(len); ++py) {
            float y = cy + sy * py;
            // A quarter wave, unlike the rule's half: full at the corner and fading towards the
            // tip.
            float ends = std::sin((1.0f - py / len) * 1.5707963f);
            for (int dx = -5; dx <= 5; ++dx) {
                float d = std::fabs(dx + 0.5f);
                AddLight(canvas, static_cast<int>(cx) + dx, static_cast<int>(y), accent,
                         0.8f * ends * (std::exp(-d * 1.6f) + 0.25f * std::exp(-d / 3.0f)));
            }
        }
    }
    // Comes last so that it darkens the edges of everything painted before, brackets included.
    PaintVignette(canvas, 0.45f);
    return canvas;
}
