// hint_cells.h -- the cells of a hint sheet: the glyphs of a key-name
// lettering, the pieces of a hint's text and the parts of a key cap, each
// drawn exactly as the same text or cap is drawn whole (key_hints.h).
#pragma once
#include <string>
#include <vector>

#include "canvas.h"
#include "key_hints.h"
#include "screens/hint_layout.h"
#include "workshop.h"

// The metrics of a type's glyphs and the size of their cells: every cell
// holds any of the glyphs with the pen at the same column.
HintType MeasureType(Workshop& shop, const HintLook& look);
// A cell per glyph, then a cell per glyph holding only its fill; over an
// opaque picture when `under` is given, each laid on it at (x, y), where
// the first glyph of a key name falls by default.
std::vector<Canvas> PaintGlyphCells(Workshop& shop, const HintLook& look, const HintType& type,
                                    const Canvas* under, int x, int y);

// A piece of text in a cell just wide enough for its paint.
struct TextCell {
    Canvas cell;
    int pen = 0;                    // the cell's column where the pen starts
    int inkLeft = 0, inkRight = 0;  // the ink from the pen, as RenderLine measures it
};
TextCell DrawTextCell(Workshop& shop, const HintLook& look, const std::string& text);

// The cell laid on the opaque picture with its corner at (x, y): each pixel
// it paints becomes that pixel of the picture with the cell over it,
// flattened and dithered as the picture is; the rest stays transparent.
Canvas OverPicture(const Canvas& cell, const Canvas& under, int x, int y);
// The cell's painted pixels as the hint drawn whole has them at (x, y), so
// that where pieces and key names meet, their shared pixels come out as
// drawn; flattened and dithered where the whole is an opaque picture.
Canvas FromWhole(const Canvas& cell, const Canvas& whole, int x, int y, bool opaque);
// A layer of words alone (no picture), or over a copy of the picture.
Canvas OverWhole(const Canvas& words, const Canvas* under);

// A key cap cut into its left end, middle and right end, laid on the page;
// `cap.top` is the cells' top on the page. `body` is the cap drawn alone.
struct CapCells {
    HintCap cap;
    std::vector<Canvas> cells;
    Canvas body;
};
CapCells DrawCapCells(Workshop& shop, const CapHintPlan& look);

// The hint as the game draws it with the default keys, over its picture or on
// its own, in the bytes of the finished sheet or picture: caps and key names
// first, the pieces of text over them.
Picture DrawHintAsGame(const HintSheet& sheet, const HintBook& book, int hint);
