// pause_menu.cpp -- placeholder until the pause menu screen exists: Escape does nothing yet.
#include "screens/pause_menu.h"

#include "shell/frame_pump.h"

bool RunPauseMenu() {
    if (pauseActive) return false;
    return false;
}
