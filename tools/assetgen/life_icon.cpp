// life_icon.cpp -- the spare-ship mark: the player's ship boiled down to a bold dart that still reads
// when five of them stand 22.4 pixels apart on the light top band.
#include "life_icon.h"

#include <algorithm>
#include <cmath>

#include "sprites.h"

namespace {

// Hull and wings in design pixels; the nose points to +x.
const std::vector<float>& IconHull() {
    static const std::vector<float> points = {8.0f, 0, 3.5f, -2.7f, -5, -3, -7, -1.8f,
                                              -7, 1.8f, -5, 3, 3.5f, 2.7f};
    return points;
}
const std::vector<float>& IconUpperWing() {
    static const std::vector<float> points = {2.5f, -2, -3.6f, -7.9f, -7.4f, -7.9f, -5.2f, -2};
    return points;
}
const std::vector<float>& IconLowerWing() {
    static const std::vector<float> points = {2.5f, 2, -3.6f, 7.9f, -7.4f, 7.9f, -5.2f, 2};
    return points;
}

float IconWings(float x, float y) {
    return std::min(SdPolygon(x, y, IconUpperWing()), SdPolygon(x, y, IconLowerWing())) - 0.3f;
}
float IconHullShape(float x, float y) { return SdPolygon(x, y, IconHull()) - 0.3f; }
float IconBody(float x, float y) { return std::min(IconWings(x, y), IconHullShape(x, y)); }

}  // namespace

void PaintLifeIcon(Canvas& canvas, const Frame& frame) {
    // The outline is the outermost edge: 1.5 pixels all round whatever the scale.
    const float rim = 1.5f / frame.scale;
    FillShapeColour(canvas, frame, -12, -12, 12, 12, [rim](float x, float y) { return IconBody(x, y) - rim; },
                    SpriteOutline());

    // The engine's flame, a hot spark just behind the tail.
    FillShape(canvas, frame, -11, -3, -7, 3, [](float x, float y) { return SdEllipse(x, y, -8.7f, 0, 1.2f, 1.4f); },
              [](float, float, float) { return Rgb(255, 196, 80); });

    // Wings: steel blue with a cyan leading edge, as on the ship.
    FillShape(canvas, frame, -10, -10, 6, 10, IconWings, [](float x, float y, float d) {
        float out = Clamp01((std::fabs(y) - 2) / 6.5f);
        Colour c = Mix(Rgb(128, 146, 204), Rgb(56, 70, 132), out);
        if (d > -1.1f && x > -4.5f - (std::fabs(y) - 2) * 0.35f) c = Rgb(110, 220, 255);
        return c;
    });

    // Hull: ice-white on top shading to steel below, the cyan stripe along its middle.
    FillShape(canvas, frame, -10, -5, 10, 5, IconHullShape, [](float x, float y, float) {
        Colour c = Mix(Rgb(246, 250, 255), Rgb(150, 164, 214), Clamp01((y + 3) / 6.5f));
        if (y > 1 && y < 2 && x < 5.5f && x > -6.5f) c = Rgb(40, 210, 255);
        return c;
    });

    // Canopy: dark glass with a glint.
    FillShape(canvas, frame, -2, -4, 7, 1, [](float x, float y) { return SdEllipse(x, y, 2.6f, -1.2f, 2.8f, 1.3f); },
              [](float x, float y, float) {
                  return x > 3.6f ? Rgb(220, 252, 255) : Mix(Rgb(110, 228, 255), Rgb(24, 84, 170), Clamp01(y + 1.6f));
              });
}
