// draw.h -- the kit's drawing state and operations on the back buffer.
//
// Like the kit the game was designed around, drawing is stateful: a colour
// modulation, an opacity, the colour key and a clip rectangle are set, then a
// shape or image is drawn with them. Every drawing of the game sets the state
// it needs right before it; nothing relies on what an earlier drawing left.
#pragma once
#include <cstdint>

#include "platform/image.h"

// When set, the drawing operations below return at once (--no-draw).
extern bool drawingSkipped;

void SetColourModulation(int r, int g, int b);
// Opacity 0...255; values outside are clamped when drawing.
void SetBlendOpacity(int opacity);
void SetColourKeyEnabled(bool on);
// Pixels with x1 <= x < x2 and y1 <= y < y2, clipped to the screen.
void SetClipRect(int x1, int y1, int x2, int y2);

// A rectangle from (x1, y1) to (x2, y2) in a colour (modulated too).
void DrawRect(int x1, int y1, int x2, int y2, int r, int g, int b, bool filled);
// The image with its top-left corner at (x, y).
void DrawImage(ImageHandle image, int x, int y);
// The image's source rectangle (relative to the image) stretched to a destination rectangle.
void DrawImagePart(ImageHandle image, int sx, int sy, int sw, int sh, float x1, float y1, float x2, float y2);
// The image scaled and turned clockwise by `radians` about its point
// (pivotX, pivotY), which lands on (x, y).
void DrawImageTurned(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale, float radians);
