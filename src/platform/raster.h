// raster.h -- the software rasteriser that draws every picture of the game.
//
// Draws into a 32-bit 0xFFRRGGBB canvas in memory: filled and outline
// rectangles, images at a point, stretched, and rotated and scaled about a
// pivot, each with colour modulation, an opacity and the colour key. The
// exact pixel rules are written in raster.cpp's header comment and pinned by
// small golden pictures in the tests.
#pragma once
#include <cstdint>

#include "platform/image.h"

// A picture to draw into, with its clip rectangle: pixels with
// clipX1 <= x < clipX2 and clipY1 <= y < clipY2 may be written.
struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels per row
    int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
};

// How a drawing is made. Modulation multiplies each channel by value / 255;
// opacity 0 draws nothing, 255 replaces, between blends (clamped to 0...255).
struct DrawStyle {
    uint8_t modR = 255, modG = 255, modB = 255;
    int opacity = 255;
    bool colourKey = true;  // skip transparent pixels (A == 0) of the image
};

// The rectangle with corners (x1, y1) and (x2, y2), given in either order,
// covers the pixels x1 <= x < x2, y1 <= y < y2 once sorted. The colour is
// modulated like an image pixel.
void FillRect(Canvas& canvas, int x1, int y1, int x2, int y2,
              uint8_t r, uint8_t g, uint8_t b, const DrawStyle& style);
// The one-pixel border of the same pixel set.
void OutlineRect(Canvas& canvas, int x1, int y1, int x2, int y2,
                 uint8_t r, uint8_t g, uint8_t b, const DrawStyle& style);

// The image unscaled with its top-left corner on pixel (x, y).
void BlitImage(Canvas& canvas, const Image* image, int x, int y, const DrawStyle& style);

// The source rectangle (sx, sy, sw, sh), relative to the image, stretched onto
// the destination rectangle from (dx1, dy1) to (dx2, dy2). A destination with
// dx2 < dx1 (or dy2 < dy1) shows the source mirrored.
void BlitStretched(Canvas& canvas, const Image* image, int sx, int sy, int sw, int sh,
                   float dx1, float dy1, float dx2, float dy2, const DrawStyle& style);

// The image scaled by `scale` (negative turns it end over end) and turned
// clockwise by `angle` radians about the point (pivotX, pivotY) of the image,
// with that point placed at (destX, destY) on the canvas.
void BlitRotated(Canvas& canvas, const Image* image, float pivotX, float pivotY,
                 float destX, float destY, float scale, float angle, const DrawStyle& style);
