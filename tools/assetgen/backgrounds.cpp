// backgrounds.cpp -- the stage backgrounds: the still picture, the eight row-scroll strips and the three bands.
//
// The game streches a small window of a strip over the whole screen (the row
// strips about 7.5 times, the bands about 3.75 times) and runs it fast, so the
// strips are built from long horizontal shapes — cloud banks, speed streaks,
// horizons — that read as flight instead of flicker. All of them stay dark
// so that stars and shots stand out.
#include <cmath>
#include <functional>
#include <string>

#include "families.h"
#include "noise.h"
#include "space.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kStripLength = 4096;  // eight rows of 512 read as one looping strip

// A streak of light running left, its head brighter than its tail. Wraps at periodX.
void PaintStreak(Canvas& canvas, float x, float y, float length, float thickness, Colour colour, float amount,
                 int periodX) {
    for (int wrap = -1; wrap <= 1; ++wrap) {
        float ox = x + wrap * periodX;
        if (ox > canvas.width + 2 || ox + length < -2) continue;
        int x0 = std::max(0, static_cast<int>(std::floor(ox)) - 1);
        int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(ox + length)) + 1);
        int y0 = std::max(0, static_cast<int>(std::floor(y - thickness)) - 1);
        int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(y + thickness)) + 1);
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                float along = (px + 0.5f - ox) / length;
                if (along < 0 || along > 1) continue;
                float across = std::fabs(py + 0.5f - y) / thickness;
                float body = Clamp01(1.0f - across);
                float fade = std::pow(1.0f - along, 1.5f) * Clamp01(along * 12.0f);
                AddLight(canvas, px, py, colour, amount * body * fade);
            }
    }
}

struct RowMood {
    Colour top, middle, bottom;
    NebulaStyle clouds;
    Colour streak;
    int streaks;
    uint32_t seed;
    std::function<void(Canvas&, uint32_t)> extra;
};

// Slowly wandering height of a horizon, periodic over the strip.
float Horizon(float x, uint32_t seed, float base, float swing) {
    return base + swing * (Fbm(x / 256.0f, 0.5f, seed, 3, 0.5f, kStripLength / 256) - 0.5f) * 2;
}

void PaintOrbitHorizon(Canvas& strip, uint32_t seed) {
    // A planet's limb far below: a thin bright line of atmosphere over a dark world.
    for (int x = 0; x < strip.width; ++x) {
        float h = Horizon(static_cast<float>(x), seed, 50, 4);
        for (int y = 0; y < strip.height; ++y) {
            float d = y + 0.5f - h;
            if (d > 0) {
                BlendPixel(strip, x, y, Rgb(4, 10, 26), Clamp01(d));
                AddLight(strip, x, y, Rgb(40, 120, 200), 0.35f * std::exp(-d / 2.0f));
            } else {
                AddLight(strip, x, y, Rgb(60, 150, 255), 0.45f * std::exp(d / 5.0f));
            }
        }
    }
}

void PaintEmbers(Canvas& strip, uint32_t seed) {
    Rng rng = MakeRng(seed);
    for (int i = 0; i < 140; ++i) {
        float x = NextRange(rng, 0, kStripLength), y = NextRange(rng, 20, 62);
        PaintStreak(strip, x, y, NextRange(rng, 6, 24), 0.8f, Rgb(255, 150, 60), NextRange(rng, 0.25f, 0.6f),
                    kStripLength);
    }
    // A glowing ground of embers at the bottom.
    for (int x = 0; x < strip.width; ++x) {
        float h = Horizon(static_cast<float>(x), seed + 1, 54, 5);
        for (int y = static_cast<int>(h) - 1; y < strip.height; ++y) {
            float d = y + 0.5f - h;
            float glow = Fbm(x / 24.0f, y / 4.0f, seed + 2, 3, 0.5f, kStripLength / 24);
            BlendPixel(strip, x, y, Rgb(20, 4, 4), Clamp01(d));
            AddLight(strip, x, y, Rgb(255, 90, 30), Clamp01(d) * 0.5f * glow * glow);
        }
    }
}

void PaintAurora(Canvas& strip, uint32_t seed) {
    // Two curtains of light whose height waves along the strip.
    for (int curtain = 0; curtain < 2; ++curtain) {
        Colour colour = curtain == 0 ? Rgb(60, 255, 160) : Rgb(60, 200, 255);
        float phase = curtain * 2.1f + static_cast<float>(seed % 7);
        for (int x = 0; x < strip.width; ++x) {
            float t = static_cast<float>(x) / kStripLength * 2 * kPi;
            float centre = 26 + curtain * 10 + 7 * std::sin(t * 5 + phase) + 3 * std::sin(t * 13 + phase * 2);
            float strength = 0.5f + 0.5f * std::sin(t * 9 + phase * 3);
            for (int y = 0; y < strip.height; ++y) {
                float d = (y + 0.5f - centre);
                // Sharp lower edge, long fade upward, as auroras hang.
                float light = d > 0 ? std::exp(-d / 1.5f) : std::exp(d / 9.0f);
                AddLight(strip, x, y, colour, 0.45f * light * strength);
            }
        }
    }
}

void PaintDunes(Canvas& strip, uint32_t seed) {
    // Three ranges of dunes, farther ones paler, each with a lit crest.
    const Colour fills[3] = {Rgb(70, 44, 20), Rgb(46, 28, 12), Rgb(24, 14, 6)};
    for (int layer = 0; layer < 3; ++layer)
        for (int x = 0; x < strip.width; ++x) {
            // Nearer ranges repeat a whole number of times along the strip, so they wrap too.
            float h = Horizon(static_cast<float>(x) * (1 + layer), seed + layer, 34 + layer * 9, 6 + layer * 2);
            for (int y = 0; y < strip.height; ++y) {
                float d = y + 0.5f - h;
                if (d < -1) continue;
                BlendPixel(strip, x, y, fills[layer], Clamp01(d + 0.5f));
                if (d > -0.5f && d < 1.5f) AddLight(strip, x, y, Rgb(255, 200, 110), 0.35f - layer * 0.08f);
            }
        }
}

void PaintIceShards(Canvas& strip, uint32_t seed) {
    Rng rng = MakeRng(seed);
    for (int i = 0; i < 90; ++i) {
        float x = NextRange(rng, 0, kStripLength), y = NextRange(rng, 6, 58);
        PaintStreak(strip, x, y, NextRange(rng, 60, 220), 1.4f, Rgb(220, 245, 255), NextRange(rng, 0.15f, 0.35f),
                    kStripLength);
    }
}

void PaintDustBands(Canvas& strip, uint32_t seed) {
    // Layers of blown dust: horizontal noise stretched very wide.
    NebulaStyle dust{Rgb(80, 36, 16), Rgb(190, 100, 50), 10, 0.35f, 0.4f, 12};
    PaintNebula(strip, dust, seed + 5, kStripLength);
}

void PaintSkyline(Canvas& strip, uint32_t seed) {
    Rng rng = MakeRng(seed);
    // Far and near rows of towers, with lit windows in amber and teal.
    for (int layer = 0; layer < 2; ++layer) {
        int x = 0;
        Colour body = layer == 0 ? Rgb(16, 20, 40) : Rgb(6, 8, 18);
        while (x < kStripLength) {
            int width = NextInt(rng, 10, 26) + layer * 6;
            if (x + width > kStripLength) width = kStripLength - x;
            int top = layer == 0 ? NextInt(rng, 26, 44) : NextInt(rng, 38, 54);
            for (int px = x; px < x + width; ++px)
                for (int y = top; y < strip.height; ++y) BlendPixel(strip, px, y, body, 1);
            for (int wy = top + 2; wy < strip.height - 1; wy += 3)
                for (int wx = x + 2; wx < x + width - 2; wx += 3) {
                    float on = HashUnit(wx, wy, seed + layer);
                    if (on < 0.55f) continue;
                    Colour lamp = HashUnit(wx, wy, seed + 9) < 0.7f ? Rgb(255, 190, 90) : Rgb(90, 230, 255);
                    AddLight(strip, wx, wy, lamp, (layer == 0 ? 0.25f : 0.45f) * (on - 0.4f));
                }
            x += width + (layer == 0 ? 0 : NextInt(rng, 0, 6));
        }
    }
}

void PaintNebulaBanks(Canvas& strip, uint32_t seed) {
    NebulaStyle veil{Rgb(40, 20, 110), Rgb(120, 90, 240), 14, 0.5f, 0.45f, 8};
    PaintNebula(strip, veil, seed, kStripLength);
}

RowMood MoodOf(char letter) {
    switch (letter) {
        case 'a':  // blue orbit
            return {Rgb(2, 6, 22), Rgb(8, 20, 56), Rgb(10, 30, 70), {Rgb(10, 40, 100), Rgb(40, 110, 200), 16, 0.35f, 0.45f, 7},
                    Rgb(120, 200, 255), 70, 11, PaintOrbitHorizon};
        case 'b':  // ember field
            return {Rgb(12, 2, 6), Rgb(40, 8, 10), Rgb(60, 16, 8), {Rgb(80, 20, 10), Rgb(200, 80, 30), 16, 0.3f, 0.5f, 7},
                    Rgb(255, 140, 60), 40, 12, PaintEmbers};
        case 'c':  // jade stream
            return {Rgb(2, 12, 12), Rgb(4, 26, 24), Rgb(2, 14, 16), {Rgb(6, 50, 40), Rgb(30, 140, 110), 16, 0.2f, 0.5f, 8},
                    Rgb(140, 255, 210), 40, 13, PaintAurora};
        case 'd':  // violet deep
            return {Rgb(6, 4, 20), Rgb(18, 10, 48), Rgb(10, 6, 30), {Rgb(30, 16, 80), Rgb(100, 70, 220), 16, 0.45f, 0.4f, 6},
                    Rgb(180, 160, 255), 60, 14, PaintNebulaBanks};
        case 'e':  // gold dunes
            return {Rgb(20, 12, 20), Rgb(60, 34, 30), Rgb(90, 56, 30), {Rgb(90, 50, 20), Rgb(200, 140, 70), 16, 0.2f, 0.55f, 8},
                    Rgb(255, 220, 140), 30, 15, PaintDunes};
        case 'f':  // ice veil
            return {Rgb(6, 16, 30), Rgb(22, 44, 66), Rgb(10, 24, 40), {Rgb(40, 80, 110), Rgb(150, 210, 240), 16, 0.25f, 0.5f, 9},
                    Rgb(200, 240, 255), 40, 16, PaintIceShards};
        case 'g':  // rust storm
            return {Rgb(16, 8, 4), Rgb(44, 20, 10), Rgb(28, 12, 6), {Rgb(70, 30, 12), Rgb(160, 80, 40), 16, 0.2f, 0.5f, 10},
                    Rgb(255, 170, 110), 90, 17, PaintDustBands};
        default:  // 'h', night city
            return {Rgb(4, 4, 16), Rgb(14, 12, 40), Rgb(30, 16, 40), {Rgb(30, 20, 70), Rgb(80, 60, 140), 16, 0.2f, 0.5f, 7},
                    Rgb(120, 220, 255), 40, 18, PaintSkyline};
    }
}

Canvas RowStrip(char letter) {
    RowMood mood = MoodOf(letter);
    Canvas strip = MakeCanvas(kStripLength, 64, Colour{0, 0, 0, 1});
    PaintVerticalGradient(strip, mood.top, mood.middle, mood.bottom, 0.55f);
    PaintNebula(strip, mood.clouds, mood.seed, kStripLength);
    PaintStars(strip, mood.seed + 1, 160, 0.35f, kStripLength);
    Rng rng = MakeRng(mood.seed + 2);
    for (int i = 0; i < mood.streaks; ++i) {
        float x = NextRange(rng, 0, kStripLength), y = NextRange(rng, 6, 58);
        PaintStreak(strip, x, y, NextRange(rng, 40, 260), NextRange(rng, 0.7f, 1.5f), mood.streak,
                    NextRange(rng, 0.12f, 0.35f), kStripLength);
    }
    if (mood.extra) mood.extra(strip, mood.seed + 3);
    return strip;
}

}  // namespace

void MakeRowBackgrounds(Workshop& shop) {
    for (char letter = 'a'; letter <= 'h'; ++letter) {
        Canvas strip = RowStrip(letter);
        // Row r of the picture holds strip pixels 512·r … 512·r + 511.
        Canvas picture = MakeCanvas(512, 512, Colour{0, 0, 0, 1});
        for (int r = 0; r < 8; ++r)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 512; ++x) picture.At(x, 64 * r + y) = strip.At(512 * r + x, y);
        SaveOpaque(shop, std::string("game/back") + letter + ".png", picture);
    }
}

void MakeBandBackgrounds(Workshop& shop) {
    const int period = 1024;
    {
        // 'i': the starless sea, nearly black, slow and deep.
        Canvas band = MakeCanvas(period, 128, Colour{0, 0, 0, 1});
        PaintVerticalGradient(band, Rgb(1, 2, 8), Rgb(4, 8, 22), Rgb(2, 4, 12), 0.6f);
        PaintNebula(band, {Rgb(8, 24, 60), Rgb(40, 80, 150), 64, 0.45f, 0.45f, 2.5f}, 31, period);
        PaintStars(band, 32, 90, 0.45f, period);
        // Long, faint swells of dark water light.
        for (int i = 0; i < 6; ++i)
            for (int x = 0; x < period; ++x) {
                float t = static_cast<float>(x) / period * 2 * kPi;
                float y = 70 + i * 9 + 3 * std::sin(t * (2 + i) + i);
                for (int py = 0; py < 128; ++py) {
                    float d = std::fabs(py + 0.5f - y);
                    AddLight(band, x, py, Rgb(50, 110, 190), 0.12f * std::exp(-d / 1.2f));
                }
            }
        SaveOpaque(shop, "game/backi.png", band);
    }
    {
        // '0': the twist stages — a neon floor grid under a violet-blue dusk.
        Canvas band = MakeCanvas(period, 128, Colour{0, 0, 0, 1});
        const float horizon = 70;
        PaintVerticalGradient(band, Rgb(6, 4, 26), Rgb(40, 24, 96), Rgb(8, 4, 24), horizon / 128.0f);
        PaintStars(band, 41, 120, 0.5f, period);
        PaintNebula(band, {Rgb(20, 30, 90), Rgb(60, 110, 200), 48, 0.25f, 0.5f, 3}, 42, period);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < period; ++x) {
                float d = y + 0.5f - horizon;
                if (d < 0) {
                    AddLight(band, x, y, Rgb(255, 150, 90), 0.5f * std::exp(d / 4.0f));
                    continue;
                }
                // Floor seen from a camera 40 pixels up: a row line wherever the
                // depth 40 / d is a whole number; columns slant every 64 pixels.
                float depth = 40.0f / std::max(d, 0.5f);
                float nearest = std::max(1.0f, std::round(depth));
                float rowLine = Clamp01(1.2f - std::fabs(d - 40.0f / nearest));
                float column = std::fmod(x + d * 1.6f + 1024.0f, 64.0f);
                float colLine = Clamp01(1.2f - std::min(column, 64.0f - column) / (0.6f + d * 0.03f));
                BlendPixel(band, x, y, Rgb(10, 4, 30), 1);
                float fade = Clamp01(d / 30.0f) * 0.6f + 0.25f;
                AddLight(band, x, y, Rgb(60, 220, 255), std::max(rowLine, colLine) * fade * 0.55f);
                AddLight(band, x, y, Rgb(255, 120, 80), 0.35f * std::exp(-d / 6.0f));
            }
        SaveOpaque(shop, "game/back0.png", band);
    }
    {
        // '1': the warden's lair — dark crimson storm clouds over a burning rift.
        Canvas band = MakeCanvas(period, 128, Colour{0, 0, 0, 1});
        PaintVerticalGradient(band, Rgb(8, 0, 4), Rgb(34, 4, 10), Rgb(12, 2, 6), 0.62f);
        PaintNebula(band, {Rgb(60, 8, 10), Rgb(170, 50, 24), 40, 0.45f, 0.45f, 2.5f}, 51, period);
        for (int x = 0; x < period; ++x) {
            float rift = 82 + 5 * (Fbm(x / 64.0f, 0.3f, 52, 4, 0.5f, period / 64) - 0.5f) * 2;
            for (int y = 0; y < 128; ++y) {
                float d = std::fabs(y + 0.5f - rift);
                AddLight(band, x, y, Rgb(255, 110, 40), 0.55f * std::exp(-d / 1.6f));
                AddLight(band, x, y, Rgb(160, 20, 10), 0.25f * std::exp(-d / 10.0f));
            }
        }
        PaintStars(band, 53, 40, 0.3f, period);
        SaveOpaque(shop, "game/back1.png", band);
    }
}

void MakeStillBackground(Workshop& shop) {
    // The opening stage, the interludes and the staff roll: quiet deep space over a blue world.
    Canvas canvas = MakeCanvas(640, 480, Colour{0, 0, 0, 1});
    PaintVerticalGradient(canvas, Rgb(4, 6, 18), Rgb(8, 12, 32), Rgb(12, 10, 34), 0.5f);
    PaintNebula(canvas, {Rgb(10, 24, 70), Rgb(50, 110, 190), 180, 0.32f, 0.46f, 1.4f}, 61);
    PaintNebula(canvas, {Rgb(40, 20, 80), Rgb(110, 70, 170), 140, 0.18f, 0.55f, 1.0f}, 62);
    PaintStars(canvas, 63, 900, 0.75f);
    PaintGlow(canvas, 150, 110, 90, Rgb(90, 130, 255), 0.08f);
    PlanetStyle planet{Rgb(60, 96, 150), Rgb(16, 26, 54), Rgb(110, 190, 255), 7, -0.7f, -0.55f};
    PaintPlanet(canvas, 560, 470, 190, planet, 64);
    PlanetStyle moon{Rgb(150, 140, 130), Rgb(40, 36, 40), Rgb(200, 200, 220), 3, -0.7f, -0.55f};
    PaintPlanet(canvas, 120, 380, 18, moon, 65);
    PaintVignette(canvas, 0.4f);
    SaveOpaque(shop, "game/backs.png", canvas);
}
