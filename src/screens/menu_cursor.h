// menu_cursor.h -- the shared vertical menu cursor of the title menu and the replay browser.
#pragma once
#include <cstdint>

enum MenuStepResult : int32_t { kMenuNone = 0, kMenuAccepted = 1, kMenuCancelled = 2 };

struct MenuCursor {
    int32_t index = 0;  // highlighted item, 0 at the top
    int32_t count = 5;
};
extern MenuCursor menuCursor;

// One frame: Up and Down move (wrapping) with the select sound; Shot accepts
// with the ok sound; Second cancels with the cancel sound.
MenuStepResult StepMenuCursor();
