// lettering.h -- text set at run time from a sheet of letter cells.
//
// For what only the running game knows (key names, numbers, file names):
// a cell per character '!' to '~' cut from a row of a sheet drawn by the
// asset generator, with the columns each letter's ink takes, so that text is
// set by the letters' own widths.
#pragma once
#include <string>
#include <vector>

#include "frame/draw_helpers.h"

constexpr int kFirstGlyph = '!', kLastGlyph = '~';
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

struct Lettering {
    ImageHandle cells[kGlyphCount] = {};
    int inkLeft[kGlyphCount] = {};
    int inkWidth[kGlyphCount] = {};
    int space = 0;
    int height = 0;
};

// Cuts the row of cells (each `width` x `height`) at `y` of `sheet`; the
// cells are added to `owned`, whose owner releases them.
void CutLettering(ImageHandle sheet, int y, int width, int height, Lettering& lettering,
                  std::vector<ImageHandle>& owned);
int TextWidth(const Lettering& lettering, const std::string& text);
// Sets `text` with the left edge of its ink at x and its cells' tops at y.
void DrawText(const Lettering& lettering, int x, int y, const std::string& text, int opacity);
// `text`, or as much of it as fits in `maxWidth` followed by "..".
std::string FitText(const Lettering& lettering, const std::string& text, int maxWidth);
// `text` in lines of at most `maxWidth`, broken at spaces (a word too long for
// a line, such as an address, is broken where it must); at most `maxLines`,
// the last cut short with ".." when the text goes on.
std::vector<std::string> WrapText(const Lettering& lettering, const std::string& text, int maxWidth, int maxLines);
