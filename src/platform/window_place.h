// window_place.h -- sizing and placing the game's window on its screen, by the
// rule of window_fit.h, with the decorations the window manager tells.
//
// Until the window manager has told the decorations' size, SDL places a
// window by its frame's corner; afterwards by its inside. So a window is
// first placed by its frame with room assumed for decorations, then, once a
// frame later they are known, sized and placed again with them. Used by
// display.cpp only.
#pragma once
#include "platform/window_fit.h"

struct SDL_Window;

// The window for the player's multiple (or kLargestWindowScale) on the screen
// of `window` (the first screen while there is none), with the decorations as
// best known.
WindowPlan PlanGameWindow(SDL_Window* window, int requestedScale);
// Sizes and places a window that is not full screen.
void PlaceGameWindow(SDL_Window* window, int requestedScale);
// A window just made at PlanGameWindow's frame corner: its decorations are awaited.
void AwaitDecorations();
// Once a frame while the window is not full screen: once the decorations are
// told, the window is sized and placed again with them. A multiple lowered to
// fit is told on stderr here, once the window's size is settled.
void SettleGameWindow(SDL_Window* window, int requestedScale);
// The largest multiple that fits the screen of `window`.
int LargestFittingScale(SDL_Window* window);
// The window is gone: nothing is awaited any more.
void ForgetGameWindow();
