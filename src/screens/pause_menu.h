// pause_menu.h -- the menu Escape opens over any screen.
#pragma once

// Runs the menu with its own frame loop (nested inside a pump call); true when
// the player chose to quit. Refuses to open while it is already open.
bool RunPauseMenu();
