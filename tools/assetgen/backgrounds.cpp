// backgrounds.cpp -- the eight sector pictures the game scrolls row by row.
//
// Each picture is one strip 4096 pixels long cut into eight rows of 512: the
// game runs along a row and on into the next, so the strip is painted whole
// and wraps from its end to its start. Seen at 7.5 times and 120 screen
// pixels a frame, it is built only from long, soft horizontal things (see
// strip_painters.h), each sector in its own colours and mood, and stays dark
// enough for every shot to stand out.
#include <string>

#include "families.h"
#include "noise.h"
#include "strip_painters.h"

namespace {

constexpr int kStripLength = 4096;

Canvas BlankStrip() { return MakeCanvas(kStripLength, 64, Colour{0, 0, 0, 1}); }

// SECTOR A, BLUE ORBIT: high over a night-side planet, its bright limb of
// air low in the view, thin cirrus and pale speed streaks above.
Canvas BlueOrbit() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(2, 6, 30), Rgb(8, 24, 78), Rgb(18, 50, 120), 0.7f);
    PaintHaze(s, Rgb(10, 30, 80), Rgb(40, 90, 170), 380, 5, 0.5f, 0.35f, 101);
    const Colour streaks[] = {Rgb(140, 200, 255), Rgb(90, 150, 240)};
    PaintStreakField(s, {55, 4, 40, 160, 520, 0.5f, 1.1f, 0.12f, 0.3f}, streaks, 2, 102);
    PaintGround(s, 48, 6, 900, Rgb(3, 8, 22), Rgb(90, 190, 255), 0.55f, 103);
    // City lights and cloud on the dark side, far below.
    PaintHaze(s, Rgb(10, 20, 40), Rgb(30, 60, 110), 260, 3, 0.55f, 0.25f, 104);
    PaintLane(s, 47, 6, 3.5f, Rgb(40, 110, 220), 0.25f, 0.4f, 700, 103);
    return s;
}

// SECTOR B, EMBER FIELD: a smouldering plain under smoke, sparks blown past in long trails.
Canvas EmberField() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(20, 2, 10), Rgb(54, 4, 18), Rgb(78, 8, 14), 0.6f);
    PaintHaze(s, Rgb(40, 8, 6), Rgb(110, 30, 12), 420, 6, 0.5f, 0.3f, 201);
    const Colour sparks[] = {Rgb(255, 120, 40), Rgb(255, 170, 70), Rgb(230, 70, 30)};
    PaintStreakField(s, {70, 10, 50, 120, 380, 0.45f, 0.9f, 0.15f, 0.4f}, sparks, 3, 202);
    PaintGround(s, 53, 4, 600, Rgb(18, 3, 3), Rgb(255, 90, 30), 0.5f, 203);
    PaintLane(s, 58, 3, 3, Rgb(200, 50, 10), 0.3f, 0.2f, 420, 204);
    return s;
}

// SECTOR C, JADE STREAM: a wide river of green light meandering through the dark, bright filaments in it.
Canvas JadeStream() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(0, 16, 14), Rgb(0, 44, 36), Rgb(0, 20, 18), 0.5f);
    PaintLane(s, 32, 12, 9, Rgb(10, 120, 80), 0.3f, 0.5f, 800, 301);
    PaintLane(s, 32, 12, 3, Rgb(40, 200, 140), 0.3f, 0.3f, 800, 301);
    const Colour threads[] = {Rgb(120, 255, 190), Rgb(60, 220, 170), Rgb(160, 255, 220)};
    PaintStreakField(s, {60, 14, 50, 200, 600, 0.45f, 0.9f, 0.1f, 0.25f}, threads, 3, 302);
    PaintHaze(s, Rgb(0, 30, 24), Rgb(10, 80, 60), 500, 7, 0.55f, 0.25f, 303);
    return s;
}

// SECTOR D, VIOLET DEEP: great banks of violet cloud, magenta lanes of gas between them.
Canvas VioletDeep() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(12, 2, 34), Rgb(36, 8, 80), Rgb(16, 2, 44), 0.5f);
    PaintHaze(s, Rgb(40, 10, 90), Rgb(110, 50, 200), 520, 9, 0.45f, 0.45f, 401);
    PaintLane(s, 20, 8, 2.5f, Rgb(200, 60, 220), 0.25f, 0.2f, 600, 402);
    PaintLane(s, 44, 8, 2.5f, Rgb(150, 70, 255), 0.22f, 0.2f, 600, 403);
    const Colour streaks[] = {Rgb(220, 150, 255), Rgb(255, 120, 220)};
    PaintStreakField(s, {40, 6, 58, 200, 600, 0.5f, 1.0f, 0.1f, 0.22f}, streaks, 2, 404);
    return s;
}

// SECTOR E, GOLD DUNES: ranges of dunes at dusk, their crests caught by a low sun.
Canvas GoldDunes() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(24, 20, 8), Rgb(96, 78, 16), Rgb(156, 130, 28), 0.75f);
    PaintLane(s, 30, 4, 6, Rgb(255, 180, 80), 0.12f, 0.3f, 900, 501);
    PaintGround(s, 34, 9, 700, Rgb(84, 68, 10), Rgb(255, 230, 110), 0.45f, 502);
    PaintGround(s, 45, 9, 520, Rgb(58, 46, 6), Rgb(255, 215, 90), 0.35f, 503);
    PaintGround(s, 56, 6, 400, Rgb(30, 22, 2), Rgb(240, 180, 60), 0.25f, 504);
    const Colour dust[] = {Rgb(255, 210, 140)};
    PaintStreakField(s, {30, 6, 30, 160, 420, 0.5f, 1.0f, 0.08f, 0.2f}, dust, 1, 505);
    return s;
}

// SECTOR F, ICE VEIL: thin sheets of frozen light hanging one over another, cold and pale.
Canvas IceVeil() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(14, 34, 50), Rgb(34, 68, 92), Rgb(14, 36, 56), 0.45f);
    for (int k = 0; k < 5; ++k)
        PaintLane(s, 8.0f + k * 11.5f, 4, 1.2f, Rgb(170, 230, 255), 0.2f, 0.1f, 500, 601 + k);
    PaintHaze(s, Rgb(30, 60, 80), Rgb(120, 180, 210), 450, 4, 0.55f, 0.25f, 606);
    const Colour shards[] = {Rgb(230, 250, 255), Rgb(170, 220, 255)};
    PaintStreakField(s, {45, 4, 60, 260, 800, 0.4f, 0.8f, 0.12f, 0.28f}, shards, 2, 607);
    return s;
}

// SECTOR G, RUST STORM: layer on layer of blown dust, thick and brown, lit orange from below.
Canvas RustStorm() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(30, 12, 4), Rgb(64, 30, 8), Rgb(44, 18, 4), 0.55f);
    PaintHaze(s, Rgb(70, 40, 12), Rgb(150, 90, 30), 640, 5, 0.4f, 0.35f, 701);
    PaintHaze(s, Rgb(40, 16, 6), Rgb(120, 56, 20), 300, 3, 0.55f, 0.25f, 702);
    const Colour dust[] = {Rgb(255, 150, 80), Rgb(220, 120, 60)};
    PaintStreakField(s, {90, 4, 60, 140, 460, 0.6f, 1.4f, 0.08f, 0.2f}, dust, 2, 703);
    return s;
}

// SECTOR H, NIGHT CITY: over an endless city at night, the light trails of its skyways and its glow below.
Canvas NightCity() {
    Canvas s = BlankStrip();
    PaintSky(s, Rgb(10, 2, 18), Rgb(30, 6, 40), Rgb(66, 12, 58), 0.6f);
    PaintLane(s, 60, 3, 6, Rgb(255, 80, 160), 0.25f, 0.3f, 500, 801);
    // Skyways: lanes of light at fixed heights, their traffic thinning and thickening.
    const float ways[] = {26, 38, 50};
    for (int k = 0; k < 3; ++k) PaintLane(s, ways[k], 1, 0.9f, Rgb(255, 200, 120), 0.22f, 0.1f, 300, 802 + k);
    const Colour trails[] = {Rgb(255, 200, 110), Rgb(255, 70, 90), Rgb(120, 220, 255)};
    PaintStreakField(s, {80, 20, 56, 100, 300, 0.5f, 0.9f, 0.15f, 0.35f}, trails, 3, 806);
    PaintHaze(s, Rgb(30, 10, 50), Rgb(80, 30, 110), 420, 6, 0.5f, 0.3f, 807);
    return s;
}

}  // namespace

void MakeRowBackgrounds(Workshop& shop) {
    Canvas (*const sectors[8])() = {BlueOrbit, EmberField, JadeStream, VioletDeep,
                                    GoldDunes, IceVeil,    RustStorm,  NightCity};
    for (int k = 0; k < 8; ++k) {
        const Canvas strip = sectors[k]();
        // Row r of the picture holds strip pixels 512·r … 512·r + 511.
        Canvas picture = MakeCanvas(512, 512, Colour{0, 0, 0, 1});
        for (int r = 0; r < 8; ++r)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 512; ++x) picture.At(x, 64 * r + y) = strip.At(512 * r + x, y);
        SaveOpaque(shop, std::string("game/back") + static_cast<char>('a' + k) + ".png", picture);
    }
}
