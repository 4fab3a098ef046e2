// title.cpp -- the title picture ("title/title.jpg"), its menu sheet ("title/menu.png") and the
// prompt's hint sheet ("title/titlehints.png" and ".txt").
//
// The picture tells the game at a glance: the ship's beam cutting through a
// star, more stars and their shots coming, under the chrome name. The middle
// is left for the dark menu panel and the bottom for the blinking prompt.
#include <cmath>
#include <string>

#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "noise.h"
#include "space.h"
#include "sprites.h"

namespace {

constexpr float kPi = 3.14159265f;

// A burst: a white flash and fragments flying out from (cx, cy).
void PaintBurst(Canvas& canvas, float cx, float cy, float scale, uint32_t seed) {
    PaintGlow(canvas, cx, cy, 34 * scale, Rgb(255, 200, 120), 0.9f);
    PaintGlow(canvas, cx, cy, 12 * scale, Rgb(255, 255, 255), 1.0f);
    Rng rng = MakeRng(seed);
    for (int k = 0; k < 8; ++k) {
        float a = k * 45.0f + NextRange(rng, -10, 10);
        float d = NextRange(rng, 26, 44) * scale;
        float x = cx + d * std::cos(a * kPi / 180), y = cy + d * std::sin(a * kPi / 180);
        PaintFragment(canvas, Frame{x, y, scale * 0.9f, a + 90}, 0);
    }
    for (int k = 0; k < 7; ++k) {
        float a = NextRange(rng, 0, 360), d = NextRange(rng, 18, 60) * scale;
        PaintFragment(canvas, Frame{cx + d * std::cos(a * kPi / 180), cy + d * std::sin(a * kPi / 180),
                                    scale * NextRange(rng, 0.6f, 0.9f), NextRange(rng, 0, 360)}, 1);
    }
}

}  // namespace

void MakeTitleScreen(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas canvas = MakeCanvas(640, 480, Colour{0, 0, 0, 1});
    PaintVerticalGradient(canvas, Rgb(4, 6, 22), Rgb(10, 16, 44), Rgb(4, 6, 16), 0.45f);
    PaintNebula(canvas, {Rgb(10, 40, 90), Rgb(40, 150, 210), 190, 0.45f, 0.44f, 1.5f}, 701);
    PaintNebula(canvas, {Rgb(40, 20, 100), Rgb(130, 90, 230), 150, 0.32f, 0.52f, 1.0f}, 702);
    PaintStars(canvas, 703, 1100, 0.8f);
    PlanetStyle planet{Rgb(80, 70, 150), Rgb(20, 16, 50), Rgb(150, 130, 255), 9, 0.6f, -0.8f};
    PaintPlanet(canvas, 70, 560, 210, planet, 704);

    // The ship, banking a little up, its beam through a star that bursts.
    const float tilt = -9.0f, scale = 2.0f;
    float shipX = 150, shipY = 262;
    float c = std::cos(tilt * kPi / 180), s = std::sin(tilt * kPi / 180);
    float noseX = shipX + (31 * c - (-3) * s) * scale, noseY = shipY + (31 * s + (-3) * c) * scale;
    const float beamLength = 165;
    float endX = noseX + c * beamLength * scale, endY = noseY + s * beamLength * scale;
    PaintGlow(canvas, (noseX + endX) / 2, (noseY + endY) / 2, 120, Rgb(40, 140, 255), 0.12f);
    PaintStar(canvas, Frame{560, 352, 1.3f, -12});
    for (int k = 0; k < 5; ++k) {
        // A fan of shots from the lower star, flying left.
        float a = (160 + k * 10) * kPi / 180, d = 60.0f + 22 * k;
        PaintShot(canvas, Frame{560 + d * std::cos(a), 352 + d * std::sin(a), 1, k * 40.0f}, k % 2);
    }
    PaintShot(canvas, Frame{345, 312, 1, 10}, 2);
    PaintShot(canvas, Frame{330, 190, 1, 0}, 0);
    PaintHealItem(canvas, Frame{262, 342, 0.9f, 0});
    PaintBeam(canvas, Frame{noseX + c * 6, noseY + s * 6, scale, tilt}, beamLength);
    PaintBurst(canvas, endX, endY, 1.4f, 705);
    PaintStar(canvas, Frame{endX, endY, 1.2f, 40});
    PaintGlow(canvas, endX, endY, 20, Rgb(255, 255, 230), 0.5f);
    PaintShip(canvas, Frame{shipX, shipY, scale, tilt}, 0);
    PaintGlow(canvas, shipX - 56 * c, shipY - 56 * s - 6, 16, Rgb(255, 150, 60), 0.5f);

    PaintLogo(canvas, *shop.fonts, Lookup(shop, captions, "game.title"), 320, 62, 86);
    LabelStyle subtitle = HeadingStyle(17);
    subtitle.font.tracking = 3;
    subtitle.shadowX = 2;
    subtitle.shadowY = 2;
    DrawLabel(canvas, *shop.fonts, subtitle, Lookup(shop, captions, "game.subtitle"), 320, 115, Align::Centre);
    PaintVignette(canvas, 0.35f);
    SaveOpaque(shop, "title/title.jpg", canvas);

    Canvas sheet = MakeCanvas(480, 505, Colour{0, 0, 0, 0});
    // The prompt's words, set by the game with the Shot key between them, and
    // the two marks either side, which make way for a long key name.
    LabelStyle prompt = MenuStyle(26);
    prompt.outlineWidth = 2.5f;
    prompt.font.tracking = 2;
    HintSheet hints;
    HintPlan line;
    line.name = "title.prompt";
    line.type = AddHintType(shop, hints, HintLook{prompt, 40, 20});
    line.caption = Lookup(shop, captions, "title.prompt");
    line.x = 240;
    line.y = 20;
    line.maxWidth = 540;
    AddHint(shop, hints, line);
    SaveHintSheet(shop, hints, "title/titlehints");
    for (int side = 0; side < 2; ++side) {
        Canvas mark = MakeCanvas(24, 40, Colour{0, 0, 0, 0});
        PaintCursor(mark, Frame{12, 20, 1, side ? 180.0f : 0.0f}, 18);
        PlaceCell(shop, sheet, mark, 24 * side, 0, side ? "promptRight" : "promptLeft");
    }
    // Six items 37 pixels apart, so the panel still fits under the game's name.
    Canvas items = MakeCanvas(220, 222, Colour{0, 0, 0, 0});
    for (int k = 0; k < 6; ++k)
        DrawLabelFit(items, *shop.fonts, MenuStyle(24), Lookup(shop, captions, "menu." + std::to_string(k)), 2,
                     18.5f + 37 * k, Align::Left, 216);
    PlaceCell(shop, sheet, items, 0, 80, "items");
    Canvas cursor = MakeCanvas(22, 25, Colour{0, 0, 0, 0});
    PaintCursor(cursor, Frame{10.5f, 12.5f, 1, 0}, 17);
    PlaceCell(shop, sheet, cursor, 0, 480, "cursor");
    SaveKeyed(shop, "title/menu.png", sheet, SpriteOutline());
}
