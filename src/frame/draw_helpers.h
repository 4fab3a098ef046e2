// draw_helpers.h -- the small drawing operations every screen shares.
//
// Each sets its own colour modulation and opacity right before it draws.
#pragma once
#include "platform/image.h"

// A box from (x1, y1) to (x2, y2), corners in either order, in (r, g, b)
// (modulated by the same colour), filled or as an outline.
void DrawColourBox(int x1, int y1, int x2, int y2, int r, int g, int b, int opacity, bool filled);
// Loads an image with magenta (255, 0, 255) as the transparent colour.
ImageHandle LoadKeyedImage(const char* path);
// The image at full brightness with its top-left corner at (x, y), truncated toward zero.
void DrawImageAt(ImageHandle image, float x, float y, int opacity);
// The same, with the colour modulation (r, g, b).
void DrawTintedImageAt(ImageHandle image, float x, float y, int r, int g, int b, int opacity);
// The image stretched to the rectangle (x, y) - (x + width, y + height).
void DrawImageStretched(ImageHandle image, float x, float y, float width, float height, int opacity);
// The image centred on (cx, cy), scaled and turned clockwise by `angle` degrees.
void DrawImageRotated(ImageHandle image, float cx, float cy, float scale, float angle, int opacity);
// The same, turned about the image's point (pivotX, pivotY), which lands on (x, y).
void DrawImagePivoted(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale, float angle,
                      int opacity);
// The same, with the colour modulation (r, g, b).
void DrawTintedImagePivoted(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale,
                            float angle, int r, int g, int b, int opacity);
// A source rectangle stretched over the full screen height from x to x + width, opaque.
void DrawStrip(ImageHandle image, int sx, int sy, int sw, int sh, int x, int width, int opacity, int r, int g, int b);
