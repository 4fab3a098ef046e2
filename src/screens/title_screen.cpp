// title_screen.cpp -- the title screen: fade-in, the attract phase with its
// blinking prompt, the menu panel opening and closing, the six-item menu and
// the fade-out. Owns its image handles for the time it runs; the title music
// belongs to the music player and outlives the screen.
#include "screens/title_screen.h"

#include <algorithm>
#include <iterator>

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "frame/music.h"
#include "screens/key_hint.h"
#include "screens/menu_cursor.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

// The menu's items from the top, as the choices they give.
constexpr int32_t kMenuChoices[] = {kTitlePlay,     kTitleReplays, kTitleConfiguration,
                                    kTitleMusicRoom, kTitleOptions, kTitleExit};
constexpr int32_t kMenuItems = static_cast<int32_t>(std::size(kMenuChoices));

struct TitleImages {
    ImageList owned;  // every picture below
    ImageHandle background = nullptr;
    ImageHandle promptMarks[2] = {};  // the arrow heads either side of the prompt
    ImageHandle items = nullptr;
    ImageHandle cursor = nullptr;
    KeyHints hints;  // the prompt's words, around the Shot key's name
};

// The prompt's marks stand at these columns (their cells' left edges) unless
// a long key name needs the room: then they keep this clearance from its ink.
constexpr int kPromptMarkLeft = 116, kPromptMarkRight = 500, kPromptMarkClearance = 36;

void Release(TitleImages& images) {
    ReleaseKeyHints(images.hints);
    ReleaseImages(images.owned);
    images = {};
}

void DrawBackground(const TitleImages& images, int level) {
    DrawTintedImageAt(images.background, 0, 0, level, level, level, 255);
}

// The menu panel shows through as a dark box over the title picture.
void DrawDarkBox(int x1, int y1, int x2, int y2) { DrawColourBox(x1, y1, x2, y2, 0, 0, 0, 150, true); }

// The panel opens as a thin bar growing out of the centre, then grows up and
// down; closing runs the same frames backwards.
void DrawBarFrame(const TitleImages& images, int j) {
    DrawBackground(images, 255);
    DrawDarkBox(320 - 29 * j, 238, 320 + 29 * j, 242);
}

void DrawPanelFrame(const TitleImages& images, int j) {
    DrawBackground(images, 255);
    DrawDarkBox(175, 238 - 23 * j, 465, 242 + 23 * j);
}

bool OpenPanel(const TitleImages& images) {
    return PumpFrames(5, [&](int32_t j) { DrawBarFrame(images, j); }) &&
           PumpFrames(5, [&](int32_t j) { DrawPanelFrame(images, j); });
}

bool ClosePanel(const TitleImages& images) {
    return PumpFrames(5, [&](int32_t i) { DrawPanelFrame(images, 4 - i); }) &&
           PumpFrames(5, [&](int32_t i) { DrawBarFrame(images, 4 - i); });
}

void DrawPrompt(const TitleImages& images) {
    const KeyHintExtent ink = DrawKeyHint(images.hints, "title.prompt", 80, 400, 255);
    int left = kPromptMarkLeft, right = kPromptMarkRight;
    if (ink.right > ink.left) {
        left = std::min(left, ink.left - kPromptMarkClearance);
        right = std::max(right, ink.right + kPromptMarkClearance - 24);
    }
    DrawImageAt(images.promptMarks[0], static_cast<float>(left), 400, 255);
    DrawImageAt(images.promptMarks[1], static_cast<float>(right), 400, 255);
}

enum class Attract { ShotPressed, TimedOut, Leave };

Attract RunAttract(const TitleImages& images) {
    for (int32_t n = 0; n < kAttractFrames; ++n) {
        if (FramePump()) return Attract::Leave;
        DrawBackground(images, 255);
        // The prompt blinks with the program's frame counter, 10 frames on, 10 off.
        if (frameCounter / 10 % 2 == 0) DrawPrompt(images);
        if (IsButtonNewlyPressed(kButtonShot)) return Attract::ShotPressed;
    }
    return Attract::TimedOut;
}

constexpr int32_t kNoItem = -1;
constexpr int32_t kLeft = -2;

// The open menu: the chosen item, kNoItem when cancelled or left alone too
// long, kLeft when the pump says to leave.
int32_t RunMenu(const TitleImages& images) {
    menuCursor.index = 0;
    menuCursor.count = kMenuItems;
    // Moving the cursor does not restart the count: the menu closes by itself
    // 330 frames after it opened.
    for (int32_t m = 0; m < kMenuFrames; ++m) {
        if (FramePump()) return kLeft;
        DrawBackground(images, 255);
        DrawDarkBox(175, 124, 465, 356);
        DrawImageAt(images.items, 245, 129, 255);
        MenuStepResult result = StepMenuCursor();
        DrawImageAt(images.cursor, 215, 135 + 37 * menuCursor.index, 255);
        if (result == kMenuAccepted) return menuCursor.index;
        if (result == kMenuCancelled) return kNoItem;
    }
    return kNoItem;
}

int32_t Leave(TitleImages& images, int32_t choice) {
    Release(images);
    return choice;
}

}  // namespace

int32_t RunTitleScreen() {
    activeScreen = ScreenId::Title;
    TitleImages images;
    images.background = LoadKept(images.owned, "data/res/title/title.jpg");
    ImageHandle sheet = LoadKept(images.owned, "data/res/title/menu.png");
    images.promptMarks[0] = CutKept(images.owned, sheet, 0, 0, 24, 40);
    images.promptMarks[1] = CutKept(images.owned, sheet, 24, 0, 24, 40);
    LoadKeyHints("data/res/title/titlehints", images.hints);
    images.items = CutKept(images.owned, sheet, 0, 80, 220, 222);
    images.cursor = CutKept(images.owned, sheet, 0, 480, 22, 25);
    // Kept running, not restarted, when the title comes back with its music still on.
    PlayMusic("data/res/title/title.ogg");

    if (!PumpFrames(15, [&](int32_t i) { DrawBackground(images, 17 * i); })) return Leave(images, kTitleInterrupted);

    for (;;) {
        Attract attract = RunAttract(images);
        if (attract == Attract::Leave) return Leave(images, kTitleInterrupted);
        if (attract == Attract::TimedOut) return Leave(images, kTitleDemonstration);

        PlaySystemSound(systemSounds.ok);
        if (!OpenPanel(images)) return Leave(images, kTitleInterrupted);
        int32_t item = RunMenu(images);
        if (item == kLeft || !ClosePanel(images)) return Leave(images, kTitleInterrupted);
        if (item == kNoItem) continue;  // back to the attract phase, its count from zero

        const int32_t choice = kMenuChoices[item];
        if (choice != kTitleOptions) FadeOutMusic();
        if (!PumpFrames(15, [&](int32_t i) { DrawBackground(images, 17 * (14 - i)); }))
            return Leave(images, kTitleInterrupted);
        return Leave(images, choice);
    }
}
