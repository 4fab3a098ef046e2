// draw.cpp -- the kit's drawing state over the rasteriser.
#include "platform/draw.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/raster.h"

namespace {

// Shared by all the drawing operations below: the setters change it, and each shape or image is
// handed its values at the moment of the call.
DrawStyle style;

// Clamps before narrowing, so 300 becomes 255 instead of wrapping round to 44.
uint8_t Channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

bool drawingSkipped = false;

void SetColourModulation(int r, int g, int b) {
    style.modR = Channel(r);
    style.modG = Channel(g);
    style.modB = Channel(b);
}

void SetBlendOpacity(int opacity) { style.opacity = opacity; }

void SetColourKeyEnabled(bool on) { style.colourKey = on; }

// The corners may come in either order, and each edge is clamped to the canvas. On a 640-wide
// canvas, x from 700 to -20 becomes 0 to 640, while 700 to 800 becomes 640 to 640, an empty range.
// The rectangle is kept in the back buffer's canvas rather than in the style, and is set even
// while drawing is skipped.
void SetClipRect(int x1, int y1, int x2, int y2) {
    Canvas& canvas = BackBuffer();
    canvas.clipX1 = std::clamp(std::min(x1, x2), 0, canvas.width);
    canvas.clipX2 = std::clamp(std::max(x1, x2), 0, canvas.width);
    canvas.clipY1 = std::clamp(std::min(y1, y2), 0, canvas.height);
    canvas.clipY2 = std::clamp(std::max(y1, y2), 0, canvas.height);
}

void DrawRect(int x1, int y1, int x2, int y2, int r, int g, int b, bool filled) {
    if (drawingSkipped) return;
    if (filled) FillRect(BackBuffer(), x1, y1, x2, y2, Channel(r), Channel(g), Channel(b), style);
    else OutlineRect(BackBuffer(), x1, y1, x2, y2, Channel(r), Channel(g), Channel(b), style);
}

void DrawImage(ImageHandle image, int x, int y) {
    if (drawingSkipped) return;
    BlitImage(BackBuffer(), image, x, y, style);
}

void DrawImagePart(ImageHandle image, int sx, int sy, int sw, int sh, float x1, float y1, float x2, float y2) {
    if (drawingSkipped) return;
    BlitStretched(BackBuffer(), image, sx, sy, sw, sh, x1, y1, x2, y2, style);
}

void DrawImageTurned(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale, float radians) {
    if (drawingSkipped) return;
    BlitRotated(BackBuffer(), image, pivotX, pivotY, x, y, scale, radians, style);
}
