// score_digits.h -- the score sheet's digits, dash and colon, and the lines
// the two table screens write with them: scores, empty rows and dates.
#pragma once
#include <string>

#include "records/high_scores.h"
#include "screens/screen_images.h"

struct ScoreDigits {
    ImageHandle digit[10] = {};
    ImageHandle dash = nullptr;
    ImageHandle colon = nullptr;
};

// Cuts the cells from the score sheet onto `owned`.
void CutScoreDigits(ImageList& owned, ImageHandle sheet, ScoreDigits& digits);
// A row's score right-aligned in nine places, or "-----" for an empty row.
std::string RowScoreText(HighScoreEntry& row);
// "2026-12-15 20:42" for the stamp "2026_12_15_20_42_09"; empty for an empty row.
std::string StampDateText(const char stamp[20]);
// One cell every 20 pixels from (x, y) at brightness `level`; a space leaves a gap.
void DrawScoreText(const ScoreDigits& digits, const std::string& text, int x, int y, int level = 255);
