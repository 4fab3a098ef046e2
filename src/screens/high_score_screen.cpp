// high_score_screen.cpp -- the table's screen; the digits are cells of the score sheet.
#include "screens/high_score_screen.h"

#include <cstdio>
#include <string>

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/music.h"
#include "records/high_scores.h"
#include "screens/score_digits.h"
#include "screens/screen_images.h"
#include "screens/system_assets.h"

namespace {

// The score is right-aligned in nine columns, which with the closing null fill the ten characters
// of `text`: 1234 becomes five spaces and "1234".
void ScoreText(MaskedInt& score, char text[10]) {
    std::snprintf(text, 10, "%9d", static_cast<int>(ReadMasked(score)));
}

}  // namespace

// The texts are made once before the loop, so a frame only has to draw them. Shot or a true return
// from FramePump ends the loop, and both ways lead through the release at the end.
void ShowHighScores(int32_t rank) {
    FadeOutMusic();
    ImageList owned;  // every picture of the screen
    ImageHandle sheet = LoadKept(owned, "data/res/score/score.png");
    ImageHandle title = CutKept(owned, sheet, 0, 0, 375, 40);
    ImageHandle banner = CutKept(owned, sheet, 0, 200, 379, 63);
    ImageHandle rankLabel[5];
    for (int r = 0; r < 5; ++r) rankLabel[r] = CutKept(owned, sheet, 55 * r, 80, 55, 25);
    ScoreDigits digits;
    CutScoreDigits(owned, sheet, digits);
    ImageHandle yourScore = CutKept(owned, sheet, 1, 351, 78, 25);

    std::string rowText[5];
    for (int r = 0; r < 5; ++r) rowText[r] = RowScoreText(highScores.rows[r]);
    char currentText[10];
    ScoreText(highScores.current.score, currentText);
    for (;;) {
        if (FramePump()) break;
        DrawImageAt(systemBackground, 0, 0, 255);
        if (IsButtonNewlyPressed(kButtonShot)) {
            PlaySystemSound(systemSounds.ok);
            break;
        }
        DrawImageAt(title, 132, 50, 255);
        if (rank != -1) DrawImageAt(banner, 130, 380, 255);
        for (int r = 0; r < 5; ++r) {
            // With `rank` -1 no row matches and all five stay dim. With rank 2 the third row, at y
            // 140 + 35 * 2 = 210, is drawn at level 255.
            int level = r == rank ? 255 : 100;
            DrawTintedImageAt(rankLabel[r], 180.0f, static_cast<float>(140 + 35 * r), level, level, level, 255);
            DrawScoreText(digits, rowText[r], 280, 140 + 35 * r, level);
        }
        DrawImageAt(yourScore, 180, 330, 255);
        DrawScoreText(digits, currentText, 280, 330);
    }
    // The sheet and the cells cut from it were kept in `owned`, so one call covers them.
    ReleaseImages(owned);
}
