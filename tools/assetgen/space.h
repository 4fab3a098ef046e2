// space.h -- painters of the space scenery behind the game and the menus: gradients, nebulae, stars, planets.
//
// Every painter takes a seed and, where a picture must wrap around (the
// scrolling strips and bands), a horizontal period in pixels; with a period the
// picture's right edge continues seamlessly into its left edge.
#pragma once
#include <cstdint>

#include "canvas.h"

// Top-to-bottom blend through three colours (the middle at `middleAt`, 0 … 1).
void PaintVerticalGradient(Canvas& canvas, Colour top, Colour middle, Colour bottom, float middleAt = 0.5f);

struct NebulaStyle {
    Colour deep;            // colour of the thin parts
    Colour bright;          // colour of the dense parts
    float scale = 160;      // pixels per noise cell of the largest features
    float amount = 0.5f;    // strength of the light added
    float threshold = 0.45f;  // density below which nothing shows
    float stretchX = 1;     // > 1 stretches the clouds horizontally
};
// Domain-warped cloud light added over the canvas. periodX 0: no wrap.
void PaintNebula(Canvas& canvas, const NebulaStyle& style, uint32_t seed, int periodX = 0);

// Random stars: `count` of them, most faint single points, a few brighter with
// a small cross. Brightness scales all of them.
void PaintStars(Canvas& canvas, uint32_t seed, int count, float brightness, int periodX = 0);

struct PlanetStyle {
    Colour light;      // lit side
    Colour dark;       // shadow side
    Colour rim;        // atmosphere glow
    float bands = 6;   // number of cloud bands
    float lightX = -0.6f, lightY = -0.5f;  // direction toward the sun (screen axes)
};
void PaintPlanet(Canvas& canvas, float cx, float cy, float radius, const PlanetStyle& style, uint32_t seed);

// A soft round glow of light added at (cx, cy).
void PaintGlow(Canvas& canvas, float cx, float cy, float radius, Colour colour, float amount);
// Darkens toward the corners by up to `amount`.
void PaintVignette(Canvas& canvas, float amount);
