// text.cpp -- FreeType line setting, coverage masks and styled labels.
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

// Sets lines of UTF-8 text with FreeType as coverage masks and paints them with glow, shadow,
// outline and a gradient fill. Each path gets its face from FaceOf, which opens fonts on first
// use, keeps them here and sets the size anew. WalkLine steps through the glyphs for both
// measuring and drawing; RenderLine makes the mask, and the label functions add room for effects,
// place it and hand it to PaintLine. The library must stay open for as long as text is measured or
// drawn.
struct FontLibrary {
    FT_Library library = nullptr;
    std::string dir;
    std::map<std::string, FT_Face> faces;
};

// Opens no font yet, so a wrong directory only shows when a face is first asked for. The caller
// owns the result and ends it with CloseFontLibrary; null means FreeType did not start.
FontLibrary* OpenFontLibrary(const std::string& fontDir) {
    auto* fonts = new FontLibrary;
    if (FT_Init_FreeType(&fonts->library) != 0) {
        delete fonts;
        return nullptr;
    }
    fonts->dir = fontDir;
    return fonts;
}

void CloseFontLibrary(FontLibrary* fonts) {
    if (!fonts) return;
    // Faces go before the library, because FT_Done_FreeType destroys any that are left and their
    // handles would then be dead.
    for (auto& entry : fonts->faces) FT_Done_Face(entry.second);
    FT_Done_FreeType(fonts->library);
    delete fonts;
}

namespace {

FT_Face FaceOf(FontLibrary& fonts, const Font& font) {
    auto found = fonts.faces.find(font.face);
    FT_Face face = nullptr;
    if (found != fonts.faces.end()) {
        face = found->second;
    } else {
        std::string path = fonts.dir + "/" + font.face + ".ttf";
        if (FT_New_Face(fonts.library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
            // A missing font ends the whole program, so callers need not check for a null face.
            std::exit(1);
        }
        fonts.faces[font.face] = face;
    }
    // Done on every call, because one cached face serves all sizes and still has the last one set.
    // FreeType counts in 64ths, and at 72 dpi a point is a pixel: size 12.5 is passed as 800.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(font.size * 64)), 72, 72);
    return face;
}

// Next code point of a UTF-8 text.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    // Reads past the end give 0, so a sequence cut short by the end of the text stays inside the
    // string. The index may then pass the end, which the loop in WalkLine allows for.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(k < s.size() ? s[k] : 0); };
    uint8_t c = byte(i);
    if (c < 0x80) {
        i += 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        // Five bits from the lead byte and six from the next: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        uint32_t cp = ((c & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
        i += 2;
        return cp;
    }
    if ((c & 0xF0) == 0xE0) {
        uint32_t cp = ((c & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
        i += 3;
        return cp;
    }
    uint32_t cp = ((c & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
                  (byte(i + 3) & 0x3Fu);
    i += 4;
    return cp;
}

FT_Int32 LoadFlags(const Font& font) {
    // Crisp type is rendered at one bit per pixel, the rest in grey levels; RenderLine reads both.
    // Measuring uses the same flags, since hinting can change the advances.
    return font.hinting == Hinting::Crisp ? (FT_LOAD_TARGET_MONO | FT_LOAD_RENDER | FT_LOAD_MONOCHROME)
                                          : (FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER);
}

float CapHeightOf(FT_Face face, const Font& font) {
    // H has a flat top and stands on the baseline, so the top of its bitmap is the cap height in
    // whole pixels. If it cannot be loaded, 0.73 of the size stands in: 14.6 for size 20.
    if (FT_Load_Char(face, 'H', LoadFlags(font)) != 0) return font.size * 0.73f;
    return static_cast<float>(face->glyph->bitmap_top);
}

// Walks the glyphs of a line, handing each rendered bitmap and its pen position on.
template <typename Visit>
float WalkLine(FT_Face face, const Font& font, const std::string& text, Visit visit) {
    float pen = 0;
    FT_UInt previous = 0;
    bool kerning = FT_HAS_KERNING(face);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 is the missing-glyph box, and also marks the start of the line, so neither is
        // kerned.
        if (kerning && previous && index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            pen += delta.x / 64.0f;
        }
        // A glyph that fails to load adds no advance, and `previous` stays at the last one that
        // did load.
        if (FT_Load_Glyph(face, index, LoadFlags(font)) != 0) continue;
        // The slot is overwritten by the next load, so a visitor has to use the bitmap before it
        // returns.
        visit(face->glyph, pen);
        // Tracking follows the last glyph too, so the returned width includes it once at the end.
        pen += face->glyph->advance.x / 64.0f + font.tracking;
        previous = index;
    }
    return pen;
}

}  // namespace

TextLine RenderLine(FontLibrary& fonts, const Font& font, const std::string& utf8, int pad) {
    FT_Face face = FaceOf(fonts, font);
    TextLine line;
    line.capHeight = CapHeightOf(face, font);
    float ascent = face->size->metrics.ascender / 64.0f;
    // FreeType gives the descender as a negative number below the baseline; the sign is turned to
    // get a height.
    float descent = -face->size->metrics.descender / 64.0f;
    // A first walk that draws nothing finds the width, so the mask can be allocated before the
    // second walk fills it.
    line.advance = WalkLine(face, font, utf8, [](FT_GlyphSlot, float) {});
    line.baseline = pad + static_cast<int>(std::ceil(ascent)) + 2;
    // Padding on both sides plus a few spare pixels: an advance of 50.3 with pad 2 gives 51 + 4 +
    // 4 = 59.
    line.mask.width = static_cast<int>(std::ceil(line.advance)) + 2 * pad + 4;
    line.mask.height = line.baseline + static_cast<int>(std::ceil(descent)) + pad + 2;
    line.mask.v.assign(static_cast<size_t>(line.mask.width) * line.mask.height, 0.0f);
    WalkLine(face, font, utf8, [&](FT_GlyphSlot glyph, float pen) {
        const FT_Bitmap& bitmap = glyph->bitmap;
        // Only the drawn position is rounded. The pen keeps its fraction, so rounding errors do
        // not add up along the line.
        int left = pad + static_cast<int>(std::lround(pen)) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, mask rows count downwards.
        int top = line.baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                float value;
                // Eight pixels to a byte, leftmost in the highest bit: column 10 is bit 0x20 of
                // byte 1. Rows are `pitch` bytes apart, which can be more than the pixels need.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    value = (bitmap.buffer[row * bitmap.pitch + col / 8] & (0x80 >> (col % 8))) ? 1.0f : 0.0f;
                else
                    value = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
                int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= line.mask.width || y >= line.mask.height) continue;
                float& cell = line.mask.v[static_cast<size_t>(y) * line.mask.width + x];
                // Where neighbouring glyphs touch, their coverage adds up but stops at full.
                cell = std::min(1.0f, cell + value);
            }
    });
    // Starts with the edges crossed over, so the first inked pixel sets both. inkRight is one past
    // the last inked column.
    line.inkLeft = line.mask.width;
    line.inkRight = 0;
    for (int y = 0; y < line.mask.height; ++y)
        for (int x = 0; x < line.mask.width; ++x)
            if (line.mask.At(x, y) > 0.02f) {
                line.inkLeft = std::min(line.inkLeft, x);
                line.inkRight = std::max(line.inkRight, x + 1);
            }
    // A line without ink, such as one of spaces, gets an empty span at the pad instead of crossed
    // edges.
    if (line.inkRight <= line.inkLeft) line.inkLeft = line.inkRight = pad;
    return line;
}

float MeasureLine(FontLibrary& fonts, const Font& font, const std::string& utf8) {
    FT_Face face = FaceOf(fonts, font);
    // This is the pen's travel, not the inked width LabelWidth gives: side bearings, outer spaces
    // and trailing tracking count.
    return WalkLine(face, font, utf8, [](FT_GlyphSlot, float) {});
}

std::vector<std::string> WrapText(FontLibrary& fonts, const Font& font, const std::string& text, float width) {
    std::vector<std::string> lines;
    std::string current;
    size_t start = 0;
    // The last word ends at text.size(), and start then becomes one more, which ends the loop.
    // Empty text makes one pass with an empty word and gives no lines.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        std::string candidate = current.empty() ? word : current + " " + word;
        // Breaks only when the line already holds something, so a single word wider than `width`
        // gets its own line and sticks out.
        if (!current.empty() && MeasureLine(fonts, font, candidate) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        start = end + 1;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

Mask Dilate(const Mask& mask, float radius) {
    if (radius <= 0) return mask;
    // The result has the same size as the input, so growth past the border is lost. Callers leave
    // room through the pad.
    Mask out;
    out.width = mask.width;
    out.height = mask.height;
    out.v.assign(mask.v.size(), 0.0f);
    int reach = static_cast<int>(std::ceil(radius + 0.5f));
    std::vector<float> weights;
    std::vector<int> offsets;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // A disc with a soft edge: full weight up to radius - 0.5, none from radius + 0.5. For
            // radius 1 the four neighbours get 0.5 and the diagonals about 0.09.
            float w = Clamp01(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
            if (w <= 0) continue;
            weights.push_back(w);
            offsets.push_back(dx);
            offsets.push_back(dy);
        }
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            // Takes the strongest neighbour rather than a sum, so partly covered edges do not pile
            // up into a solid rim. Full coverage cannot be beaten, so the search stops there.
            for (size_t k = 0; k < weights.size() && best < 1.0f; ++k)
                best = std::max(best, mask.At(x + offsets[2 * k], y + offsets[2 * k + 1]) * weights[k]);
            out.v[static_cast<size_t>(y) * mask.width + x] = best;
        }
    return out;
}

namespace {

// Pixels of room the effects need around the glyphs.
int EffectPad(const LabelStyle& style) {
    float shadow = std::max(std::fabs(style.shadowX), std::fabs(style.shadowY));
    // The glow is allowed 2.5 times its radius. An outline of 2, a shadow of 3 and a glow of 4
    // need 15, plus 2 spare: 17.
    return static_cast<int>(std::ceil(style.outlineWidth + shadow + style.glowRadius * 2.5f)) + 2;
}

}  // namespace

float LabelWidth(FontLibrary& fonts, const LabelStyle& style, const std::string& text) {
    // A small pad is enough, because only the ink is measured and the outline is added by
    // arithmetic.
    TextLine line = RenderLine(fonts, style.font, text, 2);
    return static_cast<float>(line.inkRight - line.inkLeft) + 2 * style.outlineWidth;
}

// Shrinks in half-point steps, rendering the text anew each time. It stops once the size is 6 or
// less, so very long text can still be wider than maxWidth.
LabelStyle FitStyle(FontLibrary& fonts, LabelStyle style, const std::string& text, float maxWidth) {
    while (style.font.size > 6 && LabelWidth(fonts, style, text) > maxWidth) style.font.size -= 0.5f;
    return style;
}

namespace {

// The line's mask with its top-left corner at (left, top): glow, shadow, outline, then the fill.
void PaintLine(Canvas& canvas, const LabelStyle& style, const TextLine& line, int left, int top) {
    // With no outline this is the plain mask, so glow and shadow work for bare text as well.
    Mask outline = Dilate(line.mask, style.outlineWidth);
    float capTop = static_cast<float>(line.baseline) - line.capHeight;

    if (style.glowRadius > 0 && style.glowAmount > 0) {
        Canvas glow = MakeCanvas(line.mask.width, line.mask.height, Colour{0, 0, 0, 0});
        for (int j = 0; j < glow.height; ++j)
            for (int i = 0; i < glow.width; ++i) glow.At(i, j) = WithAlpha(style.glow, outline.At(i, j));
        glow = Blur(glow, style.glowRadius);
        for (int j = 0; j < glow.height; ++j)
            for (int i = 0; i < glow.width; ++i) {
                // Only the blurred alpha is used; the colour comes from the style, so blurring
                // against the transparent surround cannot tint it.
                const Colour& c = glow.At(i, j);
                AddLight(canvas, left + i, top + j, style.glow, c.a * style.glowAmount);
            }
    }
    if (style.shadowX != 0 || style.shadowY != 0) {
        int sx = static_cast<int>(std::lround(style.shadowX)), sy = static_cast<int>(std::lround(style.shadowY));
        // The shadow is cast by the outlined shape, and is painted before outline and fill so that
        // both cover it.
        for (int j = 0; j < outline.height; ++j)
            for (int i = 0; i < outline.width; ++i)
                BlendPixel(canvas, left + i + sx, top + j + sy, style.shadow, outline.At(i, j));
    }
    if (style.outlineWidth > 0)
        for (int j = 0; j < outline.height; ++j)
            for (int i = 0; i < outline.width; ++i)
                BlendPixel(canvas, left + i, top + j, style.outline, outline.At(i, j));
    for (int j = 0; j < line.mask.height; ++j) {
        // Runs from 0 at the top of the capitals to 1 at the baseline, taken at pixel centres;
        // accents and descenders get the plain end colours. With cap height 14 the first row gives
        // 0.5 / 14, about 0.04.
        float t = Clamp01((j + 0.5f - capTop) / std::max(1.0f, line.capHeight));
        Colour fill = Mix(style.top, style.bottom, t);
        for (int i = 0; i < line.mask.width; ++i) BlendPixel(canvas, left + i, top + j, fill, line.mask.At(i, j));
    }
}

// Centres the capitals on y. For y 100, cap height 14 and baseline 20 the baseline lands on 107
// and the mask starts at 87.
int LineTop(const TextLine& line, float y) { return static_cast<int>(std::lround(y + line.capHeight * 0.5f)) - line.baseline; }

}  // namespace

float DrawLabel(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, float x,
                float y, Align align) {
    int pad = EffectPad(style);
    TextLine line = RenderLine(fonts, style.font, text, pad);
    float inkWidth = static_cast<float>(line.inkRight - line.inkLeft);
    // Alignment goes by the ink and its outline, not the pen, so the outline's outer edge meets x
    // on the left or right. Shadow and glow may reach past it.
    float inkX = align == Align::Left ? x + style.outlineWidth
                 : align == Align::Centre ? x - inkWidth * 0.5f
                                          : x - inkWidth - style.outlineWidth;
    // Whole-pixel placement keeps crisp type crisp.
    int left = static_cast<int>(std::lround(inkX)) - line.inkLeft;
    PaintLine(canvas, style, line, left, LineTop(line, y));
    return inkWidth + 2 * style.outlineWidth;
}

void DrawLabelAtPen(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, int penX,
                    float y) {
    int pad = EffectPad(style);
    TextLine line = RenderLine(fonts, style.font, text, pad);
    // RenderLine puts the pen's start at column `pad`, so this keeps the side bearing that
    // DrawLabel removes. The first glyph therefore sits where normal typesetting from penX would
    // place it.
    PaintLine(canvas, style, line, penX - pad, LineTop(line, y));
}

float DrawLabelFit(Canvas& canvas, FontLibrary& fonts, LabelStyle style, const std::string& text, float x, float y,
                   Align align, float maxWidth) {
    // Works on a copy, so the caller's style keeps its size; the returned width is that of the
    // shrunken text.
    style = FitStyle(fonts, style, text, maxWidth);
    return DrawLabel(canvas, fonts, style, text, x, y, align);
}
