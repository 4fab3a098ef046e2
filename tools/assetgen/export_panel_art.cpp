// export_panel_art.cpp -- the replay browser's video export panel: the four headings of an
// export (working, saved, cancelled, failed) in "score/export.png" and its two key hints
// in "score/exporthints.png" and ".txt".
#include <string>

#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "sprites.h"

void MakeExportPanel(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(440, 142, Colour{0, 0, 0, 0});
    const char* headings[4] = {"export.working", "export.done", "export.cancelled", "export.failed"};
    // Working in the menus' ice blue, saved in gold, cancelled plain, failed in a warm red.
    const Colour tops[4] = {Rgb(255, 255, 255), Rgb(255, 250, 200), Rgb(235, 238, 248), Rgb(255, 225, 215)};
    const Colour bottoms[4] = {Rgb(110, 200, 255), Rgb(255, 180, 40), Rgb(160, 170, 200), Rgb(255, 110, 80)};
    for (int k = 0; k < 4; ++k) {
        LabelStyle style = MenuStyle(24);
        style.top = tops[k];
        style.bottom = bottoms[k];
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, style, Lookup(shop, captions, headings[k]), 440, 34), 0,
                  36 * k, std::string("heading") + std::to_string(k));
    }
    SaveKeyed(shop, "score/export.png", sheet, SpriteOutline());

    // The hints name keys: the game sets them, in the lettering of the browser's footer.
    HintSheet hints;
    const int type = AddHintType(shop, hints, HintLook{ScoreFooterStyle(), 24, 12});
    for (const char* name : {"export.cancelHint", "export.closeHint"}) {
        HintPlan line;
        line.name = name;
        line.type = type;
        line.caption = Lookup(shop, captions, name);
        line.x = 220;
        line.y = 12;
        line.maxWidth = 438;
        AddHint(shop, hints, line);
    }
    SaveHintSheet(shop, hints, "score/exporthints");
}
