// key_hints.h -- the hints that name keys, drawn for the game to set with the
// keys the player has bound: each hint's text in pieces, a lettering per
// style for the key names, the key caps, and the hint book that says where
// everything goes (src/screens/hint_layout.h). Written as STEM.png and STEM.txt.
//
// Captions mark a key with {action} ({shot}, {second}, {pause} ...), or with
// {SHOT} where the name is to be upper-cased. Every hint is also drawn whole
// with the default keys, as it used to be drawn into its picture, and the
// pieces laid out as the game lays them must give the very same pixels
// (ASSETGEN_HINT_DEBUG=DIR writes both pictures of a hint that does not).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "screens/hint_layout.h"
#include "text.h"
#include "workshop.h"

// A lettering for key names: cells `cellHeight` rows high with the middle of
// the capitals at row `middle`, the rows the hint's pieces are drawn in too.
struct HintLook {
    LabelStyle style;
    int cellHeight = 0;
    float middle = 0;
};

// Where a hint lies: on a keyed sheet (under is null: it keeps its soft
// edges against the dark outline colour, as the sheet's other captions do)
// or on an opaque picture, given without the hint, which its pieces are laid
// over where they fall with the default keys.
struct HintPlan {
    std::string name;
    int type = 0;
    std::string caption;
    Align align = Align::Centre;
    float x = 0, y = 0;     // as the caption was drawn (DrawLabel or DrawParagraph), from the drawing origin
    float maxWidth = 0;     // room for the ink with its outline, with any key's name
    float fitWidth = 0;     // the room the style was fitted to with the default keys, if less
    float wrap = 0;         // a paragraph: its width and line height
    int lineHeight = 0;
    const Canvas* under = nullptr;
};

// A key cap with words beside it, as the how-to page shows the controls.
struct CapHintPlan {
    std::string name;
    int action = 0;
    int large = 0, small = 0;  // types of a one-character legend and of a longer one
    float cx = 0, cy = 0, width = 0, height = 0;  // the cap as drawn for the default key
    float minWidth = 0;        // the narrowest the cap gets
    float legendY = 0;         // the middle of the legend's capitals
    std::function<void(Canvas&, float cx, float cy, float w, float h)> paintCap;  // without its legend
    int type = 0;              // the words' type
    std::string text;
    float textX = 0, textY = 0;  // the words' left edge and middle, as drawn
    float maxWidth = 0;          // room for the cap and the words together
    const Canvas* under = nullptr;
};

// A sheet being filled: the book and every cell, placed when it is saved.
struct HintSheet {
    HintBook book;
    std::vector<HintLook> looks;
    std::vector<std::vector<Canvas>> glyphs;  // per type: a cell per character, once painted
    std::vector<std::vector<Canvas>> texts;   // per hint: a cell per item (empty for a key)
    std::vector<std::vector<Canvas>> caps;    // per cap: left end, middle, right end
    std::vector<Canvas> wholes;               // per hint: drawn whole with the default keys
    std::vector<const Canvas*> unders;        // per hint: the opaque picture it lies on, or null
    int capPadding = -1;                      // set by a cap whose default legend is longer than one character
};

int AddHintType(Workshop& shop, HintSheet& sheet, const HintLook& look);
void AddHint(Workshop& shop, HintSheet& sheet, const HintPlan& look);
void AddCapHint(Workshop& shop, HintSheet& sheet, const CapHintPlan& look);
// Lays the cells out, checks every hint against its whole drawing and writes
// STEM.png and STEM.txt under data/res (e.g. "title/titlehints").
void SaveHintSheet(Workshop& shop, HintSheet& sheet, const std::string& stem);

// SDL's names of the default keys, by action.
std::vector<std::string> DefaultKeyNames();
// The caption with the default keys' names in it, as it used to be drawn.
std::string WithDefaultKeys(Workshop& shop, const std::string& caption);
