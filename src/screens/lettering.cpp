// lettering.cpp -- cutting a lettering from its sheet and setting text with it.
#include "screens/lettering.h"

#include <algorithm>

namespace {

// Sets text by the width of each letter's ink instead of its cell. CutLettering measures the ink
// once, and the later calls work from those stored columns, so a lettering has to be cut first.
// TextWidth and DrawText advance by the same rule and must change together, or text that FitText
// and WrapText measured through TextWidth no longer matches what is drawn.
constexpr int kLetterGap = -1;  // neighbours' outlines overlap by a pixel, as in the captions

// The columns of a cell holding any opaque texel.
void MeasureInk(ImageHandle cell, int& left, int& width) {
    // A missing or fully transparent cell keeps zero for both, since last then stays below first.
    left = width = 0;
    if (!cell) return;
    int first = cell->width, last = -1;
    for (int y = 0; y < cell->height; ++y) {
        const size_t offset = static_cast<size_t>(cell->y + y) * cell->sheet->width + cell->x;
        const uint32_t* row = cell->sheet->argb.data() + offset;
        for (int x = 0; x < cell->width; ++x)
            if (row[x] >> 24) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    if (last >= first) {
        left = first;
        width = last - first + 1;
    }
}

// Characters outside the sheet show as '?', one per byte, so a two-byte UTF-8 letter gives two. A
// space falls outside too, so callers handle it first.
int GlyphIndex(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kFirstGlyph && code <= kLastGlyph ? code - kFirstGlyph : '?' - kFirstGlyph;
}

}  // namespace

void CutLettering(ImageHandle sheet, int y, int width, int height, Lettering& lettering,
                  std::vector<ImageHandle>& owned) {
    for (int i = 0; i < kGlyphCount; ++i) {
        lettering.cells[i] = CutCell(sheet, width * i, y, width, height);
        owned.push_back(lettering.cells[i]);
        MeasureInk(lettering.cells[i], lettering.inkLeft[i], lettering.inkWidth[i]);
    }
    lettering.space = width / 3;
    lettering.height = height;
}

int TextWidth(const Lettering& lettering, const std::string& text) {
    int width = 0;
    for (char c : text) width += c == ' ' ? lettering.space : lettering.inkWidth[GlyphIndex(c)] + kLetterGap;
    // The last letter has no neighbour, so its overlap is given back: inks of 8 and 6 add 7 + 5,
    // then 1, for 13.
    return text.empty() ? 0 : width - kLetterGap;
}

void DrawText(const Lettering& lettering, int x, int y, const std::string& text, int opacity) {
    for (char c : text) {
        if (c == ' ') {
            x += lettering.space;
            continue;
        }
        const int i = GlyphIndex(c);
        // With x at 100 and inkLeft 3 the cell goes to 97, which puts its ink at 100.
        DrawImageAt(lettering.cells[i], static_cast<float>(x - lettering.inkLeft[i]), static_cast<float>(y), opacity);
        x += lettering.inkWidth[i] + kLetterGap;
    }
}

std::string FitText(const Lettering& lettering, const std::string& text, int maxWidth) {
    if (TextWidth(lettering, text) <= maxWidth) return text;
    std::string shown = text;
    while (!shown.empty() && TextWidth(lettering, shown + "..") > maxWidth) shown.pop_back();
    return shown + "..";
}

std::vector<std::string> WrapText(const Lettering& lettering, const std::string& text, int maxWidth, int maxLines) {
    std::vector<std::string> lines;
    size_t at = text.find_first_not_of(' ');
    while (at != std::string::npos && static_cast<int>(lines.size()) < maxLines) {
        // The longest run of whole words that fits, else as many letters as fit.
        size_t end = at, wordsEnd = std::string::npos;
        while (end < text.size()) {
            size_t next = text.find(' ', end + 1);
            if (next == std::string::npos) next = text.size();
            if (TextWidth(lettering, text.substr(at, next - at)) > maxWidth) break;
            wordsEnd = end = next;
        }
        if (wordsEnd == std::string::npos) {
            // Not even the first word fits. One letter is taken unmeasured, so each pass moves on
            // however small maxWidth is.
            end = at + 1;
            while (end < text.size() && TextWidth(lettering, text.substr(at, end + 1 - at)) <= maxWidth) ++end;
        }
        std::string line = text.substr(at, end - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        at = text.find_first_not_of(' ', end);
    }
    // Text remains here only when maxLines ran out; joining it to the last line lets FitText cut
    // it and add the dots.
    if (at != std::string::npos && !lines.empty()) lines.back() = FitText(lettering, lines.back() + " " + text.substr(at), maxWidth);
    return lines;
}
