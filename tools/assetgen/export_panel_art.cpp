// export_panel_art.cpp -- the replay browser's video export panel ("score/export.png"):
// the four headings of an export (working, saved, cancelled, failed) and its two key hints.
#include <string>

#include "families.h"
#include "lettering.h"
#include "sprites.h"

void MakeExportPanel(Workshop& shop) {
    auto captions = ReadTable(shop, "text/captions.txt");
    Canvas sheet = MakeCanvas(440, 196, Colour{0, 0, 0, 0});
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
    LabelStyle hint = BodyStyle(14);
    hint.font.face = "DejaVuSans-Bold";
    hint.top = hint.bottom = Rgb(200, 214, 240);
    hint.outlineWidth = 1.5f;
    const char* hints[2] = {"export.cancelHint", "export.closeHint"};
    for (int k = 0; k < 2; ++k)
        PlaceCell(shop, sheet, CaptionCell(*shop.fonts, hint, Lookup(shop, captions, hints[k]), 440, 24), 0,
                  146 + 26 * k, std::string("hint") + std::to_string(k));
    SaveKeyed(shop, "score/export.png", sheet, SpriteOutline());
}
