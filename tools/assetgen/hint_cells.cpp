// hint_cells.cpp -- glyph, text and cap cells of the hint sheets, and the hints drawn as the game draws them.
#include "hint_cells.h"

#include <algorithm>
#include <cmath>

#include "sprites.h"

namespace {

// Lettering and key caps are cut into small cells here, and a whole hint is put together again
// from them. Text is placed by its pen column rather than its paint, so each cell's pen offset is
// subtracted when it is pasted. MeasureType has to run before PaintGlyphCells, which takes its
// cell size and pen from it. OverPicture and FromWhole give cells the colours they have on the
// page, dithered by page position so they match their surroundings. Problems are added to
// shop.errors and the work goes on.
constexpr int kSpare = 40;  // room around text while its paint is measured

// Columns [first, end) that hold any paint; false for a blank canvas.
bool PaintedColumns(const Canvas& canvas, int& first, int& end) {
    // The bounds start crossed over, so a blank canvas leaves them that way and the last test
    // fails; both outputs are overwritten even then.
    first = canvas.width;
    end = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.At(x, y).a > 0) {
                first = std::min(first, x);
                end = std::max(end, x + 1);
            }
    return end > first;
}

bool PaintedRow(const Canvas& canvas, int y) {
    for (int x = 0; x < canvas.width; ++x)
        if (canvas.At(x, y).a > 0) return true;
    return false;
}

// The text drawn with its pen at kSpare in a canvas as high as the type's cells.
Canvas Spread(Workshop& shop, const HintLook& look, const std::string& text, float advance) {
    Canvas canvas = MakeCanvas(static_cast<int>(std::ceil(advance)) + 2 * kSpare, look.cellHeight, Colour{0, 0, 0, 0});
    DrawLabelAtPen(canvas, *shop.fonts, look.style, text, kSpare, look.middle);
    // Paint in the outermost rows is taken as a sign that the text was cut off, so a type's cells
    // need at least one clear row above and below.
    if (PaintedRow(canvas, 0) || PaintedRow(canvas, canvas.height - 1))
        shop.errors.push_back("hint text '" + text + "' does not fit the height of its cells");
    return canvas;
}

// Gives the ink's edges relative to the pen; the left one is negative when ink starts before it.
void InkFromPen(Workshop& shop, const LabelStyle& style, const std::string& text, int& left, int& right) {
    TextLine line = RenderLine(*shop.fonts, style.font, text, kSpare);
    left = line.inkLeft - kSpare;
    right = line.inkRight - kSpare;
}

// Pastes a keyed cell's opaque pixels into a picture.
void Paste(Picture& picture, const Canvas& cell, int x, int y) {
    const Picture keyed = KeyOut(cell, SpriteOutline());
    for (int j = 0; j < keyed.height; ++j)
        for (int i = 0; i < keyed.width; ++i) {
            const uint8_t* p = &keyed.rgb[(static_cast<size_t>(j) * keyed.width + i) * 3];
            const int u = x + i, v = y + j;
            // Key-coloured pixels leave the picture as it was, and pixels beyond its edges are
            // dropped, so a cell may hang over the border.
            if ((p[0] == 255 && p[1] == 0 && p[2] == 255) || u < 0 || v < 0 || u >= picture.width || v >= picture.height)
                continue;
            std::copy(p, p + 3, &picture.rgb[(static_cast<size_t>(v) * picture.width + u) * 3]);
        }
}

void PasteName(Picture& picture, const HintSheet& sheet, const HintBook& book, int type, const std::string& text,
               int penStart, int y) {
    const HintType& t = book.types[type];
    // Whole glyphs go down first and the bare fills in a second pass; otherwise a glyph's outline
    // or shadow could cover the fill of the one before it.
    for (int fill = 0; fill < 2; ++fill) {
        int pen = penStart;
        for (char c : text) {
            if (c == ' ') {
                pen += t.space;
                continue;
            }
            const int code = static_cast<unsigned char>(c);
            // A character outside the glyph range is shown as a question mark.
            const int g =
                code >= kHintFirstGlyph && code <= kHintLastGlyph ? code - kHintFirstGlyph : '?' - kHintFirstGlyph;
            Paste(picture, sheet.glyphs[type][fill * kHintGlyphCount + g], pen - t.pen, y);
            pen += t.advance[g];
        }
    }
}

}  // namespace

HintType MeasureType(Workshop& shop, const HintLook& look) {
    HintType type;
    type.cellHeight = look.cellHeight;
    int before = 0, after = 0;
    for (int g = 0; g < kHintGlyphCount; ++g) {
        const std::string text(1, static_cast<char>(kHintFirstGlyph + g));
        const float advance = MeasureLine(*shop.fonts, look.style.font, text);
        type.advance[g] = static_cast<int>(std::lround(advance));
        // Key names are set by whole-pixel steps, so a fractional advance would drift from the
        // text drawn in one go.
        if (std::fabs(advance - static_cast<float>(type.advance[g])) > 1e-3f)
            shop.errors.push_back("the advance of '" + text + "' falls between pixels");
        InkFromPen(shop, look.style, text, type.inkLeft[g], type.inkRight[g]);
        int first = 0, end = 0;
        if (PaintedColumns(Spread(shop, look, text, advance), first, end)) {
            // The cell must hold the widest reach on either side of the pen over all glyphs. Paint
            // from column 37 to 52 reaches 3 before the pen and 12 after; if no glyph reaches
            // further, cells are 15 wide with the pen at 3.
            before = std::max(before, kSpare - first);
            after = std::max(after, end - kSpare);
        }
    }
    type.pen = before;
    type.cellWidth = before + after;
    type.space = static_cast<int>(std::lround(MeasureLine(*shop.fonts, look.style.font, " ")));
    return type;
}

std::vector<Canvas> PaintGlyphCells(Workshop& shop, const HintLook& look, const HintType& type,
                                    const Canvas* under, int x, int y) {
    std::vector<Canvas> cells, fills;
    LabelStyle bare = look.style;  // the fill alone
    bare.outlineWidth = 0;
    bare.shadowX = bare.shadowY = 0;
    bare.glowAmount = 0;
    for (int g = 0; g < kHintGlyphCount; ++g) {
        const std::string text(1, static_cast<char>(kHintFirstGlyph + g));
        Canvas cell = MakeCanvas(type.cellWidth, type.cellHeight, Colour{0, 0, 0, 0});
        DrawLabelAtPen(cell, *shop.fonts, look.style, text, type.pen, look.middle);
        if (under) cell = OverPicture(cell, *under, x, y);
        Canvas fill = MakeCanvas(type.cellWidth, type.cellHeight, Colour{0, 0, 0, 0});
        DrawLabelAtPen(fill, *shop.fonts, bare, text, type.pen, look.middle);
        // The bare drawing serves only as a mask: its painted pixels take their colours from the
        // finished cell, so the second pass repaints the same colours instead of altering edges.
        for (size_t i = 0; i < fill.pixels.size(); ++i)
            fill.pixels[i] = fill.pixels[i].a > 0 ? cell.pixels[i] : Colour{0, 0, 0, 0};
        cells.push_back(cell);
        fills.push_back(fill);
    }
    // Glyph g's fill ends up at kHintGlyphCount + g, the index PasteName relies on.
    cells.insert(cells.end(), fills.begin(), fills.end());
    return cells;
}

TextCell DrawTextCell(Workshop& shop, const HintLook& look, const std::string& text) {
    TextCell out;
    const Canvas spread = Spread(shop, look, text, MeasureLine(*shop.fonts, look.style.font, text));
    int first = 0, end = 0;
    // Blank text still yields a cell, one empty column wide with its pen at 0.
    if (!PaintedColumns(spread, first, end)) first = end = kSpare;
    out.cell = Crop(spread, first, 0, std::max(1, end - first), spread.height);
    out.pen = kSpare - first;
    InkFromPen(shop, look.style, text, out.inkLeft, out.inkRight);
    return out;
}

Canvas OverPicture(const Canvas& cell, const Canvas& under, int x, int y) {
    Canvas merged = Crop(under, x, y, cell.width, cell.height);
    Blit(merged, cell, 0, 0);
    Canvas out = MakeCanvas(cell.width, cell.height, Colour{0, 0, 0, 0});
    for (int j = 0; j < cell.height; ++j)
        for (int i = 0; i < cell.width; ++i) {
            // Merging covers the cell's full rectangle, so unpainted pixels are left out here to
            // keep the picture's background from being baked into the cell. Partly covered pixels
            // come out opaque, already blended.
            if (cell.At(i, j).a <= 0) continue;
            const Colour& m = merged.At(i, j);
            const float dither = DitherOffset(x + i, y + j);
            out.At(i, j) = Colour{m.r * m.a + dither, m.g * m.a + dither, m.b * m.a + dither, 1};
        }
    return out;
}

Canvas FromWhole(const Canvas& cell, const Canvas& whole, int x, int y, bool opaque) {
    Canvas out = MakeCanvas(cell.width, cell.height, Colour{0, 0, 0, 0});
    for (int j = 0; j < cell.height; ++j)
        for (int i = 0; i < cell.width; ++i) {
            const int u = x + i, v = y + j;
            // The cell decides only which pixels are taken; their colours come from the whole
            // drawing.
            if (cell.At(i, j).a <= 0 || u < 0 || v < 0 || u >= whole.width || v >= whole.height) continue;
            const Colour& c = whole.At(u, v);
            const float dither = DitherOffset(u, v);
            out.At(i, j) = opaque ? Colour{c.r * c.a + dither, c.g * c.a + dither, c.b * c.a + dither, 1} : c;
        }
    return out;
}

Canvas OverWhole(const Canvas& words, const Canvas* under) {
    if (!under) return words;
    Canvas whole = *under;
    Blit(whole, words, 0, 0);
    return whole;
}

CapCells DrawCapCells(Workshop& shop, const CapHintPlan& look) {
    constexpr int kOutside = 4;  // the rim and its soft edge
    constexpr int kInner = 8;    // the rounded corners and the lower lip's ends
    const std::string what = "cap " + look.name;
    const int left = static_cast<int>(std::lround(look.cx - look.width * 0.5f));
    const int top = static_cast<int>(std::lround(look.cy - look.height * 0.5f));
    const int width = static_cast<int>(std::lround(look.width)), height = static_cast<int>(std::lround(look.height));
    CapCells out;
    // The cap is painted on a full page so that its coordinates, and later the dither, are those
    // of the page.
    out.body = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
    look.paintCap(out.body, look.cx, look.cy, look.width, look.height);
    for (int y = 0; y < out.body.height; ++y)
        for (int x = 0; x < out.body.width; ++x) {
            const bool inside = x >= left - kOutside && x < left + width + kOutside && y >= top - kOutside &&
                                y < top + height + kOutside;
            if (!inside && out.body.At(x, y).a > 0) {
                shop.errors.push_back(what + ": paint outside its cells");
                // Moving y to the end stops the outer loop too, so one error is reported instead
                // of one per pixel.
                y = out.body.height;
                break;
            }
        }
    const int rows = height + 2 * kOutside, cellTop = top - kOutside;
    // Every column between the ends is alike: any stretch of them fills the middle.
    for (int x = left + kInner + 1; x < left + width - kInner; ++x)
        for (int y = cellTop; y < cellTop + rows; ++y) {
            const Colour& a = out.body.At(x, y);
            const Colour& b = out.body.At(left + kInner, y);
            // Each column is compared with the one at left + kInner, where the middle cell is cut;
            // a gradient running sideways would fail here.
            if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) + std::fabs(a.a - b.a) > 1e-5f) {
                shop.errors.push_back(what + ": its middle columns differ");
                x = left + width;
                break;
            }
        }
    HintCap& cap = out.cap;
    cap.height = rows;
    cap.outside = kOutside;
    cap.end = kOutside + kInner;
    cap.minWidth = static_cast<int>(std::lround(look.minWidth));
    // The narrowest cap holds the middle cell exactly once: a minWidth of 30 less two ends of 8
    // leaves 14.
    cap.middle = cap.minWidth - 2 * kInner;
    cap.top = cellTop;
    cap.large = look.large;
    cap.small = look.small;
    if (cap.middle < 1 || width < cap.minWidth) shop.errors.push_back(what + ": narrower than its ends");
    const Canvas& under = *look.under;
    // The right end begins 8 pixels inside the cap's right edge, mirroring the left end, which
    // stops 8 pixels inside the left one.
    const int rightEnd = left + width + kOutside - cap.end;
    out.cells = {OverPicture(Crop(out.body, left - kOutside, cellTop, cap.end, rows), under, left - kOutside, cellTop),
                 OverPicture(Crop(out.body, left + kInner, cellTop, cap.middle, rows), under, left + kInner, cellTop),
                 OverPicture(Crop(out.body, rightEnd, cellTop, cap.end, rows), under, rightEnd, cellTop)};
    return out;
}

Picture DrawHintAsGame(const HintSheet& sheet, const HintBook& book, int index) {
    const Hint& hint = book.hints[index];
    const Canvas* under = sheet.unders[index];
    Picture picture;
    if (under) {
        picture = Flatten(*under, true);
    } else {
        picture.width = 640;
        picture.height = 480;
        picture.rgb.assign(static_cast<size_t>(640) * 480 * 3, 0);
        // With green left at 0, red and blue at 255 make the key colour, so a hint without a
        // picture stands on a transparent page.
        for (size_t i = 0; i < picture.rgb.size(); i += 3) picture.rgb[i] = picture.rgb[i + 2] = 255;
    }
    const HintLayout layout = LayOutHint(book, hint, DefaultKeyNames());
    for (const PlacedHintItem& placed : layout.items) {
        const HintItem& item = hint.items[placed.item];
        // Text waits for the second loop, so that it lies over caps and key names.
        if (item.kind == HintItemKind::Text) {
            continue;
        } else if (item.kind == HintItemKind::Key) {
            PasteName(picture, sheet, book, hint.type, placed.text, placed.x, placed.y);
        } else {
            const HintCap& cap = book.caps[item.cap];
            const std::vector<Canvas>& cells = sheet.caps[item.cap];
            const int left = placed.x - cap.outside, right = placed.x + placed.width + cap.outside;
            const int top = placed.y + cap.top;
            Paste(picture, cells[0], left, top);
            // The last middle cell is pulled back to end flush with the right end; the overlap
            // doesn't show because the columns are alike. For a cap 40 wide at x 100, the middle
            // runs from 108 to 132, so cells 14 wide go at 108 and 118.
            for (int at = left + cap.end; at < right - cap.end; at += cap.middle)
                Paste(picture, cells[1], std::min(at, right - cap.end - cap.middle), top);
            Paste(picture, cells[2], right - cap.end, top);
            const int type = HintCapType(cap, placed.text);
            int inkLeft = 0, inkRight = 0;
            HintTextInk(book.types[type], placed.text, inkLeft, inkRight);
            const float middle = static_cast<float>(placed.x) + static_cast<float>(placed.width) * 0.5f;
            // The name is centred by its ink, not its advance. With the middle at 120 and ink from
            // 1 to 21, the ink starts at 110, so the pen goes to 109.
            const int inkAt = static_cast<int>(std::lround(middle - static_cast<float>(inkRight - inkLeft) * 0.5f));
            PasteName(picture, sheet, book, type, placed.text, inkAt - inkLeft,
                      placed.y + (type == cap.large ? cap.largeTop : cap.smallTop));
        }
    }
    for (const PlacedHintItem& placed : layout.items) {
        const HintItem& item = hint.items[placed.item];
        // `texts` is indexed by the item's position in the hint, not by counting text pieces.
        if (item.kind == HintItemKind::Text) Paste(picture, sheet.texts[index][placed.item], placed.x - item.pen, placed.y);
    }
    return picture;
}
