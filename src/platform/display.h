// display.h -- the window, the back buffer and presenting it.
//
// The game draws into a 640 x 480 back buffer in memory (see draw.h) and
// presents it once per frame. A window shows it letterboxed by the scaling
// rule (present_scale.h): full screen on the desktop by default, or a
// resizable window that opens at a whole multiple of the size that fits the
// screen (window_fit.h). Headless runs open no window at all.
#pragma once
#include <cstdint>
#include <string>

#include "platform/present_scale.h"
#include "platform/raster.h"
#include "platform/window_fit.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct DisplaySettings {
    bool headless = false;
    bool fullScreen = true;
    int windowScale = kLargestWindowScale;  // or 1 to 8; the scaling rule is SetDisplayMode's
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
// Full screen or a window of `windowScale` times 640 x 480 (kLargestWindowScale:
// the largest that fits the screen; a multiple that does not fit is lowered for
// the run, with one line on stderr), and how the picture is scaled into it.
// Before OpenDisplay (and headless) it is only noted.
void SetDisplayMode(bool fullScreen, int windowScale, ScaleRule scaling);
// The largest window multiple that fits the screen the window is on; 0 when
// there is no window to ask about (headless, or in a browser).
int LargestWindowScale();
// True in a browser: the page fits the picture to its window, so the window
// size and scaling choices have nothing to do (full screen is the page's).
bool PageFitsThePicture();
// Called when the player switches full screen with F11 or Alt+Enter.
void SetDisplayModeHook(void (*hook)(bool fullScreen));
// Writes the back buffer as a PNG; false on failure.
bool SaveBackBuffer(const char* path);
