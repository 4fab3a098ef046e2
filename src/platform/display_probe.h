// display_probe.h -- is there a display to open a window on?
//
// Without X11 or Wayland, SDL falls back to drivers that draw nowhere
// ("offscreen", "dummy"): a game started from an ssh session would run
// invisibly and hold the save folder. Unless the player asked for such a
// driver through SDL_VIDEODRIVER, that counts as no display.
#pragma once
#include <string>

// Starts SDL's video (which OpenDisplay then uses); false with `error` set
// ("cannot open a display: ...") when there is no display to show the game on.
bool ProbeDisplay(std::string& error);
// True when the video driver SDL chose draws nowhere a player could see,
// and `playerChose` does not say the player named it.
bool IsHiddenVideoDriver(const char* driver, bool playerChose);
