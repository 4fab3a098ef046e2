// lettering.cpp -- house type styles, text cells, the cursor mark and the twist badges.
#include "lettering.h"

#include <algorithm>
#include <cmath>

#include "sprites.h"

// Builds the text styles and paints captions, sheet cells, the cursor, badges and the logo onto
// canvases. The style functions only fill in a LabelStyle, which the callers hand on to the
// fitting and drawing functions of text.h. A cell is drawn on its own transparent canvas and then
// copied by PlaceCell, which reports clipped art in shop.errors. The cursor, badge and logo are
// built back to front, with dark edges laid down before the faces that cover them.
LabelStyle HeadingStyle(float size) {
    LabelStyle s;
    s.font = Font{"DejaVuSans-Bold", size};
    s.top = Rgb(255, 248, 190);
    s.bottom = Rgb(255, 150, 40);
    s.outline = Rgb(30, 12, 24);
    s.outlineWidth = std::max(1.5f, size / 14.0f);
    return s;
}

LabelStyle MenuStyle(float size) {
    LabelStyle s;
    s.font = Font{"DejaVuSans-Bold", size};
    s.top = Rgb(255, 255, 255);
    s.bottom = Rgb(120, 210, 255);
    s.outline = SpriteOutline();
    // The outline grows with the type but keeps a floor of 1.5: size 24 gives 2, and sizes below
    // 18 stay at 1.5.
    s.outlineWidth = std::max(1.5f, size / 12.0f);
    return s;
}

LabelStyle BodyStyle(float size) {
    LabelStyle s;
    s.font = Font{"DejaVuSans", size};
    s.top = Rgb(226, 234, 248);
    s.bottom = Rgb(200, 212, 236);
    s.outline = SpriteOutline();
    s.outlineWidth = 0;
    return s;
}

LabelStyle HudStyle(float size) {
    LabelStyle s;
    s.font = Font{"DejaVuSansCondensed-Bold", size};
    s.top = Rgb(40, 76, 140);
    s.bottom = Rgb(12, 30, 70);
    s.outline = SpriteOutline();
    s.outlineWidth = 0;
    return s;
}

Canvas CaptionCell(FontLibrary& fonts, const LabelStyle& style, const std::string& text, int width, int height,
                   Align align, float inset) {
    Canvas cell = MakeCanvas(width, height, Colour{0, 0, 0, 0});
    // x is the point the alignment hangs from. The inset comes off both sides of the room, so a
    // cell 40 wide with inset 1 fits its text to 38 and keeps the border columns free for
    // PlaceCell's check.
    float x = align == Align::Left ? inset : align == Align::Centre ? width * 0.5f : width - inset;
    DrawLabelFit(cell, fonts, style, text, x, height * 0.5f, align, width - 2 * inset);
    return cell;
}

std::vector<std::string> Digits() {
    std::vector<std::string> digits;
    for (int d = 0; d < 10; ++d) digits.push_back(std::to_string(d));
    return digits;
}

LabelStyle FitAll(FontLibrary& fonts, LabelStyle style, const std::vector<std::string>& texts, float width,
                  float inset) {
    // Each pass starts from the style the last one returned, so the tightest text decides the size
    // for the whole set. The inset should match the one later given to CaptionCell.
    for (const std::string& text : texts) style = FitStyle(fonts, style, text, width - 2 * inset);
    return style;
}

void PlaceCell(Workshop& shop, Canvas& sheet, const Canvas& cell, int x, int y, const std::string& name,
               bool mayTouchBorder) {
    bool touches = false;
    for (int j = 0; j < cell.height; ++j)
        for (int i = 0; i < cell.width; ++i) {
            bool border = i == 0 || j == 0 || i == cell.width - 1 || j == cell.height - 1;
            // Faint edge pixels below half alpha may reach the border; only stronger ones count as
            // touching.
            if (border && cell.At(i, j).a >= 0.5f) touches = true;
            // Pixels replace what the sheet holds instead of blending with it, and fully clear
            // ones leave it as it was. The cell is copied even when an error follows.
            if (cell.At(i, j).a > 0) sheet.At(x + i, y + j) = cell.At(i, j);
        }
    if (touches && !mayTouchBorder) shop.errors.push_back("cell " + name + " touches its border (clipped?)");
}

void PaintCursor(Canvas& canvas, const Frame& frame, float size) {
    float h = size * 0.5f;
    // For size 20, h is 10: the tip is at x 10, the back corners at (-8, -9) and (-8, 9), and the
    // notch between them at x -3.5.
    std::vector<float> points = {h, 0, -h * 0.8f, -h * 0.9f, -h * 0.35f, 0, -h * 0.8f, h * 0.9f};
    auto shape = [points](float x, float y) { return SdPolygon(x, y, points) - 0.6f; };
    // Dividing by the scale keeps the outline 1.6 canvas pixels wide at any frame scale.
    FillShapeColour(canvas, frame, -h - 3, -h - 3, h + 3, h + 3,
                    [&](float x, float y) { return shape(x, y) - 1.6f / frame.scale; }, SpriteOutline());
    FillShape(canvas, frame, -h - 1, -h - 1, h + 1, h + 1, shape, [h](float, float y, float d) {
        Colour c = Mix(Rgb(255, 255, 255), Rgb(60, 200, 255), Clamp01((y + h) / (2 * h)));
        // d is negative inside the shape, so this tints a band just within the edge.
        if (d > -1.2f) c = Mix(c, Rgb(255, 230, 120), 0.5f);
        return c;
    });
}

Colour TwistColour(int twist) {
    static const Colour colours[4] = {Rgb(255, 80, 50), Rgb(255, 190, 30), Rgb(60, 190, 255), Rgb(60, 230, 120)};
    // Out-of-range twists take the nearest colour: -1 gives the first, 7 the last.
    return colours[std::clamp(twist, 0, 3)];
}

void PaintTwistBadge(Canvas& canvas, FontLibrary& fonts, int twist, const std::string& text, float cx, float cy,
                     float width, float height) {
    Colour colour = TwistColour(twist);
    // The 2 pixels held back leave room for the 1.5 outline: a badge 60 wide has hw 28 and ends
    // 29.5 from its centre.
    float hw = width * 0.5f - 2, hh = height * 0.5f - 2;
    auto plate = [hw, hh](float x, float y) { return SdBox(x, y, 0, 0, hw, hh, hh * 0.7f); };
    Frame frame{cx, cy, 1, 0};
    FillShapeColour(canvas, frame, -hw - 3, -hh - 3, hw + 3, hh + 3, [&](float x, float y) { return plate(x, y) - 1.5f; },
                    SpriteOutline());
    FillShape(canvas, frame, -hw - 1, -hh - 1, hw + 1, hh + 1, plate, [&](float, float y, float d) {
        float t = Clamp01((y + hh) / (2 * hh));
        Colour c = Mix(Shade(colour, 0.55f), Shade(colour, 0.22f), t);
        if (d > -1.6f) c = Mix(colour, Rgb(255, 255, 255), 0.35f);  // bright rim
        return WithAlpha(c, 1);
    });
    LabelStyle style = MenuStyle(height * 0.52f);
    // These settings replace MenuStyle's own, so they must come after it.
    style.top = Rgb(255, 255, 255);
    style.bottom = Mix(colour, Rgb(255, 255, 255), 0.55f);
    style.outlineWidth = 1.5f;
    style.font.hinting = height < 26 ? Hinting::Crisp : Hinting::Smooth;
    // The text keeps clear of the rounded ends: a 60 by 24 badge has hh 10 and leaves 44 for the
    // caption.
    DrawLabelFit(canvas, fonts, style, text, cx, cy, Align::Centre, width - hh * 1.6f);
}

void PaintLogo(Canvas& canvas, FontLibrary& fonts, const std::string& text, float cx, float cy, float size) {
    Font font{"DejaVuSans-BoldOblique", size, Hinting::Smooth, size * 0.02f};
    // The padding must hold the widened halo and its blur. At size 100 it is 40, of which the halo
    // takes 9.
    int pad = static_cast<int>(size * 0.4f);
    TextLine line = RenderLine(fonts, font, text, pad);
    // Centres the ink itself across cx, and the capitals about cy: with capitals 72 high and cy
    // 100, the baseline falls on row 136.
    int left = static_cast<int>(std::lround(cx - (line.inkLeft + line.inkRight) * 0.5f));
    int top = static_cast<int>(std::lround(cy + line.capHeight * 0.5f)) - line.baseline;
    float capTop = line.baseline - line.capHeight;
    Mask outline = Dilate(line.mask, size * 0.06f);
    Mask halo = Dilate(line.mask, size * 0.09f);
    // Glow behind everything.
    Canvas glow = MakeCanvas(line.mask.width, line.mask.height, Colour{0, 0, 0, 0});
    for (int j = 0; j < glow.height; ++j)
        for (int i = 0; i < glow.width; ++i) glow.At(i, j) = WithAlpha(Rgb(40, 170, 255), halo.At(i, j));
    glow = Blur(glow, size * 0.14f);
    // Only the blurred alpha is used here. The light is added to the picture, so it has to go down
    // before the solid layers.
    for (int j = 0; j < glow.height; ++j)
        for (int i = 0; i < glow.width; ++i) AddLight(canvas, left + i, top + j, Rgb(40, 170, 255), glow.At(i, j).a * 0.8f);
    for (int j = 0; j < outline.height; ++j)
        for (int i = 0; i < outline.width; ++i) {
            // The halo reaches further than the outline, so a light blue ring is left showing
            // around the dark edge.
            BlendPixel(canvas, left + i, top + j, Rgb(120, 220, 255), halo.At(i, j) * 0.9f);
            BlendPixel(canvas, left + i, top + j, Rgb(6, 10, 30), outline.At(i, j));
        }
    for (int j = 0; j < line.mask.height; ++j) {
        // t runs from 0 at the top of the capitals to 1 at the baseline; ink beyond either end is
        // clamped to the end colours.
        float t = (j + 0.5f - capTop) / line.capHeight;
        // Chrome: bright sky above a sharp horizon, deep blue below it, a light ground.
        Colour c = t < 0.52f ? Mix(Rgb(255, 255, 255), Rgb(150, 220, 255), Clamp01(t / 0.52f))
                             : Mix(Rgb(20, 70, 180), Rgb(120, 230, 255), Clamp01((t - 0.52f) / 0.48f));
        for (int i = 0; i < line.mask.width; ++i) {
            float m = line.mask.At(i, j);
            if (m <= 0) continue;
            // A white edge along the tops of the letters.
            float above = line.mask.At(i, j - 2);
            // Ink with nothing two rows above it turns 80 percent white; deeper inside the letter
            // the difference is 0 and the gradient stays.
            Colour px = Mix(c, Rgb(255, 255, 255), Clamp01(m - above) * 0.8f);
            BlendPixel(canvas, left + i, top + j, px, m);
        }
    }
}

float DrawParagraph(Canvas& canvas, FontLibrary& fonts, const LabelStyle& style, const std::string& text, float x,
                    float y, float width, float lineHeight, Align align) {
    // The wrap uses the font alone, without the outline's width. Three lines from y 100 at 20
    // apart return 160, ready for the next paragraph.
    for (const std::string& line : WrapText(fonts, style.font, text, width)) {
        DrawLabel(canvas, fonts, style, line, x, y, align);
        y += lineHeight;
    }
    return y;
}
