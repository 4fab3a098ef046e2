// icons.cpp -- the desktop icon: the ship's beam sweeping into a spinning star on a rounded night-sky tile.
//
// Each size is drawn for itself, in 256ths of its side: from 48 pixels up the
// game's own ship and star painters with the beam's sweep and far stars, from
// 128 up also spin arcs and a volley of shots; at 32 and 16 bold silhouettes,
// larger and with a thicker beam, which stay readable where the sprites would
// blur into a smudge. Unlike the game's sheets the icons keep real alpha, so
// the tile's rounded corners are clear on any panel.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "families.h"
#include "image_files.h"
#include "space.h"
#include "sprites.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

struct Point {
    float x = 0, y = 0;
};

// What one size shows and where, in 256ths of the side.
struct IconStyle {
    float margin = 0;      // pixels left clear around the tile
    float rim = 0;         // width of the tile's light rim, pixels
    float rimAlpha = 0;    // its strength at the top left
    float beamPixels = 0;  // thickness of the silhouette beam
    bool sprites = false;  // the game's ship, star and beam painters, else silhouettes
    bool sweep = false;    // the fan and echoes the beam leaves as it sweeps up
    bool spin = false;     // arcs around the star
    int farStars = 0;      // background stars from the fixed list
    bool shots = false;    // the star's volley coming at the ship
    Point ship;            // the ship's centre
    float shipScale = 1;
    float starScale = 1;
    float reach = 0;       // from the beam's mouth to the star's centre
};

constexpr float kShipAngle = -40;  // banked up toward the star
constexpr float kStarAngle = 14;
constexpr float kMouthAlong = 22;  // where the beam leaves the hull, under the nose

IconStyle StyleFor(int size) {
    if (size <= 16)
        return {.margin = 0.5f, .rim = 1, .rimAlpha = 0.5f, .beamPixels = 2.4f, .ship = {68, 186},
                .shipScale = 2.0f, .starScale = 2.0f, .reach = 116};
    if (size <= 32)
        return {.margin = 1, .rim = 1, .rimAlpha = 0.65f, .beamPixels = 3.2f, .sweep = true, .ship = {68, 186},
                .shipScale = 1.9f, .starScale = 1.95f, .reach = 118};
    if (size <= 48)
        return {.margin = 2, .rim = 1.5f, .rimAlpha = 0.8f, .sprites = true, .sweep = true, .farStars = 3,
                .ship = {74, 182}, .shipScale = 1.8f, .starScale = 1.5f, .reach = 110};
    if (size <= 64)
        return {.margin = 2.5f, .rim = 1.5f, .rimAlpha = 0.9f, .sprites = true, .sweep = true, .farStars = 5,
                .ship = {74, 182}, .shipScale = 1.6f, .starScale = 1.4f, .reach = 116};
    return {.margin = size / 32.0f, .rim = size / 64.0f, .rimAlpha = 0.9f, .sprites = true, .sweep = true,
            .spin = true, .farStars = 9, .shots = true, .ship = {74, 182}, .shipScale = 1.5f, .starScale = 1.3f,
            .reach = 118};
}

Point Along(Point from, float angle, float distance) {
    float a = angle * kPi / 180;
    return {from.x + std::cos(a) * distance, from.y + std::sin(a) * distance};
}

// Where the beam leaves the ship: on the hull's stripe, three units above its axis.
Point BeamMouth(const IconStyle& style) {
    float a = kShipAngle * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {style.ship.x + (kMouthAlong * c + 3 * s) * style.shipScale,
            style.ship.y + (kMouthAlong * s - 3 * c) * style.shipScale};
}

Point StarCentre(const IconStyle& style) { return Along(BeamMouth(style), kShipAngle, style.reach); }

float TileDistance(float x, float y, float half) { return SdBox(x, y, 128, 128, half, half, half * 0.36f); }

// Night sky: violet at the top left into deep blue, a glow round the star and
// the ship, far stars, and a rim lit from the top left.
void PaintTile(Canvas& canvas, const IconStyle& style, float unit) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float t = Clamp01(((x + 0.5f) + (y + 0.5f)) / (2.0f * canvas.width));
            canvas.At(x, y) = Mix(Rgb(56, 38, 124), Rgb(6, 10, 34), SmoothStep(0.05f, 0.95f, t));
        }
    Point star = StarCentre(style);
    PaintGlow(canvas, star.x * unit, star.y * unit, 62 * unit, Rgb(110, 80, 240), 0.5f);
    PaintGlow(canvas, style.ship.x * unit, style.ship.y * unit, 44 * unit, Rgb(30, 120, 220), 0.25f);

    // A fixed handful, placed where neither sprite nor beam covers them.
    static const float kFar[][3] = {{46, 58, 1.0f},  {104, 44, 0.7f}, {214, 200, 0.9f}, {150, 214, 0.6f},
                                    {34, 116, 0.5f}, {128, 92, 0.45f}, {230, 140, 0.5f}, {190, 236, 0.4f},
                                    {70, 34, 0.45f}};
    for (int k = 0; k < style.farStars && k < 9; ++k) {
        float b = kFar[k][2];
        PaintGlow(canvas, kFar[k][0] * unit, kFar[k][1] * unit, std::max(0.6f, 1.7f * unit * b), Rgb(220, 230, 255), b);
    }

    float half = 128 - style.margin / unit;
    float rim = style.rim / unit;
    FillShape(canvas, Frame{0, 0, unit, 0}, 0, 0, 256, 256,
              [&](float x, float y) { return -(TileDistance(x, y, half) + rim); },
              [&](float x, float y, float) {
                  float t = SmoothStep(0.2f, 0.8f, (x + y) / 512.0f);
                  return Mix(Rgb(176, 164, 255, style.rimAlpha), Rgb(70, 80, 170, style.rimAlpha * 0.4f), t);
              });
}

// Cuts the tile out: alpha becomes the rounded square's coverage.
void CutTile(Canvas& canvas, const IconStyle& style, float unit) {
    float half = 128 - style.margin / unit;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float d = TileDistance((x + 0.5f) / unit, (y + 0.5f) / unit, half) * unit;
            Colour& c = canvas.At(x, y);
            c.a *= Clamp01(0.5f - d);
            if (c.a <= 0) c = Colour{0, 0, 0, 0};
        }
}

// The beam as it was a moment ago, lower down: a fan of light and two fading echoes.
void PaintSweep(Canvas& canvas, const IconStyle& style, float unit) {
    Point mouth = BeamMouth(style);
    const float span = 26, reach = style.reach + 12;
    Frame frame{mouth.x * unit, mouth.y * unit, unit, kShipAngle};
    auto fan = [&](float x, float y) {
        float r = std::hypot(x, y);
        float across = std::atan2(y, x) * r;  // arc length off the beam
        return std::max({-across, across - span * kPi / 180 * r, r - reach, 8 - r});
    };
    FillShape(canvas, frame, 0, -4, reach + 2, reach, fan, [&](float x, float y, float) {
        float t = Clamp01(std::atan2(y, x) * 180 / kPi / span);
        float r = std::hypot(x, y) / reach;
        float fade = std::pow(1 - t, 1.6f) * SmoothStep(0.05f, 0.35f, r) * (1 - SmoothStep(0.7f, 1.0f, r));
        return Rgb(70, 190, 255, 0.5f * fade);
    });
    if (!style.sprites) return;
    // The echoes thin out toward their far ends, so they read as motion, not as more beams.
    const float length = style.reach * 0.85f;
    for (int k = 1; k <= 2; ++k) {
        float angle = kShipAngle + 9.0f * k;
        Canvas echo = MakeCanvas(canvas.width, canvas.height, Colour{0, 0, 0, 0});
        PaintBeam(echo, Frame{mouth.x * unit, mouth.y * unit, style.shipScale * unit, angle}, length / style.shipScale);
        float c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
        for (int y = 0; y < echo.height; ++y)
            for (int x = 0; x < echo.width; ++x) {
                float along = ((x + 0.5f) / unit - mouth.x) * c + ((y + 0.5f) / unit - mouth.y) * s;
                echo.At(x, y).a *= (k == 1 ? 0.45f : 0.2f) * (1 - SmoothStep(0.25f, 1.0f, along / length));
            }
        Blit(canvas, echo, 0, 0);
    }
}

// Two swooshes chasing each other clockwise round the star, thick at the head,
// across the beam's line so neither crosses it.
void PaintSpin(Canvas& canvas, const IconStyle& style, float unit) {
    Point star = StarCentre(style);
    const float radius = 27.5f * style.starScale * 1.22f;
    const float width = std::max(1.6f, 6.0f * unit) / unit;
    const float start = kShipAngle + 180 + 60, span = 100;  // degrees, from the beam's side
    // 0 at an arc's tail, 1 at its head; both arcs at once (angles modulo 180).
    auto along = [&](float x, float y) {
        float a = std::fmod(std::atan2(y, x) * 180 / kPi - start + 720, 180.0f);
        return a / span;
    };
    auto arcs = [&](float x, float y) {
        float t = along(x, y);
        float outside = std::max(t - 1, -t) * span * kPi / 180 * radius;
        float ring = std::fabs(std::hypot(x, y) - radius) - width * 0.5f * (0.2f + 0.8f * Clamp01(t));
        return std::max(ring, outside);
    };
    float r = radius + width;
    FillShape(canvas, Frame{star.x * unit, star.y * unit, unit, 0}, -r, -r, r, r, arcs,
              [&](float x, float y, float) { return Rgb(255, 222, 120, std::sqrt(Clamp01(along(x, y)))); });
}

// ---------------------------------------------------------------- small sizes

// The ship as a bold arrowhead, nose to +x like the sprite.
void PaintShipSilhouette(Canvas& canvas, const Frame& frame, bool stripe) {
    static const std::vector<float> points = {31, -3, -19, -23, -11, -3, -19, 15};
    auto shape = [](float x, float y) { return SdPolygon(x, y, points) - 0.5f; };
    float grow = 1.0f / frame.scale;
    FillShapeColour(canvas, frame, -24, -28, 36, 20, [&](float x, float y) { return shape(x, y) - grow; },
                    SpriteOutline());
    FillShape(canvas, frame, -24, -28, 36, 20, shape, [stripe](float, float y, float) {
        if (stripe && std::fabs(y + 3) < 2.6f) return Rgb(60, 215, 255);
        return Mix(Rgb(250, 252, 255), Rgb(150, 166, 220), Clamp01((y + 20) / 36));
    });
}

// The star as a gold five-pointer with lit and shaded facets.
void PaintStarSilhouette(Canvas& canvas, const Frame& frame, bool core) {
    const std::vector<float> points = StarPoints(0, 0, 5, 27, 12.5f, -90);
    auto shape = [&points](float x, float y) { return SdPolygon(x, y, points); };
    float grow = 1.0f / frame.scale;
    FillShapeColour(canvas, frame, -32, -32, 32, 32, [&](float x, float y) { return shape(x, y) - grow; },
                    Rgb(70, 20, 4));
    FillShape(canvas, frame, -30, -30, 30, 30, shape, [](float x, float y, float) {
        float rel = std::fmod(std::atan2(y, x) * 180 / kPi + 90 + 720, 72.0f);
        Colour c = Mix(Rgb(255, 240, 150), Rgb(250, 170, 30), Clamp01(std::hypot(x, y) / 27));
        return rel < 36 ? c : Shade(c, 0.82f);
    });
    if (core)
        FillShapeColour(canvas, frame, -8, -8, 8, 8, [](float x, float y) { return SdCircle(x, y, 0, 0, 5.5f); },
                        Rgb(255, 255, 240));
}

// A plain capsule of beam, white in the middle and cyan at the edges.
void PaintBeamStroke(Canvas& canvas, const IconStyle& style, float unit) {
    Point mouth = BeamMouth(style);
    Frame frame{mouth.x * unit, mouth.y * unit, unit, kShipAngle};
    float half = style.beamPixels * 0.5f / unit, length = style.reach;
    FillShape(canvas, frame, -half, -half, length + half, half,
              [&](float x, float y) { return SdSegment(x, y, 0, 0, length, 0, half); },
              [&](float, float y, float) {
                  return Mix(Rgb(255, 255, 255), Rgb(60, 190, 255), Clamp01(std::fabs(y) / half));
              });
}

// ---------------------------------------------------------------- one size

Canvas PaintIcon(int size) {
    const IconStyle style = StyleFor(size);
    const float unit = size / 256.0f;
    Canvas canvas = MakeCanvas(size, size, Colour{0, 0, 0, 1});
    PaintTile(canvas, style, unit);
    Point star = StarCentre(style), mouth = BeamMouth(style);
    Frame shipFrame{style.ship.x * unit, style.ship.y * unit, style.shipScale * unit, kShipAngle};
    Frame starFrame{star.x * unit, star.y * unit, style.starScale * unit, kStarAngle};

    if (style.sweep) PaintSweep(canvas, style, unit);
    if (style.spin) PaintSpin(canvas, style, unit);
    if (style.shots) {
        PaintGlow(canvas, 206 * unit, 166 * unit, 9 * unit, Rgb(255, 80, 60), 0.5f);
        PaintGlow(canvas, 174 * unit, 206 * unit, 11 * unit, Rgb(255, 80, 180), 0.5f);
        PaintShot(canvas, Frame{206 * unit, 166 * unit, 0.85f * unit, 0}, 0);
        PaintShot(canvas, Frame{174 * unit, 206 * unit, 0.8f * unit, 30}, 1);
    }
    if (style.sprites) {
        PaintBeam(canvas, Frame{mouth.x * unit, mouth.y * unit, style.shipScale * unit, kShipAngle},
                  style.reach / style.shipScale);
        PaintStar(canvas, starFrame);
    } else {
        PaintBeamStroke(canvas, style, unit);
        PaintStarSilhouette(canvas, starFrame, size >= 32);
    }
    // The strike: white-hot where the beam meets the star.
    Point strike = Along(star, kShipAngle + 180, 18 * style.starScale);
    if (size > 16)
        PaintGlow(canvas, strike.x * unit, strike.y * unit, std::max(1.2f, 12 * unit), Rgb(255, 255, 235),
                  size >= 128 ? 0.9f : 0.7f);
    if (style.sprites)
        PaintShip(canvas, shipFrame, 0);
    else
        PaintShipSilhouette(canvas, shipFrame, size >= 32);
    CutTile(canvas, style, unit);
    return canvas;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255)); }

// 8-bit RGBA PNG with fixed settings and no time stamp; fully clear pixels are stored as black.
bool WriteIconPng(const std::string& path, const Canvas& canvas) {
    std::vector<uint8_t> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        uint8_t a = ToByte(c.a);
        if (a == 0) continue;
        rgba[i * 4 + 0] = ToByte(c.r);
        rgba[i * 4 + 1] = ToByte(c.g);
        rgba[i * 4 + 2] = ToByte(c.b);
        rgba[i * 4 + 3] = a;
    }
    return WriteRgbaPng(path, canvas.width, canvas.height, rgba);
}

}  // namespace

void MakeDesktopIcons(Workshop& shop) {
    for (int size : kIconSizes) {
        std::string dims = std::to_string(size) + "x" + std::to_string(size);
        std::string path = "hicolor/" + dims + "/apps/org.zorvatto.Zorvatto.png";
        std::string full = shop.outDir + "/" + path;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
        if (!WriteIconPng(full, PaintIcon(size))) shop.errors.push_back(path + ": cannot write");
        shop.written.push_back(path);
    }
}

// The browser page's icons, named for its manifest: the sizes an installable page needs.
void MakeWebIcons(Workshop& shop) {
    for (int size : {192, 512}) {
        std::string path = "zorvatto-" + std::to_string(size) + ".png";
        if (!WriteIconPng(shop.outDir + "/" + path, PaintIcon(size))) shop.errors.push_back(path + ": cannot write");
        shop.written.push_back(path);
    }
}
