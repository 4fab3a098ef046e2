// options_screen_art.cpp -- the options screen: its backdrop ("options/back.jpg"), the sheet of
// captions, values, prompts and marks ("options/options.png") and the lettering for key names
// and numbers, one cell per printable character ("options/glyphs.png").
#include <cmath>
#include <string>
#include <vector>

#include "backdrop.h"
#include "families.h"
#include "lettering.h"
#include "sprites.h"

namespace {

// Where the list sits; the screen draws its rows inside this panel.
constexpr float kPanelTop = 124, kPanelBottom = 404, kPanelLeft = 56, kPanelRight = 584;

// Values are gold, so they read apart from the ice-white item names.
LabelStyle ValueStyle(float size) {
    LabelStyle s = MenuStyle(size);
    s.top = Rgb(255, 252, 225);
    s.bottom = Rgb(255, 196, 80);
    s.outlineWidth = 1.6f;
    return s;
}

LabelStyle HintStyle(float size) {
    LabelStyle s = BodyStyle(size);
    s.top = s.bottom = Rgb(190, 204, 232);
    s.outlineWidth = 1.5f;
    return s;
}

void PaintBackdrop(Workshop& shop) {
    const Colour accent = Rgb(255, 170, 80);
    Canvas back = MenuBackdrop(601, accent);
    PaintRule(back, 120, 520, 100, Rgb(255, 200, 120), 0.6f);
    // A dark glass panel behind the rows, with a faint lit rim.
    const float cx = (kPanelLeft + kPanelRight) / 2, cy = (kPanelTop + kPanelBottom) / 2;
    const float hw = (kPanelRight - kPanelLeft) / 2, hh = (kPanelBottom - kPanelTop) / 2;
    auto panel = [hw, hh](float x, float y) { return SdBox(x, y, 0, 0, hw, hh, 10); };
    FillShape(back, Frame{cx, cy, 1, 0}, -hw - 2, -hh - 2, hw + 2, hh + 2, panel, [hh](float, float y, float) {
        return Mix(Rgb(14, 12, 30, 0.62f), Rgb(6, 6, 16, 0.62f), Clamp01((y + hh) / (2 * hh)));
    });
    GlowShape(back, Frame{cx, cy, 1, 0}, -hw - 20, -hh - 20, hw + 20, hh + 20,
              [panel](float x, float y) { return std::fabs(panel(x, y)) - 0.5f; }, accent, 2.0f, 0.35f);
    SaveOpaque(shop, "options/back.jpg", back);
}

// A volume pip: lit gold or an empty dark slot.
Canvas Pip(bool lit) {
    Canvas cell = MakeCanvas(14, 20, Colour{0, 0, 0, 0});
    auto shape = [](float x, float y) { return SdBox(x, y, 0, 0, 4, 7.5f, 2); };
    FillShapeColour(cell, Frame{7, 10, 1, 0}, -7, -10, 7, 10, [&](float x, float y) { return shape(x, y) - 1.5f; },
                    SpriteOutline());
    FillShape(cell, Frame{7, 10, 1, 0}, -6, -9, 6, 9, shape, [lit](float, float y, float) {
        float t = Clamp01((y + 7.5f) / 15);
        return lit ? Mix(Rgb(255, 250, 210), Rgb(255, 170, 50), t) : Mix(Rgb(60, 64, 92), Rgb(34, 36, 56), t);
    });
    return cell;
}

Canvas Arrow(float angle) {
    Canvas cell = MakeCanvas(20, 20, Colour{0, 0, 0, 0});
    PaintCursor(cell, Frame{10, 10, 1, angle}, 11);
    return cell;
}

void PaintSheet(Workshop& shop) {
    Canvas sheet = MakeCanvas(640, 1056, Colour{0, 0, 0, 0});
    const char* headings[3] = {"OPTIONS", "KEYBOARD", "LEADERBOARD"};
    for (int k = 0; k < 3; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HeadingStyle(40), headings[k], 300, 56), k < 2 ? 320 * k : 0,
                  k < 2 ? 0 : 866, "heading" + std::to_string(k));

    // The first eight in the left-hand column; FLASHING and LEADERBOARD, added later, below everything.
    const char* items[10] = {"MUSIC VOLUME", "EFFECTS VOLUME",    "DISPLAY", "WINDOW SIZE", "SCALING",
                             "KEYBOARD",     "RESET TO DEFAULTS", "BACK",    "FLASHING",    "LEADERBOARD"};
    for (int k = 0; k < 10; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, MenuStyle(21), items[k], 250, 30, Align::Left, 2), 0,
                  k < 8 ? 60 + 32 * k : 800 + 32 * (k - 8), "item" + std::to_string(k));

    // The first four in the right-hand column, the next two below the item names,
    // the flashing values in the right-hand column of the last band.
    const char* values[8] = {"FULL SCREEN", "WINDOW",           "WHOLE MULTIPLES", "FILL",
                             "SHARP FILL",  "LARGEST THAT FITS", "FULL",            "REDUCED"};
    LabelStyle value = FitAll(*shop.fonts, ValueStyle(19), std::vector<std::string>(values, values + 8), 220);
    for (int k = 0; k < 8; ++k) {
        const int x = k < 4 || k >= 6 ? 320 : 0;
        const int y = k < 4 ? 60 + 32 * k : k < 6 ? 316 + 32 * (k - 4) : 800 + 32 * (k - 6);
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, value, values[k], 220, 30), x, y, "value" + std::to_string(k));
    }

    const char* actions[7] = {"UP", "DOWN", "LEFT", "RIGHT", "SHOT", "SECOND", "PAUSE"};
    for (int k = 0; k < 7; ++k) {
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, MenuStyle(21), actions[k], 150, 30, Align::Left, 2), 320,
                  192 + 32 * k, "action" + std::to_string(k));
        PlaceCell(shop, sheet,
                  CaptionCell(*shop.fonts, HeadingStyle(24), std::string("PRESS A KEY FOR ") + actions[k], 520, 36),
                  0, 420 + 38 * k, "prompt" + std::to_string(k));
    }

    const char* hints[2] = {"Escape or the joypad's Second keeps the old key",
                            "Escape becomes the pause key; the joypad's Second keeps the old one"};
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HintStyle(15), hints[k], 520, 24), 0, 690 + 26 * k,
                  "hint" + std::to_string(k));
    const char* footers[2] = {"UP / DOWN choose   ·   LEFT / RIGHT change   ·   SHOT select   ·   SECOND back",
                              "UP / DOWN choose   ·   SHOT change the key   ·   SECOND back"};
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HintStyle(14), footers[k], 620, 24), 0, 744 + 26 * k,
                  "footer" + std::to_string(k));

    // The LEADERBOARD list: its two fields, what they are for, and how text is entered.
    const char* fields[2] = {"ADDRESS", "NAME"};
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, MenuStyle(21), fields[k], 250, 30, Align::Left, 2), 320,
                  866 + 32 * k, "field" + std::to_string(k));
    PlaceCell(shop, sheet,
              CaptionCell(*shop.fonts, HintStyle(14), "UP / DOWN choose   ·   SHOT edit   ·   SECOND back", 620, 24), 0,
              926, "footer2");
    const char* notes[2] = {"In REPLAYS, LEFT sends the chosen replay to this board under this name.",
                            "With no address the game uses no network."};
    const LabelStyle note = FitAll(*shop.fonts, HintStyle(15), std::vector<std::string>(notes, notes + 2), 520);
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, note, notes[k], 520, 24), 0, 952 + 26 * k,
                  "note" + std::to_string(k));
    const char* editHints[2] = {"Type it   ·   ENTER keeps it   ·   ESCAPE keeps the old one   ·   CTRL+V pastes",
                                "Joypad: UP / DOWN letters   ·   LEFT / RIGHT move   ·   SHOT keeps   ·   SECOND cancels"};
    const LabelStyle edit = FitAll(*shop.fonts, HintStyle(14), std::vector<std::string>(editHints, editHints + 2), 620);
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, edit, editHints[k], 620, 24), 0, 1004 + 26 * k,
                  "edit" + std::to_string(k));

    PlaceCell(shop, sheet, Pip(true), 540, 192, "pipOn");
    PlaceCell(shop, sheet, Pip(false), 560, 192, "pipOff");
    PlaceCell(shop, sheet, Arrow(180), 540, 220, "arrowLeft");
    PlaceCell(shop, sheet, Arrow(0), 562, 220, "arrowRight");
    Canvas cursor = MakeCanvas(22, 25, Colour{0, 0, 0, 0});
    PaintCursor(cursor, Frame{10.5f, 12.5f, 1, 0}, 17);
    PlaceCell(shop, sheet, cursor, 540, 250, "cursor");
    SaveKeyed(shop, "options/options.png", sheet, SpriteOutline());
}

// Characters '!' to '~' in two sizes, each centred in its cell at one common
// cap line; the game measures each cell's ink to space them. A space is a gap.
void PaintGlyphs(Workshop& shop) {
    std::vector<std::string> glyphs;
    for (char c = '!'; c <= '~'; ++c) glyphs.emplace_back(1, c);
    Canvas sheet = MakeCanvas(2444, 58, Colour{0, 0, 0, 0});
    const struct {
        float size;
        int width, height, y;
        const char* name;
    } sizes[2] = {{19, 26, 30, 0, "glyph"}, {15, 21, 24, 32, "small"}};
    for (const auto& s : sizes) {
        LabelStyle style = FitAll(*shop.fonts, ValueStyle(s.size), glyphs, static_cast<float>(s.width));
        for (size_t i = 0; i < glyphs.size(); ++i)
            PlaceCell(shop, sheet, CaptionCell(*shop.fonts, style, glyphs[i], s.width, s.height),
                      s.width * static_cast<int>(i), s.y, s.name + std::to_string(i));
    }
    SaveKeyed(shop, "options/glyphs.png", sheet, SpriteOutline());
}

}  // namespace

void MakeOptionsScreen(Workshop& shop) {
    PaintBackdrop(shop);
    PaintSheet(shop);
    PaintGlyphs(shop);
}
