// options_screen.cpp -- the options screen: fade-in, the main list of nine
// rows with their values, the keyboard list of the seven actions with their
// keys, the wait for a new key, and the fade-out. Owns its backdrop, its two
// sheets and their cells while it runs; the options belong to the options
// module, which applies and saves them after every change.
#include "screens/options_screen.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "options/options.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "screens/lettering.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

constexpr int32_t kFadeFrames = 15;

enum Row : int32_t {
    kRowMusic,
    kRowEffects,
    kRowDisplay,
    kRowWindowSize,
    kRowScaling,
    kRowFlashing,
    kRowKeyboard,
    kRowReset,
    kRowBack,
    kRowCount,
};

// Value captions on the sheet.
enum ValueCaption : int {
    kValueFullScreen,
    kValueWindow,
    kValueWhole,
    kValueFill,
    kValueSharp,
    kValueLargest,  // the window size that fits the screen
    kValueFlashFull,
    kValueFlashReduced,
    kValueCount,
};

// The scaling rules in the order Right steps through them.
constexpr Scaling kScalingOrder[] = {Scaling::Sharp, Scaling::Integer, Scaling::Fit};

// Layout: the rows sit in the backdrop's panel (124 to 404), the values
// centred in the right-hand column.
constexpr int kPanelLeft = 56, kPanelRight = 584;
constexpr int kCursorX = 72, kLabelX = 100;
constexpr int kValueCentre = 452, kValueWidth = 224;
constexpr int kArrowLeftX = 326, kArrowRightX = 558;
int MainRowY(int32_t row) { return 144 + 30 * row; }  // middle of the row
int KeyRowY(int32_t action) { return 156 + 36 * action; }

struct OptionsImages {
    ImageList owned;  // every handle below
    ImageHandle background = nullptr;
    ImageHandle headings[2] = {};  // OPTIONS, KEYBOARD
    ImageHandle rows[kRowCount] = {};
    ImageHandle values[kValueCount] = {};
    ImageHandle actions[kActionCount] = {};
    ImageHandle prompts[kActionCount] = {};  // PRESS A KEY FOR ...
    ImageHandle hints[2] = {};               // how to keep the old key; the second while Pause is set
    ImageHandle footers[2] = {};             // main list, keyboard list
    ImageHandle pipOn = nullptr, pipOff = nullptr, arrowLeft = nullptr, arrowRight = nullptr, cursor = nullptr;
    Lettering large, small;
};

void Release(OptionsImages& images) {
    ReleaseImages(images.owned);
    images = {};
}

void Load(OptionsImages& images) {
    images.background = LoadKept(images.owned, "data/res/options/back.jpg");
    ImageHandle sheet = LoadKept(images.owned, "data/res/options/options.png");
    for (int k = 0; k < 2; ++k) images.headings[k] = CutKept(images.owned, sheet, 320 * k, 0, 300, 56);
    // The sheet's names in their first order; FLASHING, added later, sits below everything.
    constexpr int kSheetItem[kRowCount] = {0, 1, 2, 3, 4, 8, 5, 6, 7};
    for (int k = 0; k < kRowCount; ++k) {
        const int item = kSheetItem[k];
        images.rows[k] = CutKept(images.owned, sheet, 0, item < 8 ? 60 + 32 * item : 800, 250, 30);
    }
    for (int k = 0; k < kValueCount; ++k) {
        // The first four in the right-hand column, the next two below the row names,
        // the flashing values in the right-hand column of the last band.
        const int x = k < 4 || k >= 6 ? 320 : 0;
        const int y = k < 4 ? 60 + 32 * k : k < 6 ? 316 + 32 * (k - 4) : 800 + 32 * (k - 6);
        images.values[k] = CutKept(images.owned, sheet, x, y, 220, 30);
    }
    for (int k = 0; k < kActionCount; ++k) {
        images.actions[k] = CutKept(images.owned, sheet, 320, 192 + 32 * k, 150, 30);
        images.prompts[k] = CutKept(images.owned, sheet, 0, 420 + 38 * k, 520, 36);
    }
    for (int k = 0; k < 2; ++k) {
        images.hints[k] = CutKept(images.owned, sheet, 0, 690 + 26 * k, 520, 24);
        images.footers[k] = CutKept(images.owned, sheet, 0, 744 + 26 * k, 620, 24);
    }
    images.pipOn = CutKept(images.owned, sheet, 540, 192, 14, 20);
    images.pipOff = CutKept(images.owned, sheet, 560, 192, 14, 20);
    images.arrowLeft = CutKept(images.owned, sheet, 540, 220, 20, 20);
    images.arrowRight = CutKept(images.owned, sheet, 562, 220, 20, 20);
    images.cursor = CutKept(images.owned, sheet, 540, 250, 22, 25);
    ImageHandle glyphs = LoadKept(images.owned, "data/res/options/glyphs.png");
    CutLettering(glyphs, 0, 26, 30, images.large, images.owned);
    CutLettering(glyphs, 32, 21, 24, images.small, images.owned);
}

// ---------------------------------------------------------------- text

// Centred on (cx, cy) within maxWidth: too long a text ("Keypad Backspace")
// takes the small lettering, and what still does not fit is cut short with "..".
void DrawTextFit(const OptionsImages& images, const std::string& text, int cx, int cy, int maxWidth, int opacity) {
    const Lettering& lettering = TextWidth(images.large, text) <= maxWidth ? images.large : images.small;
    const std::string shown = FitText(lettering, text, maxWidth);
    DrawText(lettering, cx - TextWidth(lettering, shown) / 2, cy - lettering.height / 2, shown, opacity);
}

// ---------------------------------------------------------------- the rows

struct Browsing {
    int32_t row = 0;         // highlighted row of the main list
    int32_t action = 0;      // highlighted row of the keyboard list
    bool keyboard = false;   // the keyboard list is open
    bool waiting = false;    // waiting for the key of `action`
    bool settling = false;   // keys just changed: nothing is taken until every button is let go
};

// A change in force at once, and on disk.
void Commit() {
    ApplyOptions();
    SaveOptions();
}

void CommitDisplay() {
    NoteDisplayChosen();
    Commit();
}

// Up and Down move the cursor over `count` rows, wrapping, with the select sound.
void MoveCursor(int32_t& index, int32_t count) {
    if (IsButtonNewlyPressed(kButtonUp)) {
        PlaySystemSound(systemSounds.select);
        index = index == 0 ? count - 1 : index - 1;
    }
    if (IsButtonNewlyPressed(kButtonDown)) {
        PlaySystemSound(systemSounds.select);
        index = index == count - 1 ? 0 : index + 1;
    }
}

// The scaling rule `step` places on from `scaling`, round the three.
Scaling StepScaling(Scaling scaling, int step) {
    constexpr int count = static_cast<int>(std::size(kScalingOrder));
    int at = 0;
    while (at < count - 1 && kScalingOrder[at] != scaling) ++at;
    return kScalingOrder[((at + step) % count + count) % count];
}

// Steps `value` by `step` within [low, high]; false when it stays as it was.
bool StepWithin(int& value, int step, int low, int high) {
    const int next = std::min(std::max(value + step, low), high);
    if (next == value) return false;
    value = next;
    return true;
}

bool AnyButtonDown() {
    for (int b = 0; b < kButtonCount; ++b)
        if (IsButtonDown(b)) return true;
    return false;
}

// One frame of the main list; true when the player leaves the screen.
bool StepMainList(Browsing& b) {
    MoveCursor(b.row, kRowCount);
    // Where the page sizes the picture the size rows only say so: the cursor passes them.
    while (PageFitsThePicture() && (b.row == kRowWindowSize || b.row == kRowScaling))
        b.row = IsButtonNewlyPressed(kButtonUp) ? b.row - 1 : b.row + 1;
    const int step = (IsButtonNewlyPressed(kButtonRight) ? 1 : 0) - (IsButtonNewlyPressed(kButtonLeft) ? 1 : 0);
    const bool shot = IsButtonNewlyPressed(kButtonShot);
    // Left and Right step a value; the select sound doubles as a sample of the effects volume.
    bool stepped = false;
    switch (b.row) {
        case kRowMusic:
            if (step != 0 && (stepped = StepWithin(options.musicVolume, step, 0, kMaxVolume))) Commit();
            break;
        case kRowEffects:
            if (step != 0 && (stepped = StepWithin(options.effectsVolume, step, 0, kMaxVolume))) Commit();
            break;
        case kRowDisplay:
        case kRowScaling:
            if (step != 0 || shot) {
                if (b.row == kRowDisplay) options.fullscreen = !options.fullscreen;
                else options.scaling = StepScaling(options.scaling, shot ? 1 : step);
                PlaySystemSound(shot ? systemSounds.ok : systemSounds.select);
                CommitDisplay();
            }
            break;
        case kRowFlashing:
            if (step != 0 || shot) {
                options.flashing = options.flashing == Flashing::Full ? Flashing::Reduced : Flashing::Full;
                PlaySystemSound(shot ? systemSounds.ok : systemSounds.select);
                Commit();
            }
            break;
        case kRowWindowSize:
            // The largest that fits comes first, below 1x.
            if (step != 0 && (stepped = StepWithin(options.windowScale, step, kAutoWindowScale, kMaxWindowScale)))
                CommitDisplay();
            break;
        case kRowKeyboard:
            if (shot) {
                PlaySystemSound(systemSounds.ok);
                b.keyboard = true;
                b.action = 0;
            }
            break;
        case kRowReset:
            if (shot) {
                PlaySystemSound(systemSounds.ok);
                options = DefaultOptions();
                CommitDisplay();
                b.settling = true;  // the held Shot key may now be another action's
            }
            break;
        case kRowBack:
            if (shot) {
                PlaySystemSound(systemSounds.cancel);
                return true;
            }
            break;
        default:
            break;
    }
    if (stepped) PlaySystemSound(systemSounds.select);
    if (!shot && IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.cancel);
        return true;
    }
    return false;
}

// One frame of waiting for a key. Escape and the joypad's Second keep the old
// key, so no choice can lock the player out; only the Pause action takes Escape.
void StepWaiting(Browsing& b) {
    const int key = TakeKeyPress();
    const bool cancelled = key == 0 ? IsButtonNewlyPressed(kButtonSecond)
                                    : key == KeyIdFromName("Escape") && b.action != kActionPause;
    if (key == 0 && !cancelled) return;
    if (cancelled) {
        PlaySystemSound(systemSounds.cancel);
    } else {
        PlaySystemSound(systemSounds.ok);
        BindActionKey(options, static_cast<KeyAction>(b.action), key);
        Commit();
    }
    b.waiting = false;
    b.settling = true;
}

// One frame of the keyboard list; Second goes back to the main list.
void StepKeyboardList(Browsing& b) {
    if (b.waiting) {
        StepWaiting(b);
        return;
    }
    MoveCursor(b.action, kActionCount);
    if (IsButtonNewlyPressed(kButtonShot)) {
        PlaySystemSound(systemSounds.ok);
        b.waiting = true;
        TakeKeyPress();  // presses from before the question are no answer
        pauseKeyTaken = 1;
    } else if (IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.cancel);
        b.keyboard = false;
    }
}

// One frame of input; true when the player leaves the screen.
bool Step(Browsing& b) {
    // The pause key that answered (or cancelled) stays out of the pause menu until let go.
    if (!b.waiting && pauseKeyTaken && !IsKeyDown(kKeyEscape)) pauseKeyTaken = 0;
    if (b.settling) {
        if (AnyButtonDown()) return false;
        b.settling = false;
    }
    if (b.keyboard) {
        StepKeyboardList(b);
        return false;
    }
    return StepMainList(b);
}

// ---------------------------------------------------------------- drawing

void DrawRowLight(int y) {
    DrawColourBox(kPanelLeft + 8, y - 15, kPanelRight - 8, y + 15, 90, 150, 255, 48, true);
}

void DrawValueCaption(const OptionsImages& images, int caption, int y) {
    DrawImageAt(images.values[caption], kValueCentre - 110, static_cast<float>(y - 15), 255);
}

void DrawVolume(const OptionsImages& images, int level, int y) {
    for (int k = 0; k < kMaxVolume; ++k)
        DrawImageAt(k < level ? images.pipOn : images.pipOff, static_cast<float>(364 + 15 * k),
                    static_cast<float>(y - 10), 255);
    const std::string number = std::to_string(level);
    DrawText(images.large, 548 - TextWidth(images.large, number), y - images.large.height / 2, number, 255);
}

std::string WindowSizeText(int scale) {
    return std::to_string(scale) + "x   " + std::to_string(640 * scale) + " x " + std::to_string(480 * scale);
}

// The window size: the largest that fits, or a multiple, dim when this screen
// has no room for it (the window is then smaller for as long as it does not fit).
void DrawWindowSize(const OptionsImages& images, int y) {
    if (options.windowScale == kAutoWindowScale) {
        DrawValueCaption(images, kValueLargest, y);
        return;
    }
    const int largest = LargestWindowScale();
    const bool fits = largest == 0 || options.windowScale <= largest;
    DrawTextFit(images, WindowSizeText(options.windowScale), kValueCentre, y, kValueWidth, fits ? 255 : 110);
}

ValueCaption ScalingCaption(Scaling scaling) {
    switch (scaling) {
        case Scaling::Integer:
            return kValueWhole;
        case Scaling::Fit:
            return kValueFill;
        case Scaling::Sharp:
            break;
    }
    return kValueSharp;
}

// The arrows either side of the highlighted value, each only where that way still changes it.
void DrawArrows(const OptionsImages& images, int32_t row, int y) {
    bool left = true, right = true;
    if (row == kRowMusic || row == kRowEffects) {
        const int level = row == kRowMusic ? options.musicVolume : options.effectsVolume;
        left = level > 0;
        right = level < kMaxVolume;
    } else if (row == kRowWindowSize) {
        left = options.windowScale > kAutoWindowScale;
        right = options.windowScale < kMaxWindowScale;
    }
    if (left) DrawImageAt(images.arrowLeft, kArrowLeftX, static_cast<float>(y - 10), 255);
    if (right) DrawImageAt(images.arrowRight, kArrowRightX, static_cast<float>(y - 10), 255);
}

void DrawMainList(const OptionsImages& images, const Browsing& b) {
    DrawImageAt(images.headings[0], 170, 40, 255);
    DrawRowLight(MainRowY(b.row));
    for (int32_t row = 0; row < kRowCount; ++row) {
        const int y = MainRowY(row);
        DrawImageAt(images.rows[row], kLabelX, static_cast<float>(y - 15), 255);
        switch (row) {
            case kRowMusic:
                DrawVolume(images, options.musicVolume, y);
                break;
            case kRowEffects:
                DrawVolume(images, options.effectsVolume, y);
                break;
            case kRowDisplay:
                DrawValueCaption(images, options.fullscreen ? kValueFullScreen : kValueWindow, y);
                break;
            case kRowWindowSize:
                if (PageFitsThePicture())
                    DrawTextFit(images, "Fitted by the page", kValueCentre, y, kValueWidth, 110);
                else
                    DrawWindowSize(images, y);
                break;
            case kRowScaling:
                if (PageFitsThePicture())
                    DrawTextFit(images, "Fitted by the page", kValueCentre, y, kValueWidth, 110);
                else
                    DrawValueCaption(images, ScalingCaption(options.scaling), y);
                break;
            case kRowFlashing:
                DrawValueCaption(images, options.flashing == Flashing::Full ? kValueFlashFull : kValueFlashReduced, y);
                break;
            case kRowKeyboard:
                DrawImageAt(images.arrowRight, kArrowRightX, static_cast<float>(y - 10), 255);  // opens a list
                break;
            default:
                break;
        }
    }
    if (b.row <= kRowFlashing) DrawArrows(images, b.row, MainRowY(b.row));
    DrawImageAt(images.cursor, kCursorX, static_cast<float>(MainRowY(b.row) - 12), 255);
    DrawImageAt(images.footers[0], 10, 416, 255);
}

void DrawKeyboardList(const OptionsImages& images, const Browsing& b) {
    DrawImageAt(images.headings[1], 170, 40, 255);
    DrawRowLight(KeyRowY(b.action));
    for (int32_t action = 0; action < kActionCount; ++action) {
        const int y = KeyRowY(action);
        DrawImageAt(images.actions[action], kLabelX, static_cast<float>(y - 15), 255);
        std::string name = KeyNameOf(options.keys[action]);
        if (name.empty()) name = "-";
        // The key being replaced blinks while the new one is awaited.
        const bool dim = b.waiting && action == b.action && frameCounter / 8 % 2 == 1;
        DrawTextFit(images, name, kValueCentre, y, kValueWidth, dim ? 70 : 255);
    }
    DrawImageAt(images.cursor, kCursorX, static_cast<float>(KeyRowY(b.action) - 12), 255);
    if (b.waiting) {
        DrawImageAt(images.prompts[b.action], 60, 408, 255);
        DrawImageAt(images.hints[b.action == kActionPause ? 1 : 0], 60, 446, 255);
    } else {
        DrawImageAt(images.footers[1], 10, 416, 255);
    }
}

// The whole picture; `dark` (0 ... 255) lays black over it for the fades.
void DrawScreen(const OptionsImages& images, const Browsing& b, int dark) {
    DrawImageAt(images.background, 0, 0, 255);
    if (b.keyboard) DrawKeyboardList(images, b);
    else DrawMainList(images, b);
    if (dark > 0) DrawColourBox(0, 0, 640, 480, 0, 0, 0, dark, true);
}

void RunScreen(const OptionsImages& images) {
    Browsing b;
    if (!PumpFrames(kFadeFrames, [&](int32_t i) { DrawScreen(images, b, 255 - 17 * i); })) return;
    for (;;) {
        if (FramePump()) return;
        const bool leave = Step(b);
        DrawScreen(images, b, 0);
        if (leave) break;
    }
    PumpFrames(kFadeFrames, [&](int32_t i) { DrawScreen(images, b, 17 * (i + 1)); });
}

}  // namespace

void RunOptionsScreen() {
    activeScreen = ScreenId::Options;
    OptionsImages images;
    Load(images);
    RunScreen(images);
    pauseKeyTaken = 0;
    Release(images);
}
