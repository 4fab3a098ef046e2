// window_fit.h -- choosing the window's size and place on the screen.
//
// The window is a whole multiple of the 640 x 480 picture: the largest one
// whose frame (the picture plus the window manager's decorations) fits the
// screen's usable area, or the player's multiple when that fits. It is
// centred on the usable area, and never pushed off its top or left edge.
#pragma once

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The decorations the window manager draws around a window, in pixels.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowBorders&) const = default;
};

// Room kept for decorations until the window manager tells their size: a
// title bar and thin edges, generous for most desktops.
constexpr WindowBorders kAssumedBorders{48, 8, 8, 8};

// The player's multiple that means "the largest that fits", and the largest there is.
constexpr int kLargestWindowScale = 0;
constexpr int kMaxWindowMultiple = 8;

struct WindowPlan {
    int scale = 1;               // the multiple used
    bool lowered = false;        // the player's multiple did not fit and was lowered
    int width = 0, height = 0;   // the window's inside
    int x = 0, y = 0;            // where its inside goes
    int frameX = 0, frameY = 0;  // where its frame's corner goes
};

// The largest multiple from 1 to maxScale whose frame fits `area` (1 when none does).
int LargestScaleThatFits(const ScreenArea& area, const WindowBorders& borders, int pictureWidth, int pictureHeight,
                         int maxScale);

// The window for the player's multiple (`requested`, or kLargestWindowScale).
WindowPlan PlanWindow(int requested, const ScreenArea& area, const WindowBorders& borders, int pictureWidth,
                      int pictureHeight, int maxScale);
