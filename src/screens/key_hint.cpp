// key_hint.cpp -- loading a hint set and drawing its hints with the bound keys.
#include "screens/key_hint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "options/options.h"
#include "platform/input_devices.h"
#include "platform/resource_file.h"
#include "shell/draw_helpers.h"

static_assert(kHintActionCount == kActionCount, "the hint book names every keyboard action");

namespace {

ImageHandle Keep(KeyHints& hints, ImageHandle image) {
    hints.owned.push_back(image);
    return image;
}

void DrawCell(ImageHandle cell, int x, int y, int opacity, int level) {
    DrawTintedImageAt(cell, static_cast<float>(x), static_cast<float>(y), level, level, level, opacity);
}

void DrawName(const KeyHints& hints, int type, const std::string& text, int pen, int y, int opacity, int level) {
    const HintType& t = hints.book.types[type];
    for (char c : text) {
        if (c == ' ') {
            pen += t.space;
            continue;
        }
        const int code = static_cast<unsigned char>(c);
        const int g = code >= kHintFirstGlyph && code <= kHintLastGlyph ? code - kHintFirstGlyph : '?' - kHintFirstGlyph;
        DrawCell(hints.glyphs[type][g], pen - t.pen, y, opacity, level);
        pen += t.advance[g];
    }
}

// The cap's ends at its edges and its middle strip repeated between them;
// the strips may overlap, their columns being all alike.
void DrawCap(const KeyHints& hints, int capIndex, const PlacedHintItem& placed, int x, int y, int opacity, int level) {
    const HintCap& cap = hints.book.caps[capIndex];
    const std::vector<ImageHandle>& cells = hints.capCells[capIndex];
    const int left = x + placed.x - cap.outside, right = x + placed.x + placed.width + cap.outside;
    const int top = y + placed.y + cap.top;
    DrawCell(cells[0], left, top, opacity, level);
    for (int at = left + cap.end; at < right - cap.end; at += cap.middle)
        DrawCell(cells[1], std::min(at, right - cap.end - cap.middle), top, opacity, level);
    DrawCell(cells[2], right - cap.end, top, opacity, level);
    const int type = HintCapType(cap, placed.text);
    int inkLeft = 0, inkRight = 0;
    HintTextInk(hints.book.types[type], placed.text, inkLeft, inkRight);
    const float middle = static_cast<float>(x + placed.x) + static_cast<float>(placed.width) * 0.5f;
    const int inkAt = static_cast<int>(std::lround(middle - static_cast<float>(inkRight - inkLeft) * 0.5f));
    const int legendTop = y + placed.y + (type == cap.large ? cap.largeTop : cap.smallTop);
    DrawName(hints, type, placed.text, inkAt - inkLeft, legendTop, opacity, level);
}

}  // namespace

void LoadKeyHints(const char* stem, KeyHints& hints) {
    ReleaseKeyHints(hints);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeResource((std::string(stem) + ".txt").c_str(), bytes) ||
        !ParseHintBook(std::string(bytes.begin(), bytes.end()), hints.book, error)) {
        hints.book = HintBook{};
        return;
    }
    ImageHandle sheet = Keep(hints, LoadKeyedImage((std::string(stem) + ".png").c_str()));
    for (const HintType& type : hints.book.types) {
        std::vector<ImageHandle> cells;
        for (int g = 0; g < kHintGlyphCount; ++g)
            cells.push_back(Keep(hints, CutCell(sheet, type.cellWidth * g, type.sheetY, type.cellWidth, type.cellHeight)));
        hints.glyphs.push_back(cells);
    }
    for (const HintCap& cap : hints.book.caps)
        hints.capCells.push_back({Keep(hints, CutCell(sheet, cap.sheetX, cap.sheetY, cap.end, cap.height)),
                                  Keep(hints, CutCell(sheet, cap.sheetX + cap.end, cap.sheetY, cap.middle, cap.height)),
                                  Keep(hints, CutCell(sheet, cap.sheetX + cap.end + cap.middle, cap.sheetY, cap.end,
                                                      cap.height))});
    for (const Hint& hint : hints.book.hints) {
        std::vector<ImageHandle> cells;
        for (const HintItem& item : hint.items)
            cells.push_back(item.kind == HintItemKind::Text
                                ? Keep(hints, CutCell(sheet, item.x, item.y, item.width, item.height))
                                : nullptr);
        hints.texts.push_back(cells);
    }
}

void ReleaseKeyHints(KeyHints& hints) {
    for (auto it = hints.owned.rbegin(); it != hints.owned.rend(); ++it) ReleaseImage(*it);
    hints = KeyHints{};
}

KeyHintExtent DrawKeyHint(const KeyHints& hints, const char* name, float x, float y, int opacity, int level) {
    const int originX = static_cast<int>(x), originY = static_cast<int>(y);
    const Hint* hint = FindHint(hints.book, name);
    if (!hint) return {originX, originX};
    std::vector<std::string> keyNames;
    for (int a = 0; a < kActionCount; ++a) keyNames.push_back(KeyNameOf(options.keys[a]));
    const HintLayout layout = LayOutHint(hints.book, *hint, keyNames);
    const size_t index = static_cast<size_t>(hint - hints.book.hints.data());
    // The pieces of text go over the key names: where they meet, the pixels
    // they share come out as the generator drew the hint whole.
    for (const PlacedHintItem& placed : layout.items) {
        const HintItem& item = hint->items[placed.item];
        if (item.kind == HintItemKind::Key)
            DrawName(hints, hint->type, placed.text, originX + placed.x, originY + placed.y, opacity, level);
        else if (item.kind == HintItemKind::Cap)
            DrawCap(hints, item.cap, placed, originX, originY, opacity, level);
    }
    for (const PlacedHintItem& placed : layout.items) {
        const HintItem& item = hint->items[placed.item];
        if (item.kind == HintItemKind::Text)
            DrawCell(hints.texts[index][placed.item], originX + placed.x - item.pen, originY + placed.y, opacity, level);
    }
    return {originX + layout.inkLeft, originX + layout.inkRight};
}
