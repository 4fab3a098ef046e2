// credits.cpp -- the staff roll's credits sheet "roll/roll.png": two 256-pixel columns that scroll as one strip.
//
// The roll runs over the opening stage's picture, so every line has a dark
// outline; the rest of the sheet is the transparent key.
#include <sstream>
#include <string>

#include "families.h"
#include "lettering.h"
#include "sprites.h"

void MakeCreditsSheet(Workshop& shop) {
    Canvas sheet = MakeCanvas(512, 1000, Colour{0, 0, 0, 0});
    LabelStyle head = HeadingStyle(20);
    head.outlineWidth = 2;
    LabelStyle line = MenuStyle(18);
    line.outlineWidth = 2;
    LabelStyle small = BodyStyle(13);
    small.font.face = "DejaVuSans-Bold";
    small.top = small.bottom = Rgb(170, 200, 230);
    small.outlineWidth = 1.5f;

    int column = 0;
    bool overflow = false;
    float y = 0;
    std::istringstream in(ReadContent(shop, "text/credits.txt"));
    std::string text;
    auto place = [&](const LabelStyle& style, const std::string& words, float height) {
        float cx = 256.0f * column + 128;
        DrawLabelFit(sheet, *shop.fonts, style, words, cx, y + height * 0.5f, Align::Centre, 246);
        y += height;
    };
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        size_t space = text.find(' ');
        std::string word = text.substr(0, space);
        std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
        if (word == "gap") {
            y += std::stof(rest);
        } else if (word == "column") {
            column += 1;
            y = 0;
        } else if (word == "logo") {
            Canvas logo = MakeCanvas(256, 80, Colour{0, 0, 0, 0});
            PaintLogo(logo, *shop.fonts, rest, 128, 40, 38);
            // The logo's glow would turn into dark blotches once keyed: keep only its solid part.
            for (Colour& c : logo.pixels) c.a = c.a >= 0.95f ? 1.0f : 0.0f;
            Blit(sheet, logo, 256 * column, static_cast<int>(y));
            y += 80;
        } else if (word == "head") {
            place(head, rest, 30);
        } else if (word == "line") {
            place(line, rest, 26);
        } else if (word == "small") {
            place(small, rest, 19);
        } else {
            shop.errors.push_back("text/credits.txt: unknown line: " + text);
        }
        if (column > 1 || y > 1000) overflow = true;
    }
    if (overflow) shop.errors.push_back("text/credits.txt does not fit two columns of 1000 pixels");
    SaveKeyed(shop, "roll/roll.png", sheet, SpriteOutline());
}
