// menu_cursor.cpp -- StepMenuCursor.
#include "screens/menu_cursor.h"

#include "frame/input.h"
#include "screens/system_assets.h"

// One cursor shared by the menus that step it: a move changes the index first, and accepting then
// applies to the item just reached.
MenuCursor menuCursor;

MenuStepResult StepMenuCursor() {
    if (IsButtonNewlyPressed(kButtonUp)) {
        --menuCursor.index;
        PlaySystemSound(systemSounds.select);
    }
    if (IsButtonNewlyPressed(kButtonDown)) {
        ++menuCursor.index;
        PlaySystemSound(systemSounds.select);
    }
    // The wrap relies on single steps from a valid index: with 5 items, Up from 0 gives -1, then
    // 4.
    if (menuCursor.index == -1) menuCursor.index = menuCursor.count - 1;
    if (menuCursor.index == menuCursor.count) menuCursor.index = 0;
    if (IsButtonNewlyPressed(kButtonShot)) {
        PlaySystemSound(systemSounds.ok);
        return kMenuAccepted;
    }
    if (IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.cancel);
        return kMenuCancelled;
    }
    return kMenuNone;
}
