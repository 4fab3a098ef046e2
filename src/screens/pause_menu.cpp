// pause_menu.cpp -- the pause menu. Owns its sheet and three cells while it
// is open, and the pause-active flag's rise and fall: while the flag is up the
// screen underneath stands still, the transition and the replay indicator
// hold, and neither recording nor playback advances.
#include "screens/pause_menu.h"

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

struct PauseImages {
    ImageList owned;  // every picture below
    ImageHandle heading = nullptr;
    ImageHandle items = nullptr;
    ImageHandle cursor = nullptr;
};

void Release(PauseImages& images) {
    ReleaseImages(images.owned);
    images = {};
}

// One opening of the menu, until Shot or Second closes it; the highlighted choice.
int32_t RunChoice(const PauseImages& images) {
    int32_t choice = kPauseResume;
    for (;;) {
        // The leave signals cannot rise while the menu is open (only the menu
        // sets the first, and the input step holds the second back); should
        // the pump say to leave all the same, the menu closes as if the player
        // had chosen to go on, and the screen underneath sees the signal itself.
        if (FramePump()) return kPauseResume;
        DrawImageAt(systemBackground, 0, 0, 255);
        DrawImageAt(images.heading, 125.5f, 90, 255);
        DrawImageAt(images.items, 278, 245, 255);
        if (IsButtonNewlyPressed(kButtonUp)) {
            PlaySystemSound(systemSounds.select);
            --choice;
        }
        if (IsButtonNewlyPressed(kButtonDown)) {
            PlaySystemSound(systemSounds.select);
            ++choice;
        }
        if (choice == -1) choice = kPauseQuit;
        if (choice == 3) choice = kPauseResume;
        DrawImageAt(images.cursor, 232, 249 + 58 * choice, 255);
        if (IsButtonNewlyPressed(kButtonShot)) {
            PlaySystemSound(systemSounds.ok);
            return choice;
        }
        if (IsButtonNewlyPressed(kButtonSecond)) {
            // Second always goes on, whatever is highlighted.
            PlaySystemSound(systemSounds.cancel);
            return kPauseResume;
        }
    }
}

}  // namespace

bool RunPauseMenu() {
    if (pauseActive) return false;
    pauseActive = 1;
    const ScreenId underneath = activeScreen;
    activeScreen = ScreenId::Pause;

    PauseImages images;
    ImageHandle sheet = LoadKept(images.owned, "data/res/pause/pause.png");
    images.heading = CutKept(images.owned, sheet, 0, 0, 389, 57);
    images.items = CutKept(images.owned, sheet, 0, 60, 230, 160);
    images.cursor = CutKept(images.owned, sheet, 0, 240, 30, 33);
    PlaySystemSound(systemSounds.ok);

    const int32_t choice = RunChoice(images);

    Release(images);
    pauseActive = 0;
    activeScreen = underneath;
    if (choice == kPauseReturnToTitle) returnToTitle = 1;
    return choice == kPauseQuit;
}
