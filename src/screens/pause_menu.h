// pause_menu.h -- the menu Escape opens over any screen: go on, return to the title, quit.
#pragma once
#include <cstdint>

enum PauseChoice : int32_t { kPauseResume = 0, kPauseReturnToTitle = 1, kPauseQuit = 2 };

// Runs the menu with its own frame loop, nested inside the caller's frame
// pump call; true when the player chose to quit. Refuses to open (false at
// once) while it is already open. A return to the title is passed on through
// the return-to-title flag.
bool RunPauseMenu();
