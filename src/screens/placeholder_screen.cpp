// placeholder_screen.cpp -- black, with a small lamp per logical button that
// lights while the button is held; Shot starts a game.
#include "screens/placeholder_screen.h"

#include "game/game_run.h"

#include "shell/draw_helpers.h"
#include "shell/frame_pump.h"
#include "shell/input.h"

void RunPlaceholderScreen() {
    for (;;) {
        if (FramePump()) return;
        if (IsButtonNewlyPressed(kButtonShot)) {
            RunGame();
            return;
        }
        DrawColourBox(0, 0, 640, 480, 0, 0, 0, 255, true);
        for (int i = 0; i < kButtonCount; ++i) {
            int x = 242 + 26 * i;
            int level = pressState[i] == kReleased ? 160 : 255;
            DrawColourBox(x, 450, x + 16, 466, level, level, level, 255, pressState[i] != kReleased);
        }
    }
}
