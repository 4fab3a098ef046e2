// text.h -- type set with FreeType from the DejaVu fonts, and the lettering styles of the game's pictures.
//
// A FontLibrary belongs to one thread. Lines of text become coverage masks;
// labels are masks painted with a fill gradient, a dark outline, a drop shadow
// and a glow, all measured from the cap height so captions centre on their cells.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"

struct FontLibrary;

// Opens FreeType and remembers the folder holding the .ttf files. Null on failure.
FontLibrary* OpenFontLibrary(const std::string& fontDir);
void CloseFontLibrary(FontLibrary* fonts);

// Grey levels 0 … 1.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> v;
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : v[static_cast<size_t>(y) * width + x];
    }
};

enum class Hinting {
    Smooth,  // anti-aliased outlines, for sizes that are shown large
    Crisp,   // the font's own hinted one-bit bitmaps, for tiny digits and labels
};

struct Font {
    std::string face = "DejaVuSans-Bold";  // file name without ".ttf"
    float size = 16;                       // pixels per em
    Hinting hinting = Hinting::Smooth;
    float tracking = 0;  // extra pixels after every character
};

// One line of text as coverage, the pen starting `pad` pixels from the left.
struct TextLine {
    Mask mask;
    int baseline = 0;     // row of the baseline inside the mask
    float advance = 0;    // pen advance of the whole line
    float capHeight = 0;  // height of a capital H above the baseline
    int inkLeft = 0, inkRight = 0;  // columns holding any coverage (inkRight exclusive)
};

TextLine RenderLine(FontLibrary& fonts, const Font& font, const std::string& utf8, int pad);
float MeasureLine(FontLibrary& fonts, const Font& font, const std::string& utf8);
// Splits text at spaces into lines no wider than `width`.
std::vector<std::string> WrapText(FontLibrary& fonts, const Font& font, const std::string& text, float width);

// Grows the coverage by `radius` pixels with a round pen.
Mask Dilate(const Mask& mask, float radius);

struct LabelStyle {
    Font font;
    Colour top = Rgb(255, 255, 255);     // fill at the top of the capitals
    Colour bottom = Rgb(255, 255, 255);  // fill at the baseline
    Colour outline = Rgb(8, 10, 30);
    float outlineWidth = 0;
    Colour shadow = Rgb(0, 0, 0, 0.8f);
    float shadowX = 0, shadowY = 0;  // offset of the shadow; 0, 0 for none
    Colour glow = Rgb(0, 0, 0, 0);
    float glowRadius = 0;  // blur of the glow around the outline; 0 for none
    float glowAmount = 0;
};

enum class Align { Left, Centre, Right };

// Draws one line; x is the left edge, the centre or the right edge of the ink
// by `align`, y the middle of the capitals. Returns the drawn ink width.
float DrawLabel(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, float x,
                float y, Align align);
// As DrawLabel, the pen starting at column penX (the text's advances and
// ink are RenderLine's with the pen at `pad`).
void DrawLabelAtPen(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, int penX,
                    float y);
// As DrawLabel, first shrinking the font (in steps of half a pixel) until the
// ink including the outline fits maxWidth.
float DrawLabelFit(Canvas& canvas, FontLibrary& fonts, LabelStyle style, const std::string& text, float x, float y,
                   Align align, float maxWidth);
// Ink width of a label including its outline.
float LabelWidth(FontLibrary& fonts, const LabelStyle& style, const std::string& text);
// The style's font shrunk until `text` fits maxWidth.
LabelStyle FitStyle(FontLibrary& fonts, LabelStyle style, const std::string& text, float maxWidth);
