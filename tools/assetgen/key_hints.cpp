// key_hints.cpp -- splitting hints at their keys into pieces, the key-name letterings and the key caps.
#include "key_hints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hint_cells.h"
#include "image_files.h"
#include "lettering.h"
#include "sprites.h"

namespace {

// Indexed by action number, in step with `kHintActionNames`. Hints are drawn whole and measured
// with these names.
const char* const kDefaultKeys[kHintActionCount] = {"Up", "Down", "Left", "Right", "Z", "X", "Escape"};

// A caption's text between keys, or a key.
struct Part {
    std::string text;
    // -1 marks plain text; otherwise an index into the action tables, with `text` left empty.
    int action = -1;
    bool upper = false;
};

// Compares a lower-cased copy, ASCII letters only, so an entry of `kHintActionNames` has to be in
// lower case to match. Returns -1 for an unknown name.
int ActionOf(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (int a = 0; a < kHintActionCount; ++a)
        if (lower == kHintActionNames[a]) return a;
    return -1;
}

// True when there is no lower-case ASCII letter: "UP" gives true, "Up" false, and a name without
// letters also counts as upper.
bool IsUpper(const std::string& name) {
    for (char c : name)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

// "Press {up} now" becomes the text "Press ", the key for up and the text " now", spaces kept. One
// unknown key drops the whole caption: the error is recorded and the result is empty, which is
// also what an empty caption gives, without an error.
std::vector<Part> SplitCaption(Workshop& shop, const std::string& name, const std::string& caption) {
    std::vector<Part> parts;
    size_t at = 0;
    while (at < caption.size()) {
        const size_t open = caption.find('{', at);
        if (open == std::string::npos) {
            parts.push_back({caption.substr(at)});
            break;
        }
        if (open > at) parts.push_back({caption.substr(at, open - at)});
        const size_t close = caption.find('}', open);
        // An unclosed brace yields an empty key name and so goes down the same error path as an
        // unknown key.
        const std::string key = close == std::string::npos ? "" : caption.substr(open + 1, close - open - 1);
        const int action = ActionOf(key);
        if (action < 0) {
            shop.errors.push_back("hint " + name + ": no such key: {" + key + "}");
            return {};
        }
        parts.push_back({"", action, IsUpper(key)});
        at = close + 1;
    }
    return parts;
}

std::string DefaultText(const Part& part) {
    return part.action < 0 ? part.text : HintKeyName(kDefaultKeys[part.action], part.upper);
}

// A piece of the hint or a key, as it falls in the hint drawn whole.
struct Token {
    Part part;
    std::string text;  // as drawn with the default keys
    int line = 0;
    size_t start = 0;  // its first character in its line
};

// Pen position of character `start` of `line`, kerning included.
float PenAt(FontLibrary& fonts, const Font& font, const std::string& line, size_t start) {
    // The character at `start` is measured both with what precedes it and alone, so the difference
    // keeps its kerning against the character before. For "AV" and 1 this is width("AV") -
    // width("V"), where width("A") would miss the pair's kerning.
    if (start == 0) return 0;
    return MeasureLine(fonts, font, line.substr(0, start + 1)) - MeasureLine(fonts, font, line.substr(start, 1));
}

// Layout is in whole pixels, so a value more than 0.001 off is recorded as an error. The rounded
// value is returned even then, so the run goes on and can collect further errors: 12.0004 gives 12
// quietly, 12.5 gives 13 and an error.
int Whole(Workshop& shop, const std::string& what, float value) {
    const float rounded = std::round(value);
    if (std::fabs(value - rounded) > 1e-3f) shop.errors.push_back(what + " falls between pixels");
    return static_cast<int>(rounded);
}

// One line, or the paragraph's lines broken as DrawParagraph breaks them;
// the tokens of each line and the lines' text.
std::vector<Token> Tokenise(Workshop& shop, const HintPlan& look, const Font& font, const std::vector<Part>& parts,
                            std::vector<std::string>& lines) {
    std::vector<Token> tokens;
    if (look.wrap <= 0) {
        std::string line;
        for (const Part& part : parts) {
            const std::string text = DefaultText(part);
            if (part.action >= 0) {
                tokens.push_back({part, text, 0, line.size()});
            } else {
                // Runs of text, apart where two or more spaces part them: wide gaps the game may close up.
                size_t at = 0;
                // "Move   fire " gives "Move" at 0 and "fire" at 7. Single spaces inside a run
                // stay in its token, while leading and trailing ones belong to none and turn into
                // gaps.
                while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
                    size_t end = text.find("  ", at);
                    if (end == std::string::npos) end = text.find_last_not_of(' ') + 1;
                    tokens.push_back({Part{text.substr(at, end - at)}, text.substr(at, end - at), 0, line.size() + at});
                    at = end;
                }
            }
            // The full text is added, spaces included, so that the starts of later tokens count
            // them.
            line += text;
        }
        lines = {line};
        return tokens;
    }
    // Words: every key is a word of its own.
    std::vector<Token> words;
    for (const Part& part : parts) {
        if (part.action >= 0) {
            words.push_back({part, DefaultText(part)});
            continue;
        }
        size_t at = 0;
        // A run of spaces makes no empty words, since `end` equals `at` between them. At the end
        // of the text `at` becomes size + 1, which stops the loop.
        while (at <= part.text.size()) {
            size_t end = part.text.find(' ', at);
            if (end == std::string::npos) end = part.text.size();
            if (end > at) words.push_back({Part{part.text.substr(at, end - at)}, part.text.substr(at, end - at)});
            at = end + 1;
        }
    }
    std::string current;
    for (Token& word : words) {
        const std::string candidate = current.empty() ? word.text : current + " " + word.text;
        // Greedy filling: a word moves to a new line when adding it would exceed the width. A word
        // wider than the room still goes on an empty line, so no line is left blank.
        if (!current.empty() && MeasureLine(*shop.fonts, font, candidate) > look.wrap) {
            lines.push_back(current);
            current = word.text;
            word.start = 0;
        } else {
            // After "Hold" the next word starts at 5, one past the joining space.
            word.start = current.empty() ? 0 : current.size() + 1;
            current = candidate;
        }
        // The line being filled is not in `lines` yet, so the present count is the index it will
        // get.
        word.line = static_cast<int>(lines.size());
        tokens.push_back(word);
    }
    if (!current.empty()) lines.push_back(current);
    std::string whole;
    for (const Token& word : words) whole += (whole.empty() ? "" : " ") + word.text;
    // The breaks found here have to equal those of `WrapText` for the same words joined by single
    // spaces; otherwise the token positions would not match the drawn paragraph. A mismatch is
    // recorded and the tokens are still returned.
    if (WrapText(*shop.fonts, font, whole, look.wrap) != lines)
        shop.errors.push_back("hint " + look.name + ": its words break into lines unlike the paragraph");
    return tokens;
}

void PaintTypeIfNeeded(Workshop& shop, HintSheet& sheet, int type, const Canvas* under, int x, int y) {
    // A type's glyphs are painted once, so the first hint that shows a key in this type settles
    // the backdrop and position they are painted against; later calls have no effect.
    if (!sheet.glyphs[type].empty()) return;
    sheet.glyphs[type] = PaintGlyphCells(shop, sheet.looks[type], sheet.book.types[type], under, x, y);
}

}  // namespace

std::vector<std::string> DefaultKeyNames() {
    return std::vector<std::string>(kDefaultKeys, kDefaultKeys + kHintActionCount);
}

// Gives the caption as it reads with the default keys. A bad key records an error under an empty
// hint name and gives an empty string.
std::string WithDefaultKeys(Workshop& shop, const std::string& caption) {
    std::string text;
    for (const Part& part : SplitCaption(shop, "", caption)) text += DefaultText(part);
    return text;
}

// `looks`, `book.types` and `glyphs` grow together and share the returned index, so a type must be
// added before any hint that names it. The empty glyph entry means not painted yet.
int AddHintType(Workshop& shop, HintSheet& sheet, const HintLook& look) {
    sheet.looks.push_back(look);
    sheet.book.types.push_back(MeasureType(shop, look));
    sheet.glyphs.emplace_back();
    return static_cast<int>(sheet.book.types.size()) - 1;
}

// Measures the caption's pieces with the default keys, draws the hint whole, then lets
// `LayOutHint` place the pieces and takes their cells from the whole drawing at those places.
// Problems go to `shop.errors` and the hint is still added, except when the caption yields no
// parts.
void AddHint(Workshop& shop, HintSheet& sheet, const HintPlan& look) {
    FontLibrary& fonts = *shop.fonts;
    const HintLook& typeLook = sheet.looks[look.type];
    const LabelStyle& style = typeLook.style;
    const std::vector<Part> parts = SplitCaption(shop, look.name, look.caption);
    if (parts.empty()) return;
    std::string defaultText;
    for (const Part& part : parts) defaultText += DefaultText(part);
    const float fitWidth = look.fitWidth > 0 ? look.fitWidth : look.maxWidth;
    // `FitStyle` coming back with another font size means the text is too wide at the intended
    // one. Wrapped hints skip this test, as they break into lines instead.
    if (look.wrap <= 0 && FitStyle(fonts, style, defaultText, fitWidth).font.size != style.font.size)
        shop.errors.push_back("hint " + look.name + ": does not fit its room at its size");

    std::vector<std::string> lines;
    const std::vector<Token> tokens = Tokenise(shop, look, style.font, parts, lines);
    const HintType& type = sheet.book.types[look.type];
    Hint hint;
    hint.name = look.name;
    hint.type = look.type;
    hint.align = look.align == Align::Left ? HintAlign::Left : look.align == Align::Centre ? HintAlign::Centre
                                                                                          : HintAlign::Right;
    // The anchor is where the letters start or end, not their outline: with x = 100 and an outline
    // of 2, left alignment gives 102, right 98 and centre 100.
    hint.anchor = look.align == Align::Left    ? look.x + style.outlineWidth
                  : look.align == Align::Right ? look.x - style.outlineWidth
                                               : look.x;
    hint.top = Whole(shop, "hint " + look.name + ": its top", look.y - typeLook.middle);
    // The outline takes room on both sides, so 200 with an outline of 2 leaves 196. `wrap` below
    // keeps the full width, because lines are broken by their measured text without outline.
    hint.maxWidth = static_cast<int>(std::floor((look.wrap > 0 ? look.wrap : look.maxWidth) - 2 * style.outlineWidth));
    hint.wrap = look.wrap > 0 ? Whole(shop, "hint " + look.name + ": its width", look.wrap) : 0;
    hint.lineHeight = look.lineHeight;
    // The number of lines the default keys need; 0 for a hint that does not wrap.
    hint.maxLines = look.wrap > 0 ? static_cast<int>(lines.size()) : 0;

    std::vector<Canvas> cells;
    int penBefore = 0, advanceBefore = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        const std::string& line = lines[token.line];
        const std::string what = "hint " + look.name + ": '" + token.text + "'";
        HintItem item;
        const int pen = Whole(shop, what + " starts", PenAt(fonts, style.font, line, token.start));
        if (token.part.action >= 0) {
            item.kind = HintItemKind::Key;
            item.action = token.part.action;
            item.upper = token.part.upper;
            item.advance = HintTextAdvance(type, token.text);
            // Keys get an empty canvas so that `cells`, `hint.items` and `tokens` share one index.
            cells.emplace_back();
        } else {
            item.advance = Whole(shop, what + " ends", MeasureLine(fonts, style.font, token.text));
            TextCell text = DrawTextCell(shop, typeLook, token.text);
            item.pen = text.pen;
            item.inkLeft = text.inkLeft;
            item.inkRight = text.inkRight;
            item.width = text.cell.width;
            item.height = text.cell.height;
            cells.push_back(text.cell);
        }
        if (k > 0 && tokens[k - 1].line == token.line) {
            // The space from the end of the previous piece to the start of this one: pen 50 after
            // a piece at 20 that advances 24 gives 6. Kerning across the join is included.
            item.gap = pen - penBefore - advanceBefore;
        } else if (k > 0) {
            // Across a line break: as far as the two would stand on one line.
            const std::string joined = tokens[k - 1].text + " " + token.text;
            // The previous token starts at pen 0 in the joined string, so taking off its advance
            // leaves just the space and kerning between the two.
            item.gap = Whole(shop, what + " follows",
                             PenAt(fonts, style.font, joined, tokens[k - 1].text.size() + 1)) - advanceBefore;
        }
        penBefore = pen;
        advanceBefore = item.advance;
        hint.items.push_back(item);
    }
    // Drawn at full screen size, so layout positions can be used directly as pixel positions in
    // it.
    Canvas words = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
    if (look.wrap > 0)
        DrawParagraph(words, fonts, style, defaultText, look.x, look.y, look.wrap, static_cast<float>(look.lineHeight),
                      look.align);
    else
        DrawLabel(words, fonts, style, defaultText, look.x, look.y, look.align);
    const Canvas whole = OverWhole(words, look.under);

    // The pieces and the key names where the default keys put them.
    const HintLayout layout = LayOutHint(sheet.book, hint, DefaultKeyNames());
    for (const PlacedHintItem& placed : layout.items) {
        const HintItem& item = hint.items[placed.item];
        if (item.kind == HintItemKind::Key) {
            // The layout must keep the default name unchanged; another text here means it had to
            // be replaced to fit.
            if (placed.text != tokens[placed.item].text)
                shop.errors.push_back("hint " + look.name + ": the default key " + tokens[placed.item].text +
                                      " does not fit");
            PaintTypeIfNeeded(shop, sheet, look.type, look.under, placed.x - type.pen, placed.y);
        } else {
            Canvas& cell = cells[placed.item];
            // The cell is remade from the finished drawing at the spot the layout gives, so that
            // setting the pieces there reproduces the whole hint, backdrop included where there is
            // one.
            cell = FromWhole(cell, whole, placed.x - item.pen, placed.y, look.under != nullptr);
        }
    }
    if (look.wrap > 0 && layout.lines != static_cast<int>(lines.size()))
        shop.errors.push_back("hint " + look.name + ": laid out in other lines than drawn");
    // These four lists share the hint's index and must be extended together. `unders` stores the
    // bare pointer, so the backdrop canvas has to outlive the call to `SaveHintSheet`.
    sheet.book.hints.push_back(hint);
    sheet.texts.push_back(cells);
    sheet.unders.push_back(look.under);
    sheet.wholes.push_back(whole);
}

// Builds a hint of two items, a drawn key cap and the words to its right. `look.under` must not be
// null, since the backdrop is copied from it, and the large, small and word types must already be
// in the sheet.
void AddCapHint(Workshop& shop, HintSheet& sheet, const CapHintPlan& look) {
    FontLibrary& fonts = *shop.fonts;
    const std::string legend = HintCapLegend(kDefaultKeys[look.action]);
    // A one-character legend uses the large type, a longer one the small.
    const int legendType = legend.size() == 1 ? look.large : look.small;
    const HintLook& words = sheet.looks[look.type];
    const std::string what = "hint " + look.name;

    CapCells cap = DrawCapCells(shop, look);
    Hint hint;
    hint.name = look.name;
    hint.type = look.type;
    hint.align = HintAlign::Left;
    hint.anchor = look.cx - look.width * 0.5f;
    hint.top = Whole(shop, what + ": its top", look.textY - words.middle);
    hint.maxWidth = static_cast<int>(look.maxWidth);
    // The cap's vertical positions are stored relative to the hint's top, so they move with it.
    // Both legend tops are kept because another key's legend may need the other type.
    cap.cap.top -= hint.top;
    cap.cap.largeTop = Whole(shop, what + ": its legend", look.legendY - sheet.looks[look.large].middle) - hint.top;
    cap.cap.smallTop = Whole(shop, what + ": its legend", look.legendY - sheet.looks[look.small].middle) - hint.top;
    int inkLeft = 0, inkRight = 0;
    HintTextInk(sheet.book.types[legendType], legend, inkLeft, inkRight);
    // A cap 40 wide with ink from 3 to 27 has 40 - 24 = 16 of padding. A single character tells
    // nothing about how tightly a word may sit, so it leaves -1 for `SaveHintSheet` to fill in.
    cap.cap.padding = legend.size() > 1 ? static_cast<int>(look.width) - (inkRight - inkLeft) : -1;
    if (cap.cap.padding >= 0) sheet.capPadding = cap.cap.padding;

    HintItem key;
    key.kind = HintItemKind::Cap;
    key.action = look.action;
    // The index the cap will have once it is pushed below, so it has to be read before that push.
    key.cap = static_cast<int>(sheet.book.caps.size());
    TextCell text = DrawTextCell(shop, words, look.text);
    HintItem piece;
    piece.advance = Whole(shop, what + ": its words", MeasureLine(fonts, words.style.font, look.text));
    piece.pen = text.pen;
    piece.inkLeft = text.inkLeft;
    piece.inkRight = text.inkRight;
    piece.width = text.cell.width;
    piece.height = text.cell.height;
    // The ink, not the pen, is to start at the text's x plus the outline. With textX 128, outline
    // 2 and inkLeft 1 the pen is 129; a cap centred at 100 and 40 wide ends at 120, so the gap is
    // 9.
    const int textPen = static_cast<int>(std::lround(look.textX + words.style.outlineWidth)) - text.inkLeft;
    piece.gap = textPen - static_cast<int>(std::lround(look.cx + look.width * 0.5f));
    hint.items = {key, piece};

    Canvas art = cap.body;
    DrawLabel(art, fonts, sheet.looks[legendType].style, legend, look.cx, look.legendY, Align::Centre);
    Canvas layer = MakeCanvas(640, 480, Colour{0, 0, 0, 0});
    DrawLabel(layer, fonts, words.style, look.text, look.textX, look.textY, Align::Left);
    Canvas whole = *look.under;
    // Cap first, then words, so that the words lie on top if the two overlap.
    Blit(whole, art, 0, 0);
    Blit(whole, layer, 0, 0);

    sheet.book.caps.push_back(cap.cap);
    sheet.caps.push_back(cap.cells);
    sheet.book.hints.push_back(hint);
    // The empty canvas stands for the cap item, keeping this list in step with `hint.items`; the
    // cap's own art is in `sheet.caps`.
    sheet.texts.push_back({Canvas{}, FromWhole(text.cell, whole, textPen - text.pen, hint.top, true)});
    sheet.unders.push_back(look.under);
    sheet.wholes.push_back(whole);

    // The legend's glyphs lie on the cap's face.
    Canvas face = *look.under;
    Blit(face, cap.body, 0, 0);
    // Left edge of the legend's ink when centred on the cap. With centre 100 and ink from 3 to 27
    // it is 88, so the pen is at 85, and the cell starts `type.pen` further left.
    const int legendAt = static_cast<int>(std::lround(look.cx - static_cast<float>(inkRight - inkLeft) * 0.5f));
    const HintType& type = sheet.book.types[legendType];
    PaintTypeIfNeeded(shop, sheet, legendType, &face, legendAt - inkLeft - type.pen,
                      hint.top + (legendType == look.large ? cap.cap.largeTop : cap.cap.smallTop));
}

// Call this last, once all types and hints are added: it packs the cells into one sheet, writes
// their positions to the book, saves both, then reads the book back and checks each hint pixel by
// pixel.
void SaveHintSheet(Workshop& shop, HintSheet& sheet, const std::string& stem) {
    // Caps with one-character legends take the padding last measured on a longer one, or 0 if that
    // is negative, so no -1 gets into the saved book.
    for (HintCap& cap : sheet.book.caps)
        if (cap.padding < 0) cap.padding = std::max(0, sheet.capPadding);
    // Types that no hint has painted yet are painted without a backdrop; the copying below needs a
    // full set of cells for each type.
    for (size_t t = 0; t < sheet.looks.size(); ++t)
        PaintTypeIfNeeded(shop, sheet, static_cast<int>(t), nullptr, 0, 0);

    // Rows of glyphs, then the caps side by side, then the pieces on shelves.
    int width = 0;
    for (const HintType& type : sheet.book.types) width = std::max(width, type.cellWidth * kHintGlyphCount);
    for (const auto& cells : sheet.texts)
        for (const Canvas& cell : cells) width = std::max(width, cell.width);
    int y = 0;
    for (HintType& type : sheet.book.types) {
        // Each type takes two rows of `kHintGlyphCount` cells; the second row's glyphs follow the
        // first's in `sheet.glyphs`.
        type.sheetY = y;
        y += 2 * type.cellHeight;
    }
    int x = 0, shelf = 0;
    // Places cells left to right and opens a new shelf when one does not fit. At width 200, a cell
    // 30 wide at x = 180 goes to x = 0, below the tallest cell of the old shelf.
    auto place = [&](int w, int h, int& atX, int& atY) {
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        atX = x;
        atY = y;
        x += w;
        shelf = std::max(shelf, h);
    };
    // A cap is stored as left end, middle and right end side by side, hence twice `end` plus
    // `middle`.
    for (HintCap& cap : sheet.book.caps) place(2 * cap.end + cap.middle, cap.height, cap.sheetX, cap.sheetY);
    for (size_t h = 0; h < sheet.book.hints.size(); ++h)
        for (size_t i = 0; i < sheet.book.hints[h].items.size(); ++i) {
            HintItem& item = sheet.book.hints[h].items[i];
            if (item.kind == HintItemKind::Text) place(item.width, item.height, item.x, item.y);
        }
    // `y` is the top of the last shelf, so that shelf's height is added.
    Canvas canvas = MakeCanvas(width, y + shelf, Colour{0, 0, 0, 0});
    // Overwrites pixels, alpha included, instead of blending, so each cell reaches the sheet
    // unchanged.
    auto copy = [&](const Canvas& cell, int atX, int atY) {
        for (int j = 0; j < cell.height; ++j)
            for (int i = 0; i < cell.width; ++i) canvas.At(atX + i, atY + j) = cell.At(i, j);
    };
    for (size_t t = 0; t < sheet.book.types.size(); ++t)
        for (int row = 0; row < 2; ++row)
            for (int g = 0; g < kHintGlyphCount; ++g)
                copy(sheet.glyphs[t][row * kHintGlyphCount + g], sheet.book.types[t].cellWidth * g,
                     sheet.book.types[t].sheetY + sheet.book.types[t].cellHeight * row);
    for (size_t c = 0; c < sheet.book.caps.size(); ++c) {
        const HintCap& cap = sheet.book.caps[c];
        copy(sheet.caps[c][0], cap.sheetX, cap.sheetY);
        copy(sheet.caps[c][1], cap.sheetX + cap.end, cap.sheetY);
        copy(sheet.caps[c][2], cap.sheetX + cap.end + cap.middle, cap.sheetY);
    }
    for (size_t h = 0; h < sheet.book.hints.size(); ++h)
        for (size_t i = 0; i < sheet.book.hints[h].items.size(); ++i) {
            const HintItem& item = sheet.book.hints[h].items[i];
            if (item.kind == HintItemKind::Text) copy(sheet.texts[h][i], item.x, item.y);
        }
    SaveKeyed(shop, stem + ".png", canvas, SpriteOutline());
    const std::string text = FormatHintBook(sheet.book);
    SaveText(shop, stem + ".txt", text);

    // The game's reading of the book must draw every hint as it was drawn whole.
    HintBook read;
    // Parsing the very text that was saved makes the check cover the book's format as well as its
    // layout. If parsing fails there is nothing to compare, and the files stay written.
    std::string error;
    if (!ParseHintBook(text, read, error)) {
        shop.errors.push_back(stem + ".txt: " + error);
        return;
    }
    for (size_t h = 0; h < read.hints.size(); ++h) {
        const Picture game = DrawHintAsGame(sheet, read, static_cast<int>(h));
        const Canvas* under = sheet.unders[h];
        // The reference is finished like the game's picture: flattened with dithering over a
        // backdrop, or keyed on the outline colour without one.
        const Picture whole = under ? Flatten(sheet.wholes[h], true) : KeyOut(sheet.wholes[h], SpriteOutline());
        int differ = 0, firstX = 0, firstY = 0;
        for (int v = 0; v < whole.height; ++v)
            for (int u = 0; u < whole.width; ++u) {
                const size_t at = (static_cast<size_t>(v) * whole.width + u) * 3;
                // Dithered pictures: within a step, the dither standing elsewhere under moved cells.
                const int tolerance = under ? 1 : 0;
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::abs(whole.rgb[at + c] - game.rgb[at + c]) <= tolerance;
                if (near) continue;
                // The scan runs row by row, so the point reported is the leftmost difference in
                // the topmost differing row.
                if (differ++ == 0) {
                    firstX = u;
                    firstY = v;
                }
            }
        // The variable's value is used as a directory, which receives both versions of a differing
        // hint for comparison by eye.
        if (differ > 0 && std::getenv("ASSETGEN_HINT_DEBUG")) {
            WritePng(std::string(std::getenv("ASSETGEN_HINT_DEBUG")) + "/" + read.hints[h].name + "-game.png", game);
            WritePng(std::string(std::getenv("ASSETGEN_HINT_DEBUG")) + "/" + read.hints[h].name + "-whole.png", whole);
        }
        if (differ > 0)
            shop.errors.push_back("hint " + read.hints[h].name + ": set as the game sets it, " + std::to_string(differ) +
                                  " pixels differ from the hint drawn whole, the first at (" + std::to_string(firstX) +
                                  ", " + std::to_string(firstY) + ")");
    }
}
