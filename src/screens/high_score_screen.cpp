// high_score_screen.cpp -- the table's screen; the digits are cells of the score sheet.
#include "screens/high_score_screen.h"

#include <cstdio>

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/music.h"
#include "records/high_scores.h"
#include "screens/screen_images.h"
#include "screens/system_assets.h"

namespace {

void ScoreText(MaskedInt& score, char text[10]) {
    std::snprintf(text, 10, "%9d", static_cast<int>(ReadMasked(score)));
}

}  // namespace

void ShowHighScores(int32_t rank) {
    FadeOutMusic();
    ImageList owned;  // every picture of the screen
    ImageHandle sheet = LoadKept(owned, "data/res/score/score.png");
    ImageHandle title = CutKept(owned, sheet, 0, 0, 375, 40);
    ImageHandle banner = CutKept(owned, sheet, 0, 200, 379, 63);
    ImageHandle rankLabel[5];
    for (int r = 0; r < 5; ++r) rankLabel[r] = CutKept(owned, sheet, 55 * r, 80, 55, 25);
    ImageHandle digit[10];
    for (int d = 0; d < 10; ++d) digit[d] = CutKept(owned, sheet, 20 * d, 110, 17, 23);
    ImageHandle yourScore = CutKept(owned, sheet, 1, 351, 78, 25);

    char rowText[5][10];
    for (int r = 0; r < 5; ++r) ScoreText(highScores.rows[r].score, rowText[r]);
    char currentText[10];
    ScoreText(highScores.current.score, currentText);

    auto drawDigits = [&](const char* text, int y, int level) {
        for (int j = 0; j < 9; ++j) {
            if (text[j] < '0' || text[j] > '9') continue;
            DrawTintedImageAt(digit[text[j] - '0'], static_cast<float>(280 + 20 * j), static_cast<float>(y), level,
                              level, level, 255);
        }
    };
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
            int level = r == rank ? 255 : 100;
            DrawTintedImageAt(rankLabel[r], 180.0f, static_cast<float>(140 + 35 * r), level, level, level, 255);
            drawDigits(rowText[r], 140 + 35 * r, level);
        }
        DrawImageAt(yourScore, 180, 330, 255);
        drawDigits(currentText, 330, 255);
    }
    ReleaseImages(owned);
}
