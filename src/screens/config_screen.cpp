// config_screen.cpp -- the configuration screen. Owns its background, sheet,
// two request lines and two lines of help (which name the keyboard's keys)
// while it runs, and the two working bits that become the settings only when
// both answers have been given.
#include "screens/config_screen.h"

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "platform/input_devices.h"
#include "records/joypad_settings.h"
#include "screens/key_hint.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

// Joypad bits 0-3 are the pad's directions; only 4-15 can be given to Shot or Second.
constexpr int32_t kFirstButtonBit = 4;
constexpr int32_t kLastButtonBit = 15;
constexpr uint32_t kButtonBitsMask = 0xfff0u;

struct ConfigImages {
    ImageList owned;  // every picture below
    ImageHandle background = nullptr;
    ImageHandle heading = nullptr;
    ImageHandle lines[2] = {};  // the Shot request, the Second request
    KeyHints help;              // two lines of help naming the Shot and Second keys
};

void Release(ConfigImages& images) {
    ReleaseKeyHints(images.help);
    ReleaseImages(images.owned);
    images = {};
}

enum class Step { WaitForShotRelease, AskShot, WaitForSecondRelease, AskSecond, Finished, Cancelled, Left };

// The press that opened the screen (or gave the last answer) must be let go
// before the next answer is taken.
// Both read the devices themselves, not the buttons, since the answer is a new
// button; they still count as the screen reading its input.
bool AnythingHeld() {
    NoteButtonsRead();
    return IsKeyDown(kKeyX) || (JoypadState(1) & kButtonBitsMask) != 0;
}

// Every button bit down this frame, in rising order: the highest wins, and
// each one confirms with the ok sound. False when none is down.
bool TakeButton(int32_t& bit) {
    NoteButtonsRead();
    const uint32_t pad = JoypadState(1);
    bool taken = false;
    for (int32_t b = kFirstButtonBit; b <= kLastButtonBit; ++b) {
        if ((pad >> b) & 1u) {
            bit = b;
            PlaySystemSound(systemSounds.ok);
            taken = true;
        }
    }
    return taken;
}

// One frame of an asking step: the request line and the help, then the answer.
Step Ask(const ConfigImages& images, int request, int32_t& bit, Step next) {
    DrawImageAt(images.lines[request], 74.5f, 128, 255);
    DrawKeyHint(images.help, "config.2", 74.5f, 156, 255);
    DrawKeyHint(images.help, "config.3", 74.5f, 214, 255);
    if (IsKeyDown(kKeyX)) {
        PlaySystemSound(systemSounds.cancel);
        return Step::Cancelled;
    }
    return TakeButton(bit) ? next : (request == 0 ? Step::AskShot : Step::AskSecond);
}

Step RunSteps(const ConfigImages& images, Settings& chosen) {
    Step step = Step::WaitForShotRelease;
    for (;;) {
        if (FramePump()) return Step::Left;
        DrawImageAt(images.background, 0, 0, 255);
        DrawImageAt(images.heading, 204, 40, 255);
        switch (step) {
            case Step::WaitForShotRelease:
                if (!AnythingHeld()) step = Step::AskShot;
                break;
            case Step::AskShot:
                step = Ask(images, 0, chosen.shotPadBit, Step::WaitForSecondRelease);
                break;
            case Step::WaitForSecondRelease:
                if (!AnythingHeld()) step = Step::AskSecond;
                break;
            case Step::AskSecond:
                step = Ask(images, 1, chosen.secondPadBit, Step::Finished);
                break;
            default:
                break;
        }
        if (step == Step::Finished || step == Step::Cancelled) return step;
    }
}

}  // namespace

void RunConfigScreen() {
    activeScreen = ScreenId::Config;
    ConfigImages images;
    images.background = LoadKept(images.owned, "data/res/config/back.jpg");
    ImageHandle sheet = LoadKept(images.owned, "data/res/config/config.png");
    images.heading = CutKept(images.owned, sheet, 0, 0, 232, 45);
    for (int i = 0; i < 2; ++i) images.lines[i] = CutKept(images.owned, sheet, 0, 50 + 25 * i, 491, 23);
    LoadKeyHints("data/res/config/confighints", images.help);

    // The working answers start from the defaults, whatever the settings are now.
    Settings chosen;
    if (RunSteps(images, chosen) == Step::Finished) StoreSettings(chosen);
    Release(images);
}
