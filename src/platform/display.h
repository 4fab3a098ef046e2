// display.h -- the window, the back buffer and presenting it.
//
// The game draws into a 640 x 480 back buffer in memory (see draw.h) and
// presents it once per frame. A window shows it scaled nearest-neighbour and
// letterboxed (whole multiples, or the largest picture of its shape): full
// screen on the desktop by default, or a resizable window that opens at a
// whole multiple of the size. Headless runs open no window at all.
#pragma once
#include <cstdint>
#include <string>

#include "platform/raster.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct DisplaySettings {
    bool headless = false;
    bool fullScreen = true;
    int windowScale = 2;  // the scaling rule is SetDisplayMode's
    std::string title = "Zorvatto";
};

// Opens the display; false with `error` set when it cannot.
bool OpenDisplay(const DisplaySettings& settings, std::string& error);
void CloseDisplay();
// Ends SDL altogether, once the display, the sound and the input devices are closed.
void QuitPlatform();
// The back buffer, with its clip rectangle.
Canvas& BackBuffer();
// Readies the back buffer for showing (scaling it for the window), so that
// showing it at the frame's time costs little. Optional: PresentFrame does it
// when it has not been done since.
void PrepareFrame();
// Shows the back buffer (does nothing headless).
void PresentFrame();
// Handles pending window messages; true when the window has been closed.
// F11 and Alt+Enter switch between full screen and window (and tell the
// display-mode hook); the mouse pointer hides in full screen and after two
// seconds without moving in a window.
bool PumpWindowMessages();
// Full screen or a window of `windowScale` times 640 x 480, and how the
// picture is scaled into it. Before OpenDisplay (and headless) it is only noted.
void SetDisplayMode(bool fullScreen, int windowScale, bool fitScaling);
// True in a browser: the page fits the picture to its window, so the window
// size and scaling choices have nothing to do (full screen is the page's).
bool PageFitsThePicture();
// Called when the player switches full screen with F11 or Alt+Enter.
void SetDisplayModeHook(void (*hook)(bool fullScreen));
// Writes the back buffer as a PNG; false on failure.
bool SaveBackBuffer(const char* path);
