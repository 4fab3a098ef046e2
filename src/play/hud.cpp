// hud.cpp -- bands, edge lines, label, life icons and the nine-digit score.
#include "play/hud.h"

#include <cstdio>

#include "frame/draw_helpers.h"
#include "play/game_assets.h"
#include "play/game_run.h"

// Draws the two bands with their edge lines, then the label, one icon per life and the score as
// digit pictures. Both masked numbers are read once per frame, and each read gives them a new key.
void DrawHud() {
    DrawColourBox(0, 0, 640, 40, 210, 250, 200, 255, true);
    DrawColourBox(0, 37, 640, 40, 250, 160, 160, 200, true);
    DrawColourBox(0, 480, 640, 440, 210, 250, 200, 255, true);
    DrawColourBox(0, 440, 640, 443, 250, 160, 160, 200, true);
    DrawImageAt(gameImages.label, 24.0f, 9.0f, 255);

    int32_t lives = ReadMaskedSigned(gameRun.lives);
    for (int32_t i = 0; i < lives; ++i)
        DrawImageAt(gameImages.lifeIcon, static_cast<float>(96.0 + 22.4 * i), 5.0f, 255);

    char digits[10];
    // Padded with zeros: 1234 becomes 000001234, nine digits plus the terminator.
    std::snprintf(digits, sizeof digits, "%.9u", ReadMasked(gameRun.score));
    for (int i = 0; i < 9; ++i) {
        char c = digits[i];
        if (c >= '0' && c <= '9') DrawImageAt(gameImages.scoreDigit[c - '0'], static_cast<float>(460 + 18 * i), 452.0f, 255);
    }
}
