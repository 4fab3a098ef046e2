// key_hint.cpp -- loading a hint set, and composing each hint with the bound
// keys into one picture, drawn like the single picture the hint used to be.
#include "screens/key_hint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "frame/draw_helpers.h"
#include "options/options.h"
#include "platform/input_devices.h"
#include "platform/resource_file.h"
#include "screens/screen_images.h"

// BoundKeyNames files the names by the options' order and LayOutHint picks them by hint action, so
// a mismatch would show the wrong key. The four directions are not compared here and must be kept
// in step by hand.
static_assert(int{kHintActionCount} == int{kActionCount} && int{kHintShot} == int{kActionShot} &&
                  int{kHintSecond} == int{kActionSecond} && int{kHintPause} == int{kActionPause},
              "the hint book names the keyboard actions in the order of the options");

namespace {

// Puts an image on the list that ReleaseKeyHints frees. The handles stored in glyphs, capCells and
// texts are only borrowed from that list.
ImageHandle Keep(KeyHints& hints, ImageHandle image) {
    hints.owned.push_back(image);
    return image;
}

// A cell to lay into the composed picture, its corner at (x, y) from the drawing origin.
struct Stamp {
    // The order of stamps in a list is the order of painting: Compose lets later ones cover
    // earlier ones.
    ImageHandle cell;
    int x, y;
};

// Must choose the same glyph as GlyphIndex in hint_layout.cpp, or the letters drawn would not
// match the advances used to place them.
int GlyphOf(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kHintFirstGlyph && code <= kHintLastGlyph ? code - kHintFirstGlyph : '?' - kHintFirstGlyph;
}

// The letters whole, then their fills over them.
void StampName(const KeyHints& hints, int type, const std::string& text, int penStart, int y,
               std::vector<Stamp>& stamps) {
    // Both passes start from the same pen, so each fill lands exactly on its letter. The fills
    // follow the 94 whole letters in the list: 'A' is cell 32 and its fill cell 126.
    const HintType& t = hints.book.types[type];
    for (int fill = 0; fill < 2; ++fill) {
        int pen = penStart;
        for (char c : text) {
            if (c == ' ') {
                pen += t.space;
                continue;
            }
            // The pen stands at column t.pen of the cell, so the cell's corner lies that far to
            // the left.
            stamps.push_back({hints.glyphs[type][fill * kHintGlyphCount + GlyphOf(c)], pen - t.pen, y});
            pen += t.advance[GlyphOf(c)];
        }
    }
}

// The cap's ends at its edges and its middle strip repeated between them
// (the strips may overlap, their columns being all alike), then its legend.
void StampCap(const KeyHints& hints, int capIndex, const PlacedHintItem& placed, std::vector<Stamp>& stamps) {
    const HintCap& cap = hints.book.caps[capIndex];
    const std::vector<ImageHandle>& cells = hints.capCells[capIndex];
    // The end cells reach beyond the cap's edge by their rim, so the picture is wider than the
    // width used in the layout.
    const int left = placed.x - cap.outside, right = placed.x + placed.width + cap.outside;
    const int top = placed.y + cap.top;
    stamps.push_back({cells[0], left, top});
    // With left 98, right 152, ends of 10 and a middle of 12, the strips start at 108, 120 and,
    // held back by the limit, 130 instead of 132, so the last one stops where the right end begins
    // at 142.
    for (int at = left + cap.end; at < right - cap.end; at += cap.middle)
        stamps.push_back({cells[1], std::min(at, right - cap.end - cap.middle), top});
    stamps.push_back({cells[2], right - cap.end, top});
    const int type = HintCapType(cap, placed.text);
    int inkLeft = 0, inkRight = 0;
    HintTextInk(hints.book.types[type], placed.text, inkLeft, inkRight);
    // The legend is centred by its ink. For a cap at 100 that is 50 wide and ink from 1 to 22, the
    // ink starts at 125 - 10.5 = 114.5, so 115, and the pen at 114.
    const float middle = static_cast<float>(placed.x) + static_cast<float>(placed.width) * 0.5f;
    const int inkAt = static_cast<int>(std::lround(middle - static_cast<float>(inkRight - inkLeft) * 0.5f));
    StampName(hints, type, placed.text, inkAt - inkLeft, placed.y + (type == cap.large ? cap.largeTop : cap.smallTop),
              stamps);
}

// Every opaque texel of the stamps, later ones over earlier ones, in one picture.
KeyHints::Composed Compose(const std::vector<Stamp>& stamps) {
    // A first pass finds the box around the stamps, a second copies them into a picture of that
    // size. Stamps without a cell are skipped in both.
    KeyHints::Composed out;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Stamp& s : stamps) {
        if (!s.cell) continue;
        left = std::min(left, s.x);
        top = std::min(top, s.y);
        right = std::max(right, s.x + s.cell->width);
        bottom = std::max(bottom, s.y + s.cell->height);
    }
    // With nothing to draw, the limits still hold their starting extremes; leaving here also
    // avoids subtracting those.
    if (right <= left || bottom <= top) return out;
    PixelSheet picture;
    picture.width = right - left;
    picture.height = bottom - top;
    picture.argb.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    for (const Stamp& s : stamps) {
        if (!s.cell) continue;
        const PixelSheet& sheet = *s.cell->sheet;
        for (int j = 0; j < s.cell->height; ++j) {
            const uint32_t* from = sheet.argb.data() + static_cast<size_t>(s.cell->y + j) * sheet.width + s.cell->x;
            uint32_t* to = picture.argb.data() + static_cast<size_t>(s.y - top + j) * picture.width + (s.x - left);
            // Texels with any alpha replace what lies below and are not blended; fully transparent
            // ones leave it showing.
            for (int i = 0; i < s.cell->width; ++i)
                if (from[i] >> 24) to[i] = from[i];
        }
    }
    // The corner is kept relative to the drawing origin and can be negative, for instance when a
    // rim reaches left of it.
    out.picture = MakeImage(std::move(picture));
    out.x = left;
    out.y = top;
    return out;
}

}  // namespace

// Anything loaded earlier is released first, so a set can be loaded again. The lists of cells
// built here run parallel to the book's types, caps and hints and are reached by the same indices.
void LoadKeyHints(const char* stem, KeyHints& hints) {
    ReleaseKeyHints(hints);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeResource((std::string(stem) + ".txt").c_str(), bytes) ||
        !ParseHintBook(std::string(bytes.begin(), bytes.end()), hints.book, error)) {
        // A failed parse may leave half a book. Emptied, it makes FindHint return null, and
        // DrawKeyHint then draws nothing.
        hints.book = HintBook{};
        return;
    }
    ImageHandle sheet = Keep(hints, LoadKeyedImage((std::string(stem) + ".png").c_str()));
    for (const HintType& type : hints.book.types) {
        std::vector<ImageHandle> cells;
        // Row 0 holds the whole letters and row 1 their fills, the order StampName counts on.
        for (int row = 0; row < 2; ++row)
            for (int g = 0; g < kHintGlyphCount; ++g)
                cells.push_back(Keep(hints, CutCell(sheet, type.cellWidth * g, type.sheetY + type.cellHeight * row,
                                                    type.cellWidth, type.cellHeight)));
        hints.glyphs.push_back(cells);
    }
    // Left end, middle strip, right end: StampCap takes them as cells 0, 1 and 2.
    for (const HintCap& cap : hints.book.caps)
        hints.capCells.push_back({Keep(hints, CutCell(sheet, cap.sheetX, cap.sheetY, cap.end, cap.height)),
                                  Keep(hints, CutCell(sheet, cap.sheetX + cap.end, cap.sheetY, cap.middle, cap.height)),
                                  Keep(hints, CutCell(sheet, cap.sheetX + cap.end + cap.middle, cap.sheetY, cap.end,
                                                      cap.height))});
    for (const Hint& hint : hints.book.hints) {
        // Keys and caps get an empty place so that a cell has the same index as its item.
        std::vector<ImageHandle> cells;
        for (const HintItem& item : hint.items)
            cells.push_back(item.kind == HintItemKind::Text
                                ? Keep(hints, CutCell(sheet, item.x, item.y, item.width, item.height))
                                : nullptr);
        hints.texts.push_back(cells);
    }
    hints.composed.resize(hints.book.hints.size());
}

// Composed pictures are not on the owned list and need their own release. Resetting the set
// afterwards leaves no stale handles behind.
void ReleaseKeyHints(KeyHints& hints) {
    for (const KeyHints::Composed& composed : hints.composed) ReleaseImage(composed.picture);
    ReleaseImages(hints.owned);
    hints = KeyHints{};
}

namespace {

// The names of the keys bound now, looked up again only when a binding changes.
const KeyHints::BoundKeys& BoundKeyNames(const KeyHints& hints) {
    // `hints` is const, yet the bound names and composed pictures are caches that drawing may
    // renew.
    KeyHints::BoundKeys& bound = hints.bound;
    bool same = bound.names.size() == static_cast<size_t>(kActionCount);
    for (int a = 0; a < kActionCount && same; ++a) same = bound.ids[a] == options.keys[a];
    if (same) return bound;
    bound.names.clear();
    bound.signature.clear();
    for (int a = 0; a < kActionCount; ++a) {
        bound.ids[a] = options.keys[a];
        bound.names.push_back(KeyNameOf(options.keys[a]));
        // The line break keeps names apart, so "A" and "BC" don't give the same signature as "AB"
        // and "C".
        bound.signature += bound.names.back() + '\n';
    }
    return bound;
}

// The hint composed for the names of the keys bound now, composed again only when they change.
const KeyHints::Composed& ComposedHint(const KeyHints& hints, const Hint* hint) {
    const KeyHints::BoundKeys& bound = BoundKeyNames(hints);
    // The index comes from the pointer's place in the book, so `hint` must point into this very
    // book, as one from FindHint does.
    KeyHints::Composed& composed = hints.composed[static_cast<size_t>(hint - hints.book.hints.data())];
    // Names are compared and not key ids, so the picture is kept if a new binding reads the same.
    if (composed.keys != bound.signature) {
        const HintLayout layout = LayOutHint(hints.book, *hint, bound.names);
        const std::vector<ImageHandle>& texts = hints.texts[static_cast<size_t>(hint - hints.book.hints.data())];
        // The pieces of text go over the key names: where they meet, the pixels
        // they share come out as the generator drew the hint whole.
        std::vector<Stamp> stamps;
        for (const PlacedHintItem& placed : layout.items) {
            const HintItem& item = hint->items[placed.item];
            if (item.kind == HintItemKind::Key) StampName(hints, hint->type, placed.text, placed.x, placed.y, stamps);
            if (item.kind == HintItemKind::Cap) StampCap(hints, item.cap, placed, stamps);
        }
        for (const PlacedHintItem& placed : layout.items) {
            const HintItem& item = hint->items[placed.item];
            if (item.kind == HintItemKind::Text) stamps.push_back({texts[placed.item], placed.x - item.pen, placed.y});
        }
        // The old picture has to go before the assignment overwrites its handle. Compose returns a
        // fresh record, so the signature and ink edges are filled in after it.
        ReleaseImage(composed.picture);
        composed = Compose(stamps);
        composed.keys = bound.signature;
        composed.inkLeft = layout.inkLeft;
        composed.inkRight = layout.inkRight;
    }
    return composed;
}

}  // namespace

// The position is cut to whole pixels once, and both the picture and the returned extent use that
// origin.
KeyHintExtent DrawKeyHint(const KeyHints& hints, const char* name, float x, float y, int opacity) {
    const int originX = static_cast<int>(x), originY = static_cast<int>(y);
    const Hint* hint = FindHint(hints.book, name);
    // An unknown name gives an extent of no width at x, so a caller can go on placing things from
    // it.
    if (!hint) return {originX, originX};
    const KeyHints::Composed& composed = ComposedHint(hints, hint);
    DrawImageAt(composed.picture, static_cast<float>(originX + composed.x), static_cast<float>(originY + composed.y),
                opacity);
    return {originX + composed.inkLeft, originX + composed.inkRight};
}

// Works on a copy, so `picture` stays as it was. The result is not put on the set's owned list,
// and ReleaseKeyHints won't free it.
ImageHandle PictureWithKeyHints(ImageHandle picture, const KeyHints& hints, const std::vector<const char*>& names) {
    if (!picture) return nullptr;
    PixelSheet sheet;
    sheet.width = picture->width;
    sheet.height = picture->height;
    sheet.argb.resize(static_cast<size_t>(sheet.width) * sheet.height);
    // The picture may be a cell within a larger sheet, so rows are copied one at a time with the
    // sheet's own width as the step.
    for (int y = 0; y < sheet.height; ++y)
        std::copy_n(picture->sheet->argb.data() + static_cast<size_t>(picture->y + y) * picture->sheet->width + picture->x,
                    sheet.width, sheet.argb.data() + static_cast<size_t>(y) * sheet.width);
    for (const char* name : names) {
        const Hint* hint = FindHint(hints.book, name);
        if (!hint) continue;
        const KeyHints::Composed& composed = ComposedHint(hints, hint);
        if (!composed.picture) continue;
        const Image& cell = *composed.picture;
        for (int j = 0; j < cell.height; ++j)
            for (int i = 0; i < cell.width; ++i) {
                // The picture's top left corner serves as the hint's drawing origin. Texels that
                // fall outside are dropped, since a composed hint can begin at a negative position
                // or reach past the edge.
                const int x = composed.x + i, y = composed.y + j;
                const uint32_t texel = cell.sheet->argb[static_cast<size_t>(j) * cell.sheet->width + i];
                if ((texel >> 24) && x >= 0 && y >= 0 && x < sheet.width && y < sheet.height)
                    sheet.argb[static_cast<size_t>(y) * sheet.width + x] = texel;
            }
    }
    return MakeImage(std::move(sheet));
}
