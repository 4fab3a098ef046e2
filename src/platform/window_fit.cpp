// window_fit.cpp -- the window's multiple and its place on the usable area.
#include "platform/window_fit.h"

#include <algorithm>

// Works out the largest whole multiple at which a picture and its window borders fit a screen
// area, then sizes and centres the window. PlanWindow takes its limit from LargestScaleThatFits,
// which counts down from maxScale and stops at 1 without testing it, so a window at 1 may still
// exceed the area.
int LargestScaleThatFits(const ScreenArea& area, const WindowBorders& borders, int pictureWidth, int pictureHeight,
                         int maxScale) {
    int scale = std::max(maxScale, 1);
    while (scale > 1 && (pictureWidth * scale + borders.left + borders.right > area.width ||
                         pictureHeight * scale + borders.top + borders.bottom > area.height))
        --scale;
    return scale;
}

WindowPlan PlanWindow(int requested, const ScreenArea& area, const WindowBorders& borders, int pictureWidth,
                      int pictureHeight, int maxScale) {
    WindowPlan plan;
    const int largest = LargestScaleThatFits(area, borders, pictureWidth, pictureHeight, maxScale);
    // With maxScale 4, a 640x480 picture with only a 30-pixel top border fits a 1920x1080 area at
    // 2 (990 high) but not at 3, so a request for 3 becomes 2 and counts as lowered.
    plan.scale = requested == kLargestWindowScale ? largest : std::min(requested, largest);
    plan.lowered = requested != kLargestWindowScale && plan.scale < requested;
    plan.width = pictureWidth * plan.scale;
    plan.height = pictureHeight * plan.scale;
    // Centred; a frame larger than the area keeps its top-left corner (the title bar) on it.
    const int frameWidth = plan.width + borders.left + borders.right;
    const int frameHeight = plan.height + borders.top + borders.bottom;
    plan.frameX = area.x + std::max((area.width - frameWidth) / 2, 0);
    plan.frameY = area.y + std::max((area.height - frameHeight) / 2, 0);
    plan.x = plan.frameX + borders.left;
    plan.y = plan.frameY + borders.top;
    return plan;
}
