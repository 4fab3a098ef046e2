// hud_sheets.cpp -- "game/status.png" (count glyphs, lives label, score and pop-up digits) and "game/text.png"
// (stage banners and twist captions).
#include <cstdlib>
#include <string>

#include "families.h"
#include "lettering.h"
#include "sprites.h"

namespace {

// The pop-up digits, 7 × 11 with strokes two pixels thick ('#' is lit).
const char* const kPopupGlyphs[10][11] = {
    {".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "#######",
     ".#####."},
    {"..###..", "#####..", "#####..", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..", "#######",
     "#######"},
    {".#####.", "#######", "##...##", ".....##", "....###", "..####.", ".###...", "###....", "##.....", "#######",
     "#######"},
    {"######.", "#######", ".....##", ".....##", ".#####.", ".#####.", ".....##", ".....##", ".....##", "#######",
     "######."},
    {"##..##.", "##..##.", "##..##.", "##..##.", "##..##.", "#######", "#######", "....##.", "....##.", "....##.",
     "....##."},
    {"#######", "#######", "##.....", "##.....", "######.", "#######", ".....##", ".....##", ".....##", "#######",
     "######."},
    {".######", "#######", "##.....", "##.....", "######.", "#######", "##...##", "##...##", "##...##", "#######",
     ".#####."},
    {"#######", "#######", ".....##", "....###", "...###.", "...###.", "..###..", "..###..", "..###..", "..###..",
     "..###.."},
    {".#####.", "#######", "##...##", "##...##", ".#####.", "#######", "##...##", "##...##", "##...##", "#######",
     ".#####."},
    {".#####.", "#######", "##...##", "##...##", "##...##", "#######", ".######", ".....##", ".....##", "#######",
     "######."},
};

// One pop-up digit filling a 9 × 13 cell: the glyph one pixel in from every
// side, ringed by the dark edge.
void PaintPopupDigit(Canvas& cell, int digit) {
    auto lit = [digit](int x, int y) {
        return x >= 0 && y >= 0 && x < 7 && y < 11 && kPopupGlyphs[digit][y][x] == '#';
    };
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 9; ++x) {
            if (lit(x - 1, y - 1)) {
                // Cream at the top warming to pale gold at the foot.
                cell.At(x, y) = Mix(Rgb(255, 255, 238), Rgb(255, 226, 150), Clamp01((y - 1) / 10.0f));
                continue;
            }
            bool edge = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) edge = edge || lit(x - 1 + i, y - 1 + j);
            if (edge) cell.At(x, y) = SpriteOutline();
        }
}

}  // namespace

void MakeStatusSheet(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(470, 47, Colour{0, 0, 0, 0});

    // The destroy count over the ship: white, so the game's tint colours it.
    LabelStyle count = MenuStyle(28);
    count.font.face = "DejaVuSansCondensed-Bold";
    count.top = Rgb(255, 255, 255);
    count.bottom = Rgb(206, 212, 226);
    count.outlineWidth = 2.0f;
    const std::vector<std::string> countGlyphs = {"/", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    count = FitAll(*shop.fonts, count, countGlyphs, 22);
    for (int i = 0; i < 11; ++i) {
        Canvas cell = CaptionCell(*shop.fonts, count, countGlyphs[i], 22, 32);
        PlaceCell(shop, sheet, cell, 22 * i, 0, "count" + std::to_string(i));
    }

    // The head-up display sits on light green bands: dark type.
    Canvas label = CaptionCell(*shop.fonts, HudStyle(19), Lookup(shop, captions, "hud.lives"), 57, 23);
    PlaceCell(shop, sheet, label, 250, 0, "label");
    LabelStyle hudDigit = FitAll(*shop.fonts, HudStyle(24), Digits(), 16);
    for (int d = 0; d < 10; ++d) {
        Canvas cell = CaptionCell(*shop.fonts, hudDigit, std::to_string(d), 16, 22);
        PlaceCell(shop, sheet, cell, 310 + 16 * d, 0, "digit" + std::to_string(d));
    }

    // Pop-up scores: chunky warm-white digits on a dark rim, so a score flying
    // off a burst reads over any sky or fire.
    for (int d = 0; d < 10; ++d) {
        Canvas cell = MakeCanvas(9, 13, Colour{0, 0, 0, 0});
        PaintPopupDigit(cell, d);
        PlaceCell(shop, sheet, cell, 9 * d, 34, "popup" + std::to_string(d), true);
    }
    SaveKeyed(shop, "game/status.png", sheet, SpriteOutline());
}

void MakeTextSheet(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(204, 628, Colour{0, 0, 0, 0});

    // Banners are shown at twice their size: a small gold tag over the stage's name.
    LabelStyle tag = HeadingStyle(10);
    tag.font = Font{"DejaVuSans-Bold", 10, Hinting::Crisp, 1.0f};
    tag.outlineWidth = 1.0f;
    LabelStyle name = MenuStyle(21);
    name.outlineWidth = 2.0f;
    for (int i = 0; i < 12; ++i) {
        std::string text = Lookup(shop, captions, "banner." + std::to_string(i));
        size_t bar = text.find('|');
        std::string small = bar == std::string::npos ? "" : text.substr(0, bar);
        std::string big = bar == std::string::npos ? text : text.substr(bar + 1);
        while (!small.empty() && small.back() == ' ') small.pop_back();
        while (!big.empty() && big.front() == ' ') big.erase(big.begin());
        Canvas cell = MakeCanvas(204, 41, Colour{0, 0, 0, 0});
        DrawLabelFit(cell, *shop.fonts, tag, small, 102, 6.5f, Align::Centre, 200);
        DrawLabelFit(cell, *shop.fonts, name, big, 102, 25.5f, Align::Centre, 200);
        // A thin cyan rule under the name, fading toward its ends.
        FillShape(cell, Frame{102, 38.5f, 1, 0}, -80, -2, 80, 2,
                  [](float x, float y) { return SdBox(x, y, 0, 0, 78, 0.9f, 0.9f); },
                  [](float x, float, float) {
                      return Mix(Rgb(140, 240, 255), Rgb(30, 90, 200), Clamp01(std::abs(x) / 78.0f));
                  });
        PlaceCell(shop, sheet, cell, 0, 41 * i, "banner" + std::to_string(i));
    }

    static const char* kTwists[4] = {"twist.rapid", "twist.speed", "twist.mirror", "twist.heal"};
    for (int k = 0; k < 4; ++k) {
        Canvas cell = MakeCanvas(121, 32, Colour{0, 0, 0, 0});
        PaintTwistBadge(cell, *shop.fonts, k, Lookup(shop, captions, kTwists[k]), 60.5f, 16, 119, 28);
        PlaceCell(shop, sheet, cell, 0, 500 + 32 * k, "caption" + std::to_string(k));
    }
    SaveKeyed(shop, "game/text.png", sheet, SpriteOutline());
}
