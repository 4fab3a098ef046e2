// display.h -- the window, the back buffer and presenting it.
//
// The game draws into a 640 x 480 back buffer in memory (see draw.h) and
// presents it once per frame. A window shows it scaled nearest-neighbour and
// letterboxed: full screen on the desktop by default, or a window of a whole
// multiple of the size. Headless runs open no window at all.
#pragma once
#include <cstdint>
#include <string>

#include "platform/raster.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct DisplaySettings {
    bool headless = false;
    bool fullScreen = true;
    int windowScale = 2;
    std::string title = "Zorvatto";
};

// Opens the display; false with `error` set when it cannot.
bool OpenDisplay(const DisplaySettings& settings, std::string& error);
void CloseDisplay();
// The back buffer, with its clip rectangle.
Canvas& BackBuffer();
// Readies the back buffer for showing (scaling it for the window), so that
// showing it at the frame's time costs little. Optional: PresentFrame does it
// when it has not been done since.
void PrepareFrame();
// Shows the back buffer (does nothing headless).
void PresentFrame();
// Handles pending window messages; true when the window has been closed.
bool PumpWindowMessages();
// Writes the back buffer as a PNG; false on failure.
bool SaveBackBuffer(const char* path);
