// window_fit_test.cpp -- the window's multiple and place: the largest that fits
// the usable area with its decorations, the player's multiple lowered when it
// does not fit, centred, and never off the top or left of the area.
#include <gtest/gtest.h>

#include "platform/window_fit.h"

namespace {

// 20 pixels above, 5 below and 1 on each side, so a 640 x 480 window takes up 642 x 505.
constexpr WindowBorders kOpenbox{20, 1, 5, 1};  // measured under Xvfb with openbox
constexpr WindowBorders kNone{};

TEST(PresentWindowFit, PlansTheWindowOnEveryScreen) {
    const struct {
        const char* name;
        ScreenArea area;
        WindowBorders borders;
        // Either a multiple or kLargestWindowScale, which asks for the biggest that fits.
        int requested;
        int scale;
        // True only where a definite multiple was asked for and a smaller one given. Asking for
        // the largest does not count as lowered, whatever comes out.
        bool lowered;
        int x, y;  // the window's inside
    } cases[] = {
        {"a laptop: only 1x fits", {0, 0, 1366, 768}, kOpenbox, kLargestWindowScale, 1, false, 363, 151},
        {"a laptop: 2x is lowered", {0, 0, 1366, 768}, kOpenbox, 2, 1, true, 363, 151},
        {"full HD: 2x", {0, 0, 1920, 1080}, kOpenbox, kLargestWindowScale, 2, false, 320, 67},
        {"full HD: 1x as asked", {0, 0, 1920, 1080}, kOpenbox, 1, 1, false, 640, 307},
        {"1440p: 3x would need room for the title bar", {0, 0, 2560, 1440}, kOpenbox, kLargestWindowScale, 2, false,
         640, 247},
        {"1440p: 3x without decorations fits exactly", {0, 0, 2560, 1440}, kNone, kLargestWindowScale, 3, false, 320,
         0},
        {"4K: 4x", {0, 0, 3840, 2160}, kOpenbox, kLargestWindowScale, 4, false, 640, 127},
        {"4K: 8x is lowered to 4x", {0, 0, 3840, 2160}, kOpenbox, 8, 4, true, 640, 127},
        {"4K: 3x as asked", {0, 0, 3840, 2160}, kOpenbox, 3, 3, false, 960, 367},
        {"a top panel: the area below it", {0, 27, 1920, 1053}, kAssumedBorders, kLargestWindowScale, 2, false, 320,
         93},
        {"a second screen to the right", {1920, 0, 1920, 1080}, kOpenbox, kLargestWindowScale, 2, false, 2240, 67},
        {"a screen too small for 1x: the title bar stays on it", {0, 0, 600, 400}, kOpenbox, kLargestWindowScale, 1,
         false, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole frame is centred, not the inside. On the laptop at 1x, (1366 - 642) / 2 = 362
        // plus the left border gives x = 363, and (768 - 505) / 2 = 131, rounded down, plus the
        // title bar gives y = 151. At 1440p, 3x would need 1440 + 25 rows, hence 2x. An area that
        // starts at x = 1920 shifts the result by as much: 320 becomes 2240.
        const WindowPlan plan = PlanWindow(c.requested, c.area, c.borders, 640, 480, kMaxWindowMultiple);
        EXPECT_EQ(plan.scale, c.scale);
        EXPECT_EQ(plan.lowered, c.lowered);
        EXPECT_EQ(plan.width, 640 * c.scale);
        EXPECT_EQ(plan.height, 480 * c.scale);
        EXPECT_EQ(plan.x, c.x);
        EXPECT_EQ(plan.y, c.y);
        EXPECT_EQ(plan.frameX, c.x - c.borders.left);
        EXPECT_EQ(plan.frameY, c.y - c.borders.top);
        // The frame lies on the area whenever it can.
        const int frameRight = plan.frameX + plan.width + c.borders.left + c.borders.right;
        const int frameBottom = plan.frameY + plan.height + c.borders.top + c.borders.bottom;
        // Holds even on the 600 x 400 screen, where centring a 642 wide frame would start it at
        // -21. The frame is held at the area's corner instead, which puts the inside at 1, 20.
        EXPECT_GE(plan.frameX, c.area.x);
        EXPECT_GE(plan.frameY, c.area.y);
        // The multiple never goes below 1, so only an area too narrow for 1x may let the frame run
        // over its right edge. The bottom edge follows the same rule.
        if (c.area.width >= 640 + c.borders.left + c.borders.right) {
            EXPECT_LE(frameRight, c.area.x + c.area.width);
        }
        if (c.area.height >= 480 + c.borders.top + c.borders.bottom) {
            EXPECT_LE(frameBottom, c.area.y + c.area.height);
        }
    }
}

TEST(PresentWindowFit, TheLargestMultipleIsOneAtLeastAndAtMostTheLimit) {
    const struct {
        ScreenArea area;
        WindowBorders borders;
        int maxScale, largest;
    } cases[] = {
        {{0, 0, 100, 100}, kOpenbox, 8, 1},
        {{0, 0, 1282, 985}, kOpenbox, 8, 2},   // exactly room for 2x and its frame
        {{0, 0, 1281, 985}, kOpenbox, 8, 1},   // a pixel short
        {{0, 0, 1282, 984}, kOpenbox, 8, 1},
        {{0, 0, 20000, 20000}, kNone, 8, 8},
        {{0, 0, 20000, 20000}, kNone, 3, 3},
        {{0, 0, 3840, 2160}, kAssumedBorders, 8, 4},
    };
    // The tighter direction decides: 1282 x 985 leaves 1280 x 960 inside the borders, exactly 2x,
    // and one pixel less either way gives 1. The result is then held between 1 and maxScale: 100 x
    // 100 still gives 1, and 20000 x 20000 gives the limit.
    for (const auto& c : cases)
        EXPECT_EQ(LargestScaleThatFits(c.area, c.borders, 640, 480, c.maxScale), c.largest)
            << c.area.width << "x" << c.area.height;
}

}  // namespace
