// board_panel_art.cpp -- the replay browser's leaderboard panel: the six headings of a
// submission (sending, verified, rejected, not sent, no board set, not played yet) in
// "score/board.png" and its two key hints in "score/boardhints.png" and ".txt".
#include <string>

#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "sprites.h"

void MakeBoardPanel(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    constexpr int kHeadings = 6;
    Canvas sheet = MakeCanvas(440, 36 * kHeadings - 2, Colour{0, 0, 0, 0});
    const char* headings[kHeadings] = {"board.sending", "board.verified", "board.rejected",
                                       "board.failed",  "board.unset",    "board.pending"};
    // As the export panel's: working in ice blue, the verdict in gold, a refusal or a
    // failure in warm red, what only waits on the player or the board plain.
    const Colour tops[kHeadings] = {Rgb(255, 255, 255), Rgb(255, 250, 200), Rgb(255, 225, 215),
                                    Rgb(255, 225, 215), Rgb(235, 238, 248), Rgb(235, 238, 248)};
    const Colour bottoms[kHeadings] = {Rgb(110, 200, 255), Rgb(255, 180, 40), Rgb(255, 110, 80),
                                       Rgb(255, 110, 80),  Rgb(160, 170, 200), Rgb(160, 170, 200)};
    for (int k = 0; k < kHeadings; ++k) {
        LabelStyle style = MenuStyle(24);
        style.top = tops[k];
        style.bottom = bottoms[k];
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, style, Lookup(shop, captions, headings[k]), 440, 34), 0,
                  36 * k, std::string("heading") + std::to_string(k));
    }
    SaveKeyed(shop, "score/board.png", sheet, SpriteOutline());

    // The hints name keys: the game sets them, in the lettering of the browser's footer.
    HintSheet hints;
    const int type = AddHintType(shop, hints, HintLook{ScoreFooterStyle(), 24, 12});
    for (const char* name : {"board.stopHint", "board.closeHint"}) {
        HintPlan line;
        line.name = name;
        line.type = type;
        line.caption = Lookup(shop, captions, name);
        line.x = 220;
        line.y = 12;
        line.maxWidth = 438;
        AddHint(shop, hints, line);
    }
    SaveHintSheet(shop, hints, "score/boardhints");
}
