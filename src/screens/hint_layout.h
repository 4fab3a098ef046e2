// hint_layout.h -- how a hint that names keys is set: the pieces of its text
// as the asset generator drew them, and between them the names of the keys
// the player has bound, set with the hint's own lettering by the font's own
// advances, the whole aligned as the generator aligned the hint.
//
// The generator writes a hint book (text, beside the sheet of cells) and
// checks every hint by laying it out here with the default keys; the game
// reads the book and lays hints out here with the bound keys. Plain data and
// arithmetic only: no pictures are touched.
#pragma once
#include <string>
#include <vector>

constexpr int kHintFirstGlyph = '!', kHintLastGlyph = '~';
constexpr int kHintGlyphCount = kHintLastGlyph - kHintFirstGlyph + 1;

// The keyboard actions, in the order of the settings file, and the book's names of them.
enum HintAction : int { kHintUp, kHintDown, kHintLeft, kHintRight, kHintShot, kHintSecond, kHintPause, kHintActionCount };
extern const char* const kHintActionNames[kHintActionCount];

// A lettering set by the font's own metrics: a row of cells, one per
// character '!' to '~', with the pen at the same column of every cell, and
// right under it a row of the same cells holding only each letter's fill:
// laid over a whole name, the fills keep one letter's outline from biting
// into its neighbour, as in text drawn whole.
struct HintType {
    int sheetY = 0, cellWidth = 0, cellHeight = 0;
    int pen = 0;    // column of a cell where the pen stands
    int space = 0;  // advance of a space
    int advance[kHintGlyphCount] = {};
    int inkLeft[kHintGlyphCount] = {};  // the glyph's ink from the pen, [inkLeft, inkRight)
    int inkRight[kHintGlyphCount] = {};
};

// A key cap drawn around a name: a left end, a middle strip (its columns all
// alike, repeated as far as the cap is wide) and a right end, side by side
// in the sheet, and the name centred on the cap.
struct HintCap {
    int sheetX = 0, sheetY = 0, height = 0;
    int end = 0;             // width of each end cell
    int middle = 0;          // width of the middle cell
    int outside = 0;         // columns of an end cell outside the cap's edge (its rim)
    int top = 0;             // the cells' top below the hint's top
    int minWidth = 0;        // the narrowest cap
    int padding = 0;         // cap width beyond the ink of its name
    int large = 0, small = 0;  // types of a one-character name and of a longer one
    int largeTop = 0, smallTop = 0;  // their cells' top below the hint's top
};

enum class HintItemKind { Text, Key, Cap };

struct HintItem {
    HintItemKind kind = HintItemKind::Text;
    int gap = 0;  // pen distance from the end of the item before; dropped where a line begins
    // Text: a cell of the sheet holding a piece of the hint as drawn whole.
    int x = 0, y = 0, width = 0, height = 0;
    int pen = 0;  // column of the cell where the piece's pen starts
    int advance = 0;
    int inkLeft = 0, inkRight = 0;  // from the pen
    // Key and Cap: the action whose key is named, upper-cased or as SDL names it.
    int action = 0;
    bool upper = false;
    int cap = 0;  // Cap: which cap of the book
};

enum class HintAlign { Left, Centre, Right };

struct Hint {
    std::string name;
    int type = 0;  // the lettering of its key names
    HintAlign align = HintAlign::Left;
    float anchor = 0;   // where the ink's left edge, middle or right edge falls, from the drawing origin
    int top = 0;        // the cells' top, from the drawing origin
    int maxWidth = 0;   // the widest a line's ink may be
    int wrap = 0;       // 0: one line; else a line breaks before its pen passes this width
    int lineHeight = 0;
    int maxLines = 0;   // with wrap: the most lines there is room for
    std::vector<HintItem> items;
};

struct HintBook {
    std::vector<HintType> types;
    std::vector<HintCap> caps;
    std::vector<Hint> hints;
};

// Reads a book; false with `error` naming the line on anything malformed.
bool ParseHintBook(const std::string& text, HintBook& book, std::string& error);
std::string FormatHintBook(const HintBook& book);
const Hint* FindHint(const HintBook& book, const std::string& name);

// A key's name as shown in a hint: SDL's name, upper-cased where the hint is
// in capitals; "-" for no key.
std::string HintKeyName(const std::string& sdlName, bool upper);
// A key's name on a key cap: as in a hint, with Escape shortened as keyboards print it.
std::string HintCapLegend(const std::string& sdlName);
// Pen advance of text set with a type; its ink from the pen start.
int HintTextAdvance(const HintType& type, const std::string& text);
void HintTextInk(const HintType& type, const std::string& text, int& inkLeft, int& inkRight);
// The width of a cap around `legend`, and the type its legend is set in.
int HintCapWidth(const HintBook& book, const HintCap& cap, const std::string& legend);
int HintCapType(const HintCap& cap, const std::string& legend);

// One item as laid out: its pen position (a cap's left edge) and its line's
// top from the drawing origin; for a key or cap the name shown, and a cap's width.
struct PlacedHintItem {
    int item = 0;
    int x = 0, y = 0;
    std::string text;
    int width = 0;
};

struct HintLayout {
    std::vector<PlacedHintItem> items;
    int inkLeft = 0, inkRight = 0;  // the ink of the widest line, from the drawing origin
    int lines = 0;
};

// `keyNames`: SDL's name of each action's key, kHintActionCount of them.
// A line too wide for the hint first closes up its gaps wider than a space,
// then cuts its names short with "..", the longest first.
HintLayout LayOutHint(const HintBook& book, const Hint& hint, const std::vector<std::string>& keyNames);
