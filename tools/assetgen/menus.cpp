// menus.cpp -- the smaller front-end pictures: pause menu, joypad setup, music room, score sheet,
// replay indicators, frame-rate gauge, logo splash and the system backdrop.
#include <cmath>
#include <sstream>
#include <string>

#include "backdrop.h"
#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "screens/music_room.h"
#include "space.h"
#include "sprites.h"

namespace {

std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// One music-room entry: the path the game plays and the title on its strip.
struct Piece {
    std::string path, title;
};

std::vector<Piece> ReadPieces(Workshop& shop) {
    std::vector<Piece> pieces;
    std::istringstream in(ReadContent(shop, "music/listen.txt"));
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        size_t bar = line.find('|');
        if (bar == std::string::npos) {
            shop.errors.push_back("music/listen.txt: no '|' in: " + line);
            continue;
        }
        Piece piece{Trimmed(line.substr(0, bar)), Trimmed(line.substr(bar + 1))};
        if (piece.path.size() > 31) shop.errors.push_back("music room path longer than 31 characters: " + piece.path);
        pieces.push_back(piece);
    }
    return pieces;
}

// A small joypad drawn faintly into the setup screen's backdrop.
void PaintJoypad(Canvas& canvas, float cx, float cy) {
    Frame f{cx, cy, 1, 0};
    auto body = [](float x, float y) {
        float middle = SdBox(x, y, 0, -8, 110, 44, 34);
        float left = SdCircle(x, y, -92, 26, 46), right = SdCircle(x, y, 92, 26, 46);
        return std::min({middle, left, right});
    };
    FillShapeColour(canvas, f, -150, -70, 150, 80, [&](float x, float y) { return body(x, y) - 3; }, Rgb(60, 120, 130));
    FillShape(canvas, f, -150, -70, 150, 80, body, [](float, float y, float) {
        return Mix(Rgb(34, 52, 64), Rgb(12, 18, 26), Clamp01((y + 50) / 120));
    });
    auto dpad = [](float x, float y) {
        return std::min(SdBox(x, y, -80, -6, 26, 8, 3), SdBox(x, y, -80, -6, 8, 26, 3));
    };
    FillShapeColour(canvas, f, -110, -36, -50, 24, dpad, Rgb(70, 90, 104));
    const float bx[4] = {80, 102, 58, 80}, by[4] = {16, -6, -6, -28};
    const Colour bc[4] = {Rgb(60, 220, 120), Rgb(255, 90, 70), Rgb(70, 150, 255), Rgb(255, 210, 60)};
    for (int k = 0; k < 4; ++k) {
        auto button = [&, k](float x, float y) { return SdCircle(x, y, bx[k], by[k], 10); };
        FillShape(canvas, f, bx[k] - 12, by[k] - 12, bx[k] + 12, by[k] + 12, button, [&, k](float x, float y, float) {
            return Mix(Shade(bc[k], 0.9f), Shade(bc[k], 0.45f), Clamp01((y - by[k] + 10) / 20 + (x - bx[k]) * 0.01f));
        });
        GlowShape(canvas, f, bx[k] - 40, by[k] - 40, bx[k] + 40, by[k] + 40, button, bc[k], 6, 0.25f);
    }
    for (int s = -1; s <= 1; s += 2) {
        auto pill = [s](float x, float y) { return SdBox(x, y, s * 26.0f, -6, 10, 4, 4); };
        FillShapeColour(canvas, f, s * 26.0f - 12, -12, s * 26.0f + 12, 0, pill, Rgb(60, 76, 90));
    }
}

// A sign's line of keys, centred under its big word at row y of the sign.
void AddSignHint(Workshop& shop, HintSheet& hints, const LabelStyle& style, int cellHeight, const std::string& name,
                 const std::string& caption, float y) {
    HintPlan line;
    line.name = name;
    line.type = AddHintType(shop, hints, HintLook{style, cellHeight, cellHeight * 0.5f});
    line.caption = caption;
    line.x = 252.5f;
    line.y = y;
    line.fitWidth = 495;
    line.maxWidth = 600;
    AddHint(shop, hints, line);
}

}  // namespace

void MakeSystemBackground(Workshop& shop) {
    SaveOpaque(shop, "system/back.jpg", MenuBackdrop(301, Rgb(70, 130, 255)));
}

void MakePauseMenu(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(389, 273, Colour{0, 0, 0, 0});
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HeadingStyle(46), Lookup(shop, captions, "pause.heading"), 389, 57),
              0, 0, "heading");
    Canvas items = MakeCanvas(230, 160, Colour{0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
        DrawLabelFit(items, *shop.fonts, MenuStyle(27), Lookup(shop, captions, "pause." + std::to_string(c)), 2,
                     20.5f + 58 * c, Align::Left, 226);
    PlaceCell(shop, sheet, items, 0, 60, "items");
    Canvas cursor = MakeCanvas(30, 33, Colour{0, 0, 0, 0});
    PaintCursor(cursor, Frame{14.5f, 16.5f, 1, 0}, 23);
    PlaceCell(shop, sheet, cursor, 0, 240, "cursor");
    SaveKeyed(shop, "pause/pause.png", sheet, SpriteOutline());
}

void MakeConfigScreen(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas back = MenuBackdrop(401, Rgb(40, 200, 180));
    PaintRule(back, 120, 520, 100, Rgb(80, 230, 210), 0.6f);
    PaintJoypad(back, 320, 350);
    SaveOpaque(shop, "config/back.jpg", back);

    Canvas sheet = MakeCanvas(491, 98, Colour{0, 0, 0, 0});
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HeadingStyle(31), Lookup(shop, captions, "config.heading"), 232, 45),
              0, 0, "heading");
    for (int k = 0; k < 2; ++k) {
        LabelStyle style = MenuStyle(16);
        style.outlineWidth = 1.5f;
        Canvas line = CaptionCell(*shop.fonts, style, Lookup(shop, captions, "config." + std::to_string(k)), 491, 23);
        PlaceCell(shop, sheet, line, 0, 50 + 25 * k, "line" + std::to_string(k));
    }
    SaveKeyed(shop, "config/config.png", sheet, SpriteOutline());

    // The two lines of help name the keyboard's Shot and Second keys.
    LabelStyle help = BodyStyle(15);
    help.outlineWidth = 1.5f;
    help.top = help.bottom = Rgb(190, 220, 230);
    HintSheet hints;
    // Cells a little higher than the lines were, for the letters that reach further down.
    const int type = AddHintType(shop, hints, HintLook{help, 27, 13.5f});
    for (int k = 2; k < 4; ++k) {
        HintPlan line;
        line.name = "config." + std::to_string(k);
        line.type = type;
        line.caption = Lookup(shop, captions, line.name);
        line.x = 245.5f;
        line.y = 11.5f;
        line.fitWidth = 489;
        line.maxWidth = 600;
        AddHint(shop, hints, line);
    }
    SaveHintSheet(shop, hints, "config/confighints");
}

namespace {

// One pip of the music room's level meters, centred on (x, y): lit gold, or
// the dark slot it sits in; with the volume pips' outline.
void PaintMeterPip(Canvas& canvas, float x, float y, bool on) {
    auto pip = [](float px, float py) { return SdBox(px, py, 0, 0, 6, 2, 1.5f); };
    FillShapeColour(canvas, Frame{x, y, 1, 0}, -9, -5, 9, 5, [&](float px, float py) { return pip(px, py) - 1.5f; },
                    SpriteOutline());
    FillShape(canvas, Frame{x, y, 1, 0}, -8, -4, 8, 4, pip, [on](float, float py, float) {
        float t = Clamp01((py + 2) / 4);
        return on ? Mix(Rgb(255, 250, 210), Rgb(255, 170, 50), t) : Mix(Rgb(60, 64, 92), Rgb(34, 36, 56), t);
    });
}

}  // namespace

void MakeMusicRoom(Workshop& shop) {
    std::vector<Piece> pieces = ReadPieces(shop);
    std::string list = std::to_string(pieces.size()) + "\r\n";
    for (const Piece& piece : pieces) list += piece.path + "\r\n";
    SaveText(shop, "listen/listen.txt", list);

    // Framed like the options screen: heading, rule, and a dark glass panel
    // with a lit rim holding the strips; here in the room's violet.
    const Colour accent = Rgb(130, 100, 255);
    Canvas back = MenuBackdrop(501, accent);
    DrawLabel(back, *shop.fonts, HeadingStyle(40), "MUSIC ROOM", 320, 68, Align::Centre);
    PaintRule(back, 120, 520, 100, Rgb(180, 165, 255), 0.6f);
    const float left = 56, right = 584, top = 124, bottom = 404;
    const float cx = (left + right) / 2, cy = (top + bottom) / 2, hw = (right - left) / 2, hh = (bottom - top) / 2;
    auto panel = [hw, hh](float x, float y) { return SdBox(x, y, 0, 0, hw, hh, 10); };
    FillShape(back, Frame{cx, cy, 1, 0}, -hw - 2, -hh - 2, hw + 2, hh + 2, panel, [hh](float, float y, float) {
        return Mix(Rgb(14, 12, 30, 0.62f), Rgb(6, 6, 16, 0.62f), Clamp01((y + hh) / (2 * hh)));
    });
    GlowShape(back, Frame{cx, cy, 1, 0}, -hw - 20, -hh - 20, hw + 20, hh + 20,
              [panel](float x, float y) { return std::fabs(panel(x, y)) - 0.5f; }, accent, 2.0f, 0.35f);
    // The middle strip is the piece playing: lit as the options screen lights its chosen row, with the cursor.
    FillShapeColour(back, Frame{cx, 242, 1, 0}, -hw, -18, hw, 18,
                    [hw](float x, float y) { return SdBox(x, y, 0, 0, hw - 8, 16, 0); }, Rgb(90, 150, 255, 48 / 255.0f));
    PaintCursor(back, Frame{178, 242, 1, 0}, 17);
    // Level meters along the panel's foot: dark slots here, lit by the game
    // with the sheet's gold pip as the music plays.
    for (int k = 0; k < 24; ++k)
        for (int p = 0; p < 6; ++p) PaintMeterPip(back, 113 + 18.0f * k, 386 - 8.0f * p, false);
    LabelStyle hint = BodyStyle(14);
    hint.top = hint.bottom = Rgb(190, 204, 232);
    hint.outlineWidth = 1.5f;
    DrawLabel(back, *shop.fonts, hint, "UP / DOWN choose a piece   ·   SECOND back", 320, 428, Align::Centre);
    SaveOpaque(shop, "listen/back.jpg", back);

    // The strips down the left, the lit pip in a column of its own to their right.
    constexpr size_t kStripCount = 7;
    const SheetCell pip = kMeterPipCell, lastStrip = StripCell(static_cast<int32_t>(kStripCount) - 1);
    Canvas sheet = MakeCanvas(pip.x + pip.width, lastStrip.y + lastStrip.height, Colour{0, 0, 0, 0});
    Canvas litPip = MakeCanvas(pip.width, pip.height, Colour{0, 0, 0, 0});
    PaintMeterPip(litPip, pip.width * 0.5f, pip.height * 0.5f, true);
    PlaceCell(shop, sheet, litPip, pip.x, pip.y, "meterPip");
    // Gold numbers and ice-white titles, as the options screen's values and items.
    LabelStyle number = MenuStyle(16);
    number.font.face = "DejaVuSansCondensed-Bold";
    number.top = Rgb(255, 252, 225);
    number.bottom = Rgb(255, 196, 80);
    number.outlineWidth = 1.6f;
    LabelStyle title = MenuStyle(18);
    title.outlineWidth = 1.6f;
    for (size_t i = 0; i < pieces.size() && i < kStripCount; ++i) {
        const SheetCell cell = StripCell(static_cast<int32_t>(i));
        Canvas strip = MakeCanvas(cell.width, cell.height, Colour{0, 0, 0, 0});
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02zu", i + 1);
        DrawLabel(strip, *shop.fonts, number, digits, 6, 14, Align::Left);
        DrawLabelFit(strip, *shop.fonts, title, pieces[i].title, 144, 14, Align::Centre, 210);
        PlaceCell(shop, sheet, strip, cell.x, cell.y, "strip" + std::to_string(i));
    }
    if (pieces.size() != kStripCount) shop.errors.push_back("the music room sheet has room for exactly 7 strips");
    SaveKeyed(shop, "listen/listen.png", sheet, SpriteOutline());
}

void MakeScoreSheet(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(498, 376, Colour{0, 0, 0, 0});
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, HeadingStyle(32), Lookup(shop, captions, "score.title"), 375, 40),
              0, 0, "title");
    // Medal colours for the first three places.
    const Colour tops[5] = {Rgb(255, 250, 200), Rgb(255, 255, 255), Rgb(255, 230, 200), Rgb(230, 250, 255), Rgb(230, 250, 255)};
    const Colour bottoms[5] = {Rgb(255, 180, 40), Rgb(170, 190, 215), Rgb(210, 120, 60), Rgb(110, 200, 255), Rgb(110, 200, 255)};
    for (int r = 0; r < 5; ++r) {
        LabelStyle style = MenuStyle(19);
        style.top = tops[r];
        style.bottom = bottoms[r];
        PlaceCell(shop, sheet,
                  CaptionCell(*shop.fonts, style, Lookup(shop, captions, "score.rank." + std::to_string(r)), 55, 25),
                  55 * r, 80, "rank" + std::to_string(r));
    }
    Canvas cursor = MakeCanvas(17, 25, Colour{0, 0, 0, 0});
    PaintCursor(cursor, Frame{8, 12.5f, 1, 0}, 12.5f);
    PlaceCell(shop, sheet, cursor, 275, 80, "cursor");
    LabelStyle digit = MenuStyle(23);
    digit = FitAll(*shop.fonts, digit, Digits(), 17);
    for (int d = 0; d < 10; ++d)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, digit, std::to_string(d), 17, 23), 20 * d, 110,
                  "digit" + std::to_string(d));
    // A dash and a colon in the digits' style, for dates ("2026-12-15 20:42")
    // and for an empty row's "-----".
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, digit, "-", 17, 23), 200, 110, "dash");
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, digit, ":", 17, 23), 220, 110, "colon");
    // The replay browser's footer and hint name keys: the game sets them (score/scorehints).
    // The footer has been fitted to its width with the default keys.
    LabelStyle footer = FitStyle(*shop.fonts, ScoreFooterStyle(),
                                 WithDefaultKeys(shop, Lookup(shop, captions, "score.footer")), 496);
    LabelStyle hint = ScoreFooterStyle();
    hint.font.face = "DejaVuSans";
    hint.top = hint.bottom = Rgb(150, 230, 255);
    HintSheet hints;
    const int types[2] = {AddHintType(shop, hints, HintLook{footer, 26, 13}),
                          AddHintType(shop, hints, HintLook{hint, 26, 13})};
    // The leaderboard's line is the footer's, below the hint (only where it can send).
    const char* names[3] = {"score.footer", "score.hint", "score.board"};
    for (int k = 0; k < 3; ++k) {
        HintPlan line;
        line.name = names[k];
        line.type = types[k == 1 ? 1 : 0];
        line.caption = Lookup(shop, captions, names[k]);
        line.x = 249;
        line.y = 13;
        line.fitWidth = 496;
        line.maxWidth = 600;
        AddHint(shop, hints, line);
    }
    SaveHintSheet(shop, hints, "score/scorehints");
    Canvas entry = MakeCanvas(379, 63, Colour{0, 0, 0, 0});
    DrawLabelFit(entry, *shop.fonts, HeadingStyle(30), Lookup(shop, captions, "score.new"), 189.5f, 22, Align::Centre, 375);
    LabelStyle small = footer;
    small.font.size = 14;
    small.top = small.bottom = Rgb(150, 230, 255);
    DrawLabelFit(entry, *shop.fonts, small, Lookup(shop, captions, "score.newSmall"), 189.5f, 50, Align::Centre, 375);
    PlaceCell(shop, sheet, entry, 0, 200, "newEntry");
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, MenuStyle(19), Lookup(shop, captions, "score.you"), 78, 25), 1, 351,
              "yourScore");
    SaveKeyed(shop, "score/score.png", sheet, SpriteOutline());
}

LabelStyle ScoreFooterStyle() {
    LabelStyle footer = BodyStyle(14);
    footer.font.face = "DejaVuSans-Bold";
    footer.top = footer.bottom = Rgb(200, 214, 240);
    footer.outlineWidth = 1.5f;
    return footer;
}

void MakeReplayIndicators(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    // Each sign's small line names keys: the game sets it (replay/replayhints).
    HintSheet hints;
    for (int demo = 0; demo < 2; ++demo) {
        Canvas sheet = MakeCanvas(505, 173, Colour{0, 0, 0, 0});
        std::string prefix = demo ? "demo." : "replay.";
        if (!demo) {
            // A watched replay: a calm, spaced-out word in pale cyan-grey that
            // pulses without shouting over the play field. The pair runs along
            // the top of its cell, under the boss's health bar and clear of
            // the field's middle, where the ship spends most of a game.
            LabelStyle word = BodyStyle(38);
            word.font.tracking = 7;
            word.top = Rgb(206, 226, 236);
            word.bottom = Rgb(150, 184, 206);
            word.outlineWidth = 1.5f;
            DrawLabelFit(sheet, *shop.fonts, word, Lookup(shop, captions, prefix + "big"), 252.5f, 20, Align::Centre,
                         495);
            LabelStyle line = BodyStyle(13);
            line.top = line.bottom = Rgb(168, 186, 204);
            line.outlineWidth = 1.5f;
            AddSignHint(shop, hints, line, 24, prefix + "small", Lookup(shop, captions, prefix + "small"), 44);
            SaveKeyed(shop, "replay/replay.png", sheet, SpriteOutline());
            continue;
        }
        LabelStyle big = MenuStyle(96);
        big.outlineWidth = 5;
        big.top = Rgb(255, 250, 200);
        big.bottom = Rgb(255, 150, 40);
        DrawLabelFit(sheet, *shop.fonts, big, Lookup(shop, captions, prefix + "big"), 252.5f, 68, Align::Centre, 495);
        LabelStyle small = MenuStyle(22);
        small.outlineWidth = 2.5f;
        AddSignHint(shop, hints, small, 36, prefix + "small", Lookup(shop, captions, prefix + "small"), 142);
        SaveKeyed(shop, "replay/demo.png", sheet, SpriteOutline());
    }
    SaveHintSheet(shop, hints, "replay/replayhints");
}

void MakeFrameRateGauge(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(200, 60, Colour{0, 0, 0, 0});
    LabelStyle digit = MenuStyle(26);
    digit.font.face = "DejaVuSansCondensed-Bold";
    digit.top = Rgb(255, 255, 255);
    digit.bottom = Rgb(190, 230, 255);
    digit.outlineWidth = 2;
    digit = FitAll(*shop.fonts, digit, Digits(), 20);
    for (int d = 0; d < 10; ++d)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, digit, std::to_string(d), 20, 28), 20 * d, 0,
                  "digit" + std::to_string(d));
    LabelStyle label = digit;
    label.font.size = 17;
    label.top = Rgb(255, 240, 170);
    label.bottom = Rgb(255, 170, 60);
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, label, Lookup(shop, captions, "fps.label"), 45, 28), 0, 32, "label");
    LabelStyle suffix = digit;
    suffix.font.size = 20;
    PlaceCell(shop, sheet, CaptionCell(*shop.fonts, suffix, Lookup(shop, captions, "fps.suffix"), 23, 28), 60, 32,
              "suffix");
    SaveKeyed(shop, "fps/fps.png", sheet, SpriteOutline());
}

void MakeLogoSplash(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(512, 320, Colour{0, 0, 0, 0});
    // Lines are flashed over black, white and a red-pink backdrop, in colour and as silhouettes.
    const char* keys[3] = {"circle.line1", "circle.line2", "circle.line3"};
    for (int k = 0; k < 3; ++k) {
        LabelStyle style = MenuStyle(40);
        style.outlineWidth = 3;
        if (k == 1) {
            style.top = Rgb(255, 255, 255);
            style.bottom = Rgb(255, 230, 150);
        }
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, style, Lookup(shop, captions, keys[k]), 512, 64), 0, 64 * k,
                  "line" + std::to_string(k + 1));
    }
    // The emblem: a ring holding a star, its beam underlining the team's name.
    Canvas emblem = MakeCanvas(512, 128, Colour{0, 0, 0, 0});
    PaintBeam(emblem, Frame{80, 96, 1.6f, 0}, 262);
    Frame ring{66, 64, 1, 0};
    auto ringShape = [](float x, float y) { return std::fabs(SdCircle(x, y, 0, 0, 45)) - 9; };
    FillShapeColour(emblem, ring, -60, -60, 60, 60, [&](float x, float y) { return ringShape(x, y) - 3; }, SpriteOutline());
    FillShape(emblem, ring, -60, -60, 60, 60, ringShape, [](float x, float y, float) {
        float t = Clamp01((y + 54) / 108 + x * 0.002f);
        return Mix(Rgb(120, 240, 255), Rgb(110, 70, 255), t);
    });
    PaintStar(emblem, Frame{66, 64 + 2.4f, 0.9f, 0});
    LabelStyle name = MenuStyle(46);
    name.outlineWidth = 3;
    DrawLabelFit(emblem, *shop.fonts, name, Lookup(shop, captions, "circle.emblem"), 136, 56, Align::Left, 368);
    PlaceCell(shop, sheet, emblem, 0, 192, "emblem");
    SaveKeyed(shop, "circle/circle.png", sheet, SpriteOutline());
}
