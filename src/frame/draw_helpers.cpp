// draw_helpers.cpp -- boxes, keyed images and the common image drawings.
#include "frame/draw_helpers.h"

#include "platform/draw.h"

namespace {

// Sets the drawing state a helper needs (colour modulation, opacity, colour key) and then calls
// the platform's drawing. Nothing restores that state, so whatever draws next inherits it unless
// it sets its own. The turning helpers form a chain: DrawImageRotated calls DrawImagePivoted,
// which calls DrawTintedImagePivoted, where degrees become radians.
constexpr float kPi = 3.1415927f;

// 90 degrees gives 0.5 and then about 1.5708.
float Radians(float degrees) {
    float half = degrees / 180.0f;
    return half * kPi;
}

void Style(int r, int g, int b, int opacity, bool key) {
    SetColourModulation(r, g, b);
    SetBlendOpacity(opacity);
    SetColourKeyEnabled(key);
}

void FullBrightness(int opacity, bool key) { Style(255, 255, 255, opacity, key); }

}  // namespace

// Leaves the colour key setting as it was, unlike the image helpers.
void DrawColourBox(int x1, int y1, int x2, int y2, int r, int g, int b, int opacity, bool filled) {
    SetColourModulation(r, g, b);
    SetBlendOpacity(opacity);
    DrawRect(x1, y1, x2, y2, r, g, b, filled);
}

ImageHandle LoadKeyedImage(const char* path) {
    // Has to come before the load, and stays on for later loads too.
    SetImageColourKey(true);
    return LoadImage(path);
}

void DrawImageAt(ImageHandle image, float x, float y, int opacity) {
    FullBrightness(opacity, true);
    // The casts cut towards zero: 10.9 draws at 10, and -0.5 at 0.
    DrawImage(image, static_cast<int>(x), static_cast<int>(y));
}

void DrawTintedImageAt(ImageHandle image, float x, float y, int r, int g, int b, int opacity) {
    Style(r, g, b, opacity, true);
    DrawImage(image, static_cast<int>(x), static_cast<int>(y));
}

void DrawImageStretched(ImageHandle image, float x, float y, float width, float height, int opacity) {
    // The size is read from the image below, so a null handle has to leave first.
    if (!image) return;
    FullBrightness(opacity, true);
    float right = x + width;
    float bottom = y + height;
    DrawImagePart(image, 0, 0, image->width, image->height, x, y, right, bottom);
}

void DrawImageRotated(ImageHandle image, float cx, float cy, float scale, float angle, int opacity) {
    if (!image) return;
    // The pivot is the middle of the image, with fractions kept: a width of 33 gives 16.5.
    DrawImagePivoted(image, image->width / 2.0f, image->height / 2.0f, cx, cy, scale, angle, opacity);
}

void DrawImagePivoted(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale, float angle,
                      int opacity) {
    DrawTintedImagePivoted(image, pivotX, pivotY, x, y, scale, angle, 255, 255, 255, opacity);
}

void DrawTintedImagePivoted(ImageHandle image, float pivotX, float pivotY, float x, float y, float scale,
                            float angle, int r, int g, int b, int opacity) {
    Style(r, g, b, opacity, true);
    DrawImageTurned(image, pivotX, pivotY, x, y, scale, Radians(angle));
}

// Stretches the source part from 0 down to 480, whatever `sh` is; x 100 with width 8 covers 100 to
// 108. The colour key is off, so pixels in the key colour are drawn as well.
void DrawStrip(ImageHandle image, int sx, int sy, int sw, int sh, int x, int width, int opacity, int r, int g, int b) {
    Style(r, g, b, opacity, false);
    DrawImagePart(image, sx, sy, sw, sh, static_cast<float>(x), 0.0f, static_cast<float>(x + width), 480.0f);
}
