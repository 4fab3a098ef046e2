// canvas.h -- float RGBA pictures and the painting operations every picture family shares.
//
// Pictures are painted in straight-alpha float colour (0 … 1 per channel) and
// only turned into 8-bit pixels at the end: keyed sheets by KeyOut, which makes
// every pixel either exact magenta or fully opaque, opaque pictures by Flatten.
// Shapes are signed distance functions, so every edge gets exact anti-aliasing.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// A colour from 0 … 255 channels.
Colour Rgb(int r, int g, int b, float a = 1.0f);
// Linear blend of every channel, t = 0 gives `from`.
Colour Mix(Colour from, Colour to, float t);
// The colour with its r, g, b multiplied by k (alpha unchanged).
Colour Shade(Colour c, float k);
Colour WithAlpha(Colour c, float a);
float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Canvas MakeCanvas(int width, int height, Colour fill);
// Straight-alpha "over": `c` with its alpha times coverage laid on the pixel.
void BlendPixel(Canvas& canvas, int x, int y, Colour c, float coverage);
// Light added to the pixel (glows, sparks); alpha rises to at least amount.
void AddLight(Canvas& canvas, int x, int y, Colour c, float amount);
// `src` laid over `dst` with its top-left corner at (x, y).
void Blit(Canvas& dst, const Canvas& src, int x, int y, float opacity = 1.0f);
// `src` added as light onto `dst`.
void BlitAdd(Canvas& dst, const Canvas& src, int x, int y, float amount);
// Gaussian-like blur (three box passes) of every channel, alpha included.
Canvas Blur(const Canvas& src, float radius);
// Bilinear resample of the whole canvas to a new size.
Canvas Resample(const Canvas& src, int width, int height);
// The rectangle (x, y, w, h) of a canvas.
Canvas Crop(const Canvas& src, int x, int y, int w, int h);

// ---------------------------------------------------------------- shapes

// Maps canvas pixels to a shape's own coordinates: a design point p lands on
// the pixel position origin + scale · rotate(angle) · p. Distances in design
// units times scale are pixels.
struct Frame {
    float ox = 0, oy = 0;
    float scale = 1;
    float angle = 0;  // degrees, clockwise on screen
};

// Signed distance in design units, negative inside.
using DistanceFn = std::function<float(float x, float y)>;
// Colour at a design point; d is the signed distance there (design units).
using PaintFn = std::function<Colour(float x, float y, float d)>;

// Paints a shape given by its distance function: every pixel of the design
// bounds (x0, y0)–(x1, y1) gets the paint with coverage from the distance.
void FillShape(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1, const DistanceFn& shape,
               const PaintFn& paint);
// As FillShape with a plain colour.
void FillShapeColour(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1,
                     const DistanceFn& shape, Colour colour);
// Light that falls off with distance outside the shape: amount · exp(−d / reach).
void GlowShape(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1, const DistanceFn& shape,
               Colour colour, float reach, float amount);

// Signed distance primitives (design units).
float SdCircle(float x, float y, float cx, float cy, float r);
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r);
float SdBox(float x, float y, float cx, float cy, float halfW, float halfH, float corner);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
// A closed polygon given as x0, y0, x1, y1, …
float SdPolygon(float x, float y, const std::vector<float>& points);
// A star polygon of n points around (cx, cy), first tip at `angle` degrees.
std::vector<float> StarPoints(float cx, float cy, int n, float outer, float inner, float angle);
float Union(float a, float b);
float Intersect(float a, float b);
float Subtract(float a, float b);

// ---------------------------------------------------------------- final pixels

// 8-bit RGB pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Keyed sheet: a pixel whose alpha is below one half becomes exact magenta;
// every other pixel becomes opaque, laid over `backing` (the dark outline
// colour) so that half-covered edges darken instead of turning pink. Opaque
// pixels that land near magenta are pulled away from it.
Picture KeyOut(const Canvas& canvas, Colour backing);
// Opaque picture: laid over black, with near-magenta colours pulled away. A
// light ordered dither hides banding in pictures shown at their own size;
// pictures the game enlarges skip it (it would show as a coarse checker).
Picture Flatten(const Canvas& canvas, bool dither = true);
// The dither Flatten adds to the pixel (x, y), in channel units (0 … 1).
float DitherOffset(int x, int y);
// True when a pixel would be mistaken for the colour key by eye or by JPEG.
bool NearMagenta(int r, int g, int b);
