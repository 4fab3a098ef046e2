// score_digits.cpp -- score and date lines in the score sheet's cells.
#include "screens/score_digits.h"

#include <cstdio>

#include "frame/draw_helpers.h"

// Turns scores and date stamps into short strings, then paints them from picture cells. The cells
// belong to the caller's list, so the digit table holds borrowed handles that are good only until
// that list is released.
void CutScoreDigits(ImageList& owned, ImageHandle sheet, ScoreDigits& digits) {
    for (int d = 0; d < 10; ++d) digits.digit[d] = CutKept(owned, sheet, 20 * d, 110, 17, 23);
    digits.dash = CutKept(owned, sheet, 200, 110, 17, 23);
    digits.colon = CutKept(owned, sheet, 220, 110, 17, 23);
}

std::string RowScoreText(HighScoreEntry& row) {
    char text[16];
    // Read even for an empty row: every row's score is unmasked once, as always.
    std::snprintf(text, sizeof text, "%9d", static_cast<int>(ReadMasked(row.score)));
    // Four spaces and five dashes fill the same nine places as a score, so both end in the same
    // column.
    return row.stamp[0] == 0 ? "    -----" : text;
}

std::string StampDateText(const char stamp[20]) {
    if (stamp[0] == 0) return {};
    // YYYY_MM_DD_hh_mm_ss -> YYYY-MM-DD hh:mm
    std::string text(stamp, 16);
    // The 16 copied characters leave out the seconds; in 2026_12_15_20_42 the separators sit at 4,
    // 7, 10 and 13.
    text[4] = text[7] = '-';
    text[10] = ' ';
    text[13] = ':';
    return text;
}

void DrawScoreText(const ScoreDigits& digits, const std::string& text, int x, int y, int level) {
    for (size_t j = 0; j < text.size(); ++j) {
        const char c = text[j];
        ImageHandle cell = c >= '0' && c <= '9' ? digits.digit[c - '0'] : c == '-' ? digits.dash : c == ':' ? digits.colon
                                                                                                    : nullptr;
        // The position comes from j, so a skipped character still takes its 20 pixels.
        if (!cell) continue;
        DrawTintedImageAt(cell, static_cast<float>(x + 20 * static_cast<int>(j)), static_cast<float>(y), level, level,
                          level, 255);
    }
}
