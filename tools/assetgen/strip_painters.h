// strip_painters.h -- painters for the scrolling stage pictures, made for how the game shows them.
//
// A sector strip is seen through a window about 85 pixels wide, stretched 7.5
// times and moved 16 pixels a frame; a band through a 170-pixel window
// stretched 3.75 times. Anything that changes quickly along x turns into
// blocks that strobe, so these painters only make what reads as flight at that
// speed: soft vertical gradients, long streaks with soft ends, and lanes and
// horizons whose height and brightness wander over hundreds of pixels. Every
// painter wraps at the strip's length.
#pragma once
#include <cstdint>

#include "canvas.h"

// A slow wander in 0 … 1 along x, repeating every `period` pixels: features
// about `cell` pixels long.
float Wander(float x, uint32_t seed, float cell, int period);
// exp(−(d / width)²): the soft vertical profile of lanes and streaks.
float Bell(float d, float width);

// Fills every pixel from top to bottom through three colours (the middle at `middleAt`).
void PaintSky(Canvas& strip, Colour top, Colour middle, Colour bottom, float middleAt);

// A streak of light from x to x + length at height y, fading in and out over
// its first and last third, `thickness` rows thick (soft).
void PaintLongStreak(Canvas& strip, float x, float y, float length, float thickness, Colour colour, float amount);

struct StreakField {
    int count;
    float yMin, yMax;
    float lengthMin, lengthMax;
    float thicknessMin, thicknessMax;
    float amountMin, amountMax;
};
// `count` long streaks placed at random, each in one of the colours.
void PaintStreakField(Canvas& strip, const StreakField& field, const Colour* colours, int colourCount, uint32_t seed);

// A glowing lane along the whole strip whose height wanders by ±swing rows and
// whose brightness breathes between `low` and 1 over about `cell` pixels.
void PaintLane(Canvas& strip, float y, float swing, float width, Colour colour, float amount, float low, float cell,
               uint32_t seed);

// Horizontal haze: noise stretched `cellX` pixels along and `cellY` rows across,
// added as light where it is thicker than `threshold`.
void PaintHaze(Canvas& strip, Colour thin, Colour thick, float cellX, float cellY, float threshold, float amount,
               uint32_t seed);

// Ground below a horizon that wanders about `base` (± swing rows, features
// `cell` pixels long): filled with `ground`, its edge lit by `rim`.
void PaintGround(Canvas& strip, float base, float swing, float cell, Colour ground, Colour rim, float rimAmount,
                 uint32_t seed);
