// bands.cpp -- the three band pictures (interlude sea, twists, the Warden's lair) and the still opening picture.
//
// A band is 1024 × 128 and seen through a 170-pixel window stretched 3.75
// times: the sea slides 4 pixels a frame, the twist and boss bands 20, so the
// bands too are made of long soft shapes (strip_painters.h).
#include <cmath>

#include "families.h"
#include "noise.h"
#include "space.h"
#include "strip_painters.h"

namespace {

constexpr int kBandLength = 1024;

Canvas BlankBand() { return MakeCanvas(kBandLength, 128, Colour{0, 0, 0, 1}); }

// SECTOR I, STARLESS SEA: no stars at all; a black sea under a black sky, long
// swells catching a cold teal light from somewhere far off.
Canvas StarlessSea() {
    Canvas b = BlankBand();
    PaintSky(b, Rgb(0, 4, 6), Rgb(0, 18, 18), Rgb(0, 7, 9), 0.48f);
    PaintLane(b, 61, 1.5f, 2.2f, Rgb(60, 150, 150), 0.35f, 0.5f, 400, 901);
    PaintLane(b, 61, 1.5f, 10, Rgb(10, 50, 60), 0.3f, 0.6f, 400, 901);
    for (int k = 0; k < 9; ++k) {
        const float y = 68 + k * k * 0.72f;
        PaintLane(b, y, 0.6f + k * 0.25f, 0.7f + k * 0.12f, Rgb(40, 120, 130), 0.16f - k * 0.01f, 0.0f, 200, 910 + k);
    }
    const Colour glints[] = {Rgb(120, 220, 210), Rgb(80, 170, 190)};
    PaintStreakField(b, {30, 64, 124, 40, 180, 0.5f, 1.0f, 0.08f, 0.22f}, glints, 2, 920);
    PaintHaze(b, Rgb(4, 20, 28), Rgb(16, 50, 60), 300, 10, 0.55f, 0.2f, 921);
    return b;
}

// The twists: a carnival of neon lanes in every colour on a dark ground, the
// colours changing along the band so that a long twist never looks the same.
Canvas BonusLights() {
    Canvas b = BlankBand();
    PaintSky(b, Rgb(18, 16, 18), Rgb(32, 30, 32), Rgb(18, 16, 18), 0.5f);
    const Colour neon[] = {Rgb(255, 60, 170), Rgb(255, 200, 40), Rgb(40, 220, 255), Rgb(120, 255, 90),
                           Rgb(255, 120, 40), Rgb(170, 90, 255)};
    for (int k = 0; k < 6; ++k) {
        const float y = 14 + k * 20.0f;
        PaintLane(b, y, 3, 1.3f, neon[k], 0.42f, 0.05f, 480, 1001 + k);
        PaintLane(b, y, 3, 5, neon[k], 0.12f, 0.05f, 480, 1001 + k);
    }
    // Big soft washes of colour that take turns along the band.
    for (int k = 0; k < 4; ++k) {
        const Colour wash = neon[(k * 5) % 6];
        for (int x = 0; x < kBandLength; ++x) {
            const float phase = std::cos((x / static_cast<float>(kBandLength) - k / 4.0f) * 2 * 3.14159265f);
            const float amount = 0.06f * SmoothStep(0.3f, 1.0f, phase);
            for (int y = 0; y < 128; ++y) AddLight(b, x, y, wash, amount * Bell(y + 0.5f - 64, 50));
        }
    }
    const Colour confetti[] = {neon[0], neon[1], neon[2], neon[3], neon[5]};
    PaintStreakField(b, {24, 6, 122, 160, 420, 0.6f, 1.2f, 0.15f, 0.3f}, confetti, 5, 1010);
    return b;
}

// THE WARDEN: a cold green storm, heavy cloud over a white-green rift of
// power. Nothing in it is red, so the Warden's red shots cannot hide.
Canvas WardensLair() {
    Canvas b = BlankBand();
    PaintSky(b, Rgb(6, 10, 0), Rgb(22, 32, 4), Rgb(6, 12, 2), 0.62f);
    PaintHaze(b, Rgb(30, 40, 8), Rgb(90, 110, 32), 420, 22, 0.38f, 0.3f, 1101);
    PaintHaze(b, Rgb(12, 24, 8), Rgb(44, 70, 24), 340, 8, 0.55f, 0.2f, 1102);
    PaintLane(b, 82, 6, 1.5f, Rgb(210, 255, 220), 0.55f, 0.35f, 500, 1103);
    PaintLane(b, 82, 6, 5, Rgb(90, 220, 150), 0.22f, 0.35f, 500, 1103);
    PaintLane(b, 82, 6, 14, Rgb(40, 140, 80), 0.18f, 0.5f, 500, 1103);
    const Colour bolts[] = {Rgb(160, 255, 200), Rgb(90, 200, 170)};
    PaintStreakField(b, {20, 10, 120, 200, 420, 0.5f, 1.0f, 0.1f, 0.22f}, bolts, 2, 1104);
    return b;
}

}  // namespace

void MakeBandBackgrounds(Workshop& shop) {
    SaveOpaque(shop, "game/backi.png", StarlessSea());
    SaveOpaque(shop, "game/back0.png", BonusLights());
    SaveOpaque(shop, "game/back1.png", WardensLair());
}

void MakeStillBackground(Workshop& shop) {
    // The opening stage, the interludes and the staff roll: quiet deep space over a blue world.
    Canvas canvas = MakeCanvas(640, 480, Colour{0, 0, 0, 1});
    PaintVerticalGradient(canvas, Rgb(4, 6, 18), Rgb(8, 12, 32), Rgb(12, 10, 34), 0.5f);
    PaintNebula(canvas, {Rgb(10, 24, 70), Rgb(50, 110, 190), 180, 0.32f, 0.46f, 1.4f}, 61);
    PaintNebula(canvas, {Rgb(40, 20, 80), Rgb(110, 70, 170), 140, 0.18f, 0.55f, 1.0f}, 62);
    PaintStars(canvas, 63, 900, 0.75f);
    PaintGlow(canvas, 150, 110, 90, Rgb(90, 130, 255), 0.08f);
    PlanetStyle planet{Rgb(60, 96, 150), Rgb(16, 26, 54), Rgb(110, 190, 255), 7, -0.7f, -0.55f};
    PaintPlanet(canvas, 560, 470, 190, planet, 64);
    PlanetStyle moon{Rgb(150, 140, 130), Rgb(40, 36, 40), Rgb(200, 200, 220), 3, -0.7f, -0.55f};
    PaintPlanet(canvas, 120, 380, 18, moon, 65);
    PaintVignette(canvas, 0.4f);
    SaveOpaque(shop, "game/backs.png", canvas);
}
