// screen_loop.h -- what every front-end screen shares: runs of frames that
// begin with the frame pump, and the note of which screen is running.
//
// Owns `activeScreen`, the one program-wide note of the screen in front of
// the player, kept for whatever watches the game from outside its main loop
// (the desktop session test drives the keyboard and a joypad by it).
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/frame_pump.h"

enum class ScreenId : int {
    None,
    Splash,
    Title,
    Pages,
    Game,
    Browser,
    Config,
    MusicRoom,
    Options,
    Demonstration,
    StaffRoll,
    Pause,
};
extern std::atomic<ScreenId> activeScreen;

// Runs `count` frames: each begins with the frame pump, then `draw(i)` paints
// frame i (0 ... count - 1). False as soon as the pump says to leave, in which
// case nothing more is drawn; the caller releases what it holds and returns.
template <typename Draw>
bool PumpFrames(int32_t count, Draw draw) {
    for (int32_t i = 0; i < count; ++i) {
        if (FramePump()) return false;
        draw(i);
    }
    return true;
}
