// window_place.cpp -- the game's window sized and placed on the usable area of its screen.
#include "platform/window_place.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/display.h"

namespace {

// The window manager's decorations, once it has told them; until then, kAssumedBorders.
WindowBorders knownBorders;
bool bordersKnown = false;
// Frames left to wait for the decorations' size after the window is placed.
int settleChecksLeft = 0;
constexpr int kSettleChecks = 60;
int loweredScaleTold = -1;  // the last multiple said on stderr to have been lowered

// The area of the screen left by panels and docks, on the window's screen.
ScreenArea UsableArea(SDL_Window* window) {
    const int index = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(index, &bounds) != 0 && SDL_GetDisplayBounds(index, &bounds) != 0)
        return ScreenArea{0, 0, 1920, 1080};  // nothing known: a common screen
    return ScreenArea{bounds.x, bounds.y, bounds.w, bounds.h};
}

// The decorations as SDL knows them now (all 0 until the window manager tells).
WindowBorders ToldBorders(SDL_Window* window) {
    WindowBorders borders;
    if (!window || SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        return WindowBorders{};
    return borders;
}

WindowBorders BestBorders() { return bordersKnown ? knownBorders : kAssumedBorders; }

WindowPlan PlanWith(SDL_Window* window, int requestedScale, const WindowBorders& borders) {
    return PlanWindow(requestedScale, UsableArea(window), borders, kScreenWidth, kScreenHeight, kMaxWindowMultiple);
}

// One line when the player's multiple does not fit, once for each multiple.
void TellLowered(SDL_Window* window, int requestedScale, const WindowPlan& plan) {
    if (!plan.lowered || loweredScaleTold == requestedScale) return;
    loweredScaleTold = requestedScale;
    const ScreenArea area = UsableArea(window);
    std::fprintf(stderr,
                 "zorvatto: a %dx window (%dx%d) does not fit this screen (%dx%d usable); %dx (%dx%d) for this run\n",
                 requestedScale, kScreenWidth * requestedScale, kScreenHeight * requestedScale, area.width,
                 area.height, plan.scale, plan.width, plan.height);
}

}  // namespace

WindowPlan PlanGameWindow(SDL_Window* window, int requestedScale) {
    return PlanWith(window, requestedScale, BestBorders());
}

void PlaceGameWindow(SDL_Window* window, int requestedScale) {
    const WindowBorders told = ToldBorders(window);
    const bool sdlKnows = told != WindowBorders{};
    const WindowPlan plan = PlanWith(window, requestedScale, sdlKnows ? told : BestBorders());
    SDL_SetWindowSize(window, plan.width, plan.height);
    if (sdlKnows) {
        SDL_SetWindowPosition(window, plan.x, plan.y);
        TellLowered(window, requestedScale, plan);
        settleChecksLeft = 0;
    } else {
        SDL_SetWindowPosition(window, plan.frameX, plan.frameY);
        settleChecksLeft = kSettleChecks;
    }
}

void AwaitDecorations() { settleChecksLeft = kSettleChecks; }

void SettleGameWindow(SDL_Window* window, int requestedScale) {
    if (settleChecksLeft == 0) return;
    const WindowBorders told = ToldBorders(window);
    if (told != WindowBorders{}) {
        knownBorders = told;
        bordersKnown = true;
        const WindowPlan plan = PlanWith(window, requestedScale, told);
        SDL_SetWindowSize(window, plan.width, plan.height);
        SDL_SetWindowPosition(window, plan.x, plan.y);
        TellLowered(window, requestedScale, plan);
        settleChecksLeft = 0;
    } else if (--settleChecksLeft == 0) {
        // A window manager that draws no decorations: the room assumed for them stays.
        TellLowered(window, requestedScale, PlanGameWindow(window, requestedScale));
    }
}

int LargestFittingScale(SDL_Window* window) {
    return LargestScaleThatFits(UsableArea(window), BestBorders(), kScreenWidth, kScreenHeight, kMaxWindowMultiple);
}

void ForgetGameWindow() { settleChecksLeft = 0; }
