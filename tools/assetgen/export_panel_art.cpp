// export_panel_art.cpp -- the replay browser's video export panel: the four headings of an
// export (working, saved, cancelled, failed) in "score/export.png" and its two key hints
// in "score/exporthints.png" and ".txt".
#include <string>

#include "families.h"
#include "key_hints.h"
#include "lettering.h"
#include "panel_art.h"
#include "sprites.h"

void MakeHeadedPanel(Workshop& shop, const std::vector<PanelHeading>& headings, const char* sheetPath,
                     const std::vector<const char*>& hintNames, const char* hintsPath) {
    auto captions = ReadTable(shop, "text/captions.txt");
    const int count = static_cast<int>(headings.size());
    Canvas sheet = MakeCanvas(440, 36 * count - 2, Colour{0, 0, 0, 0});
    for (int k = 0; k < count; ++k) {
        LabelStyle style = MenuStyle(24);
        style.top = headings[k].top;
        style.bottom = headings[k].bottom;
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, style, Lookup(shop, captions, headings[k].caption), 440, 34),
                  0, 36 * k, std::string("heading") + std::to_string(k));
    }
    SaveKeyed(shop, sheetPath, sheet, SpriteOutline());

    // The hints name keys: the game sets them, in the lettering of the browser's footer.
    HintSheet hints;
    const int type = AddHintType(shop, hints, HintLook{ScoreFooterStyle(), 24, 12});
    for (const char* name : hintNames) {
        HintPlan line;
        line.name = name;
        line.type = type;
        line.caption = Lookup(shop, captions, name);
        line.x = 220;
        line.y = 12;
        line.maxWidth = 438;
        AddHint(shop, hints, line);
    }
    SaveHintSheet(shop, hints, hintsPath);
}

void MakeExportPanel(Workshop& shop) {
    // Working in the menus' ice blue, saved in gold, cancelled plain, failed in a warm red.
    MakeHeadedPanel(shop,
                    {{"export.working", Rgb(255, 255, 255), Rgb(110, 200, 255)},
                     {"export.done", Rgb(255, 250, 200), Rgb(255, 180, 40)},
                     {"export.cancelled", Rgb(235, 238, 248), Rgb(160, 170, 200)},
                     {"export.failed", Rgb(255, 225, 215), Rgb(255, 110, 80)}},
                    "score/export.png", {"export.cancelHint", "export.closeHint"}, "score/exporthints");
}
