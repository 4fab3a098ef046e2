// options_screen.cpp -- the options screen: fade-in, the main list of ten
// rows with their values, the keyboard list of the seven actions with their
// keys, the wait for a new key, the leaderboard list with its address and
// name typed in, and the fade-out. Owns its backdrop, its two sheets and
// their cells while it runs; the options belong to the options module, which
// applies and saves them after every change.
#include "screens/options_screen.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "options/options.h"
#include "platform/child_process.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "screens/lettering.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"
#include "screens/text_entry.h"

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
    kRowBoard,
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
int MainRowY(int32_t row) { return 138 + 28 * row; }  // middle of the row: ten rows fill the panel
int KeyRowY(int32_t action) { return 156 + 36 * action; }
// The leaderboard list: each field's name, with its text in a box below it.
enum BoardField : int32_t { kFieldAddress, kFieldName, kFieldCount };
int FieldRowY(int32_t field) { return 150 + 86 * field; }  // middle of the field's name
constexpr int kBoxLeft = 100, kBoxRight = 548, kBoxInset = 8;
constexpr int kBoxTextWidth = kBoxRight - kBoxLeft - 2 * kBoxInset;
// A held joypad direction repeats after this many frames, then every few.
constexpr int kRepeatDelay = 12, kRepeatEvery = 3;

struct OptionsImages {
    ImageList owned;  // every handle below
    ImageHandle background = nullptr;
    ImageHandle headings[3] = {};  // OPTIONS, KEYBOARD, LEADERBOARD
    ImageHandle rows[kRowCount] = {};
    ImageHandle values[kValueCount] = {};
    ImageHandle actions[kActionCount] = {};
    ImageHandle prompts[kActionCount] = {};  // PRESS A KEY FOR ...
    ImageHandle hints[2] = {};               // how to keep the old key; the second while Pause is set
    ImageHandle footers[3] = {};             // main list, keyboard list, leaderboard list
    ImageHandle fields[kFieldCount] = {};    // ADDRESS, NAME
    ImageHandle notes[2] = {};               // what the leaderboard's fields are for
    ImageHandle editHints[2] = {};           // how text is typed, by keyboard and by joypad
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
    images.headings[2] = CutKept(images.owned, sheet, 0, 866, 300, 56);
    // The sheet's names in their first order; FLASHING and LEADERBOARD, added later, sit below everything.
    constexpr int kSheetItem[kRowCount] = {0, 1, 2, 3, 4, 8, 5, 9, 6, 7};
    for (int k = 0; k < kRowCount; ++k) {
        const int item = kSheetItem[k];
        images.rows[k] = CutKept(images.owned, sheet, 0, item < 8 ? 60 + 32 * item : 800 + 32 * (item - 8), 250, 30);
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
        images.fields[k] = CutKept(images.owned, sheet, 320, 866 + 32 * k, 250, 30);
        images.notes[k] = CutKept(images.owned, sheet, 0, 952 + 26 * k, 520, 24);
        images.editHints[k] = CutKept(images.owned, sheet, 0, 1004 + 26 * k, 620, 24);
    }
    images.footers[2] = CutKept(images.owned, sheet, 0, 926, 620, 24);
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
    int32_t field = 0;       // highlighted field of the leaderboard list
    bool board = false;      // the leaderboard list is open
    bool editing = false;    // the text of `field` is being typed
    TextEntry entry;
    std::string refusal;     // why the text typed was not taken; the old one stays
    uint32_t padBefore = 0;  // the joypad at the frame before, while typing
    int heldDirection = -1;  // the joypad direction held while typing, and for how long
    int heldFrames = 0;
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
    // Where the page sizes the picture the size rows only say so, as does the leaderboard
    // where no program can be started to send to it: the cursor passes them.
    while ((PageFitsThePicture() && (b.row == kRowWindowSize || b.row == kRowScaling)) ||
           (!CanStartPrograms() && b.row == kRowBoard))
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
        case kRowBoard:
            if (shot) {
                PlaySystemSound(systemSounds.ok);
                b.board = true;
                b.field = kFieldAddress;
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

// ---------------------------------------------------------------- typing

std::string& FieldValue(int32_t field) { return field == kFieldAddress ? options.boardUrl : options.boardName; }

void StartEditing(Browsing& b) {
    StartTextEntry(b.entry, FieldValue(b.field), b.field == kFieldAddress ? kMaxBoardUrl : kMaxBoardName);
    b.editing = true;
    b.refusal.clear();
    b.padBefore = JoypadState(1);
    b.heldDirection = -1;
    StartTyping();
    pauseKeyTaken = 1;  // Escape gives up the typing, and a letter may be the pause key
    b.settling = true;  // the press that opened the field types nothing
}

void StopEditing(Browsing& b) {
    b.editing = false;
    b.refusal.clear();
    StopTyping();
    b.settling = true;
}

std::string WithoutOuterSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Keeps the text typed if it is a good address or name (empty: none); else
// says why on the screen and goes on typing, the old value still in force.
void KeepEntry(Browsing& b) {
    const std::string value = WithoutOuterSpaces(b.entry.text);
    const bool good = value.empty() || (b.field == kFieldAddress ? IsBoardUrl(value) : IsBoardName(value));
    if (!good) {
        PlaySystemSound(systemSounds.cancel);
        b.refusal = b.field == kFieldAddress ? "Not a board's address: http:// or https://, then its host"
                                             : "A name is 1 to 16 letters, digits, spaces or punctuation";
        return;
    }
    PlaySystemSound(systemSounds.ok);
    FieldValue(b.field) = value;
    Commit();
    StopEditing(b);
}

void DropEntry(Browsing& b) {
    PlaySystemSound(systemSounds.cancel);
    StopEditing(b);
}

// One editing step of a key or a joypad direction (Up and Down step the letter under the caret).
void EditByKey(Browsing& b, int keyId) {
    static const int kBackspace = KeyIdFromName("Backspace"), kDelete = KeyIdFromName("Delete"),
                     kLeft = KeyIdFromName("Left"), kRight = KeyIdFromName("Right"), kUp = KeyIdFromName("Up"),
                     kDown = KeyIdFromName("Down"), kHome = KeyIdFromName("Home"), kEnd = KeyIdFromName("End"),
                     kReturn = KeyIdFromName("Return"), kEnter = KeyIdFromName("Keypad Enter"),
                     kEscape = KeyIdFromName("Escape");
    TextEntry& e = b.entry;
    bool refused = false;
    if (keyId == kReturn || keyId == kEnter) KeepEntry(b);
    else if (keyId == kEscape) DropEntry(b);
    else if (keyId == kBackspace) EraseBeforeCaret(e);
    else if (keyId == kDelete) EraseAtCaret(e);
    else if (keyId == kLeft) MoveCaret(e, -1);
    else if (keyId == kRight) MoveCaret(e, 1);
    else if (keyId == kHome) MoveCaretToStart(e);
    else if (keyId == kEnd) MoveCaretToEnd(e);
    else if (keyId == kUp || keyId == kDown) refused = !StepLetter(e, keyId == kUp ? 1 : -1);
    if (refused) PlaySystemSound(systemSounds.cancel);
}

// The joypad's Up, Down, Left and Right while typing: the direction held, or -1.
int PadDirection(uint32_t pad) {
    for (int button : {kButtonUp, kButtonDown, kButtonLeft, kButtonRight})
        if (IsPadBitSet(pad, joypadBits[button])) return button;
    return -1;
}

void EditByPad(Browsing& b, int button) {
    static const int kKeyFor[kButtonCount] = {KeyIdFromName("Down"), KeyIdFromName("Left"), KeyIdFromName("Right"),
                                              KeyIdFromName("Up"), 0, 0};
    EditByKey(b, kKeyFor[button]);
}

// One frame of typing. The keyboard types (its Shot and Second keys are
// letters then); the joypad steps letters, Shot keeps and Second gives up.
void StepEditing(Browsing& b) {
    for (const TypedInput& typed : TakeTypedInput()) {
        if (!b.editing) break;
        if (typed.keyId != 0) EditByKey(b, typed.keyId);
        else if (!TypeText(b.entry, typed.text)) PlaySystemSound(systemSounds.cancel);
    }
    if (!b.editing) return;
    const uint32_t pad = JoypadState(1);
    const uint32_t fresh = pad & ~b.padBefore;
    b.padBefore = pad;
    if (IsPadBitSet(fresh, joypadBits[kButtonShot])) {
        KeepEntry(b);
        return;
    }
    if (IsPadBitSet(fresh, joypadBits[kButtonSecond])) {
        DropEntry(b);
        return;
    }
    const int direction = PadDirection(pad);
    if (direction != b.heldDirection) {
        b.heldDirection = direction;
        b.heldFrames = 0;
        if (direction >= 0) EditByPad(b, direction);
    } else if (direction >= 0 && ++b.heldFrames >= kRepeatDelay && (b.heldFrames - kRepeatDelay) % kRepeatEvery == 0) {
        EditByPad(b, direction);
    }
}

// One frame of the leaderboard list; Second goes back to the main list.
void StepBoardList(Browsing& b) {
    if (b.editing) {
        StepEditing(b);
        return;
    }
    MoveCursor(b.field, kFieldCount);
    if (IsButtonNewlyPressed(kButtonShot)) {
        PlaySystemSound(systemSounds.ok);
        StartEditing(b);
    } else if (IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.cancel);
        b.board = false;
    }
}

// One frame of input; true when the player leaves the screen.
bool Step(Browsing& b) {
    NoteButtonsRead();  // the typing and the key learning below read the devices themselves
    // The pause key that answered (or cancelled) stays out of the pause menu until let go.
    if (!b.waiting && !b.editing && pauseKeyTaken && !IsKeyDown(kKeyEscape)) pauseKeyTaken = 0;
    if (b.settling) {
        if (b.editing) {
            TakeTypedInput();  // what the keys still held type is no answer
            b.padBefore = JoypadState(1);
        }
        if (AnyButtonDown()) return false;
        b.settling = false;
    }
    if (b.keyboard) {
        StepKeyboardList(b);
        return false;
    }
    if (b.board) {
        StepBoardList(b);
        return false;
    }
    return StepMainList(b);
}

// ---------------------------------------------------------------- drawing

void DrawRowLight(int y) {
    DrawColourBox(kPanelLeft + 8, y - 14, kPanelRight - 8, y + 14, 90, 150, 255, 48, true);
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

// The leaderboard row: the board's host (or that there is none), and the arrow of a list.
void DrawBoardSummary(const OptionsImages& images, int y) {
    constexpr int kCentre = kValueCentre - 12, kWidth = 200;
    if (!CanStartPrograms()) {
        DrawTextFit(images, "Desktop version only", kValueCentre, y, kValueWidth, 110);
        return;
    }
    const std::string& url = options.boardUrl;
    const size_t host = url.find("://");
    if (url.empty()) DrawTextFit(images, "Not set", kCentre, y, kWidth, 110);
    else if (options.boardName.empty()) DrawTextFit(images, "No name set", kCentre, y, kWidth, 110);
    else DrawTextFit(images, host == std::string::npos ? url : url.substr(host + 3), kCentre, y, kWidth, 255);
    DrawImageAt(images.arrowRight, kArrowRightX, static_cast<float>(y - 10), 255);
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
            case kRowBoard:
                DrawBoardSummary(images, y);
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

// The lettering a field's text is set in: the large one while it fits the box.
const Lettering& FieldLettering(const OptionsImages& images, const std::string& text) {
    return TextWidth(images.large, text) + 12 <= kBoxTextWidth ? images.large : images.small;
}

// The text being typed, scrolled so that the caret shows: the caret is a bar
// before the cell it stands on, which is underlined (an empty cell shows as a
// gap). Both blink together.
void DrawEntry(const OptionsImages& images, const TextEntry& e, int top) {
    const Lettering& lettering = FieldLettering(images, e.text);
    constexpr int kEmptyCell = 12;
    const int y = top + 16 - lettering.height / 2;
    // The first letter shown: as early as lets the caret's cell show.
    size_t from = 0;
    while (from < e.caret && TextWidth(lettering, e.text.substr(from, e.caret - from)) + kEmptyCell + 4 > kBoxTextWidth)
        ++from;
    const std::string before = e.text.substr(from, e.caret - from);
    const int caretX = kBoxLeft + kBoxInset + TextWidth(lettering, before) + (before.empty() ? 0 : 2);
    DrawText(lettering, kBoxLeft + kBoxInset, y, before, 255);
    const int afterX = caretX + (e.emptyCell ? kEmptyCell : 0);
    std::string after = e.text.substr(e.caret);
    while (!after.empty() && afterX + TextWidth(lettering, after) > kBoxRight - kBoxInset) after.pop_back();
    DrawText(lettering, afterX, y, after, 255);
    if (frameCounter / 8 % 2 == 1) return;
    const int cellWidth = e.emptyCell ? kEmptyCell - 2 : std::max(TextWidth(lettering, after.substr(0, 1)), 6);
    DrawColourBox(caretX - 2, top + 5, caretX, top + 27, 255, 240, 200, 255, true);
    DrawColourBox(caretX, top + 26, caretX + cellWidth, top + 28, 255, 196, 80, 255, true);
}

void DrawBoardList(const OptionsImages& images, const Browsing& b) {
    DrawImageAt(images.headings[2], 170, 40, 255);
    const int light = FieldRowY(b.field);
    DrawColourBox(kPanelLeft + 8, light - 15, kPanelRight - 8, light + 53, 90, 150, 255, 48, true);
    for (int32_t field = 0; field < kFieldCount; ++field) {
        const int y = FieldRowY(field);
        const int top = y + 16;  // the box
        DrawImageAt(images.fields[field], kLabelX, static_cast<float>(y - 15), 255);
        const bool typing = b.editing && field == b.field;
        DrawColourBox(kBoxLeft, top, kBoxRight, top + 32, 6, 8, 22, 220, true);
        DrawColourBox(kBoxLeft, top, kBoxRight, top + 32, 110, 200, 255, typing ? 255 : 110, false);
        if (typing) {
            DrawEntry(images, b.entry, top);
            continue;
        }
        const std::string& value = FieldValue(field);
        const Lettering& lettering = FieldLettering(images, value);
        const std::string shown = value.empty() ? "Not set" : FitText(lettering, value, kBoxTextWidth);
        DrawText(value.empty() ? images.small : lettering, kBoxLeft + kBoxInset, top + 16 - lettering.height / 2, shown,
                 value.empty() ? 110 : 255);
    }
    DrawImageAt(images.cursor, kCursorX, static_cast<float>(light - 12), 255);
    for (int k = 0; k < 2; ++k) DrawImageAt(images.notes[k], 60, static_cast<float>(304 + 24 * k), 255);
    if (!b.refusal.empty()) {
        DrawColourBox(kPanelLeft + 8, 358, kPanelRight - 8, 392, 170, 40, 30, 230, true);
        const std::string shown = FitText(images.small, b.refusal, 500);
        DrawText(images.small, 320 - TextWidth(images.small, shown) / 2, 363, shown, 255);
    }
    if (b.editing) {
        for (int k = 0; k < 2; ++k) DrawImageAt(images.editHints[k], 10, static_cast<float>(410 + 26 * k), 255);
    } else {
        DrawImageAt(images.footers[2], 10, 416, 255);
    }
}

// The whole picture; `dark` (0 ... 255) lays black over it for the fades.
void DrawScreen(const OptionsImages& images, const Browsing& b, int dark) {
    DrawImageAt(images.background, 0, 0, 255);
    if (b.keyboard) DrawKeyboardList(images, b);
    else if (b.board) DrawBoardList(images, b);
    else DrawMainList(images, b);
    if (dark > 0) DrawColourBox(0, 0, 640, 480, 0, 0, 0, dark, true);
}

void RunScreen(const OptionsImages& images) {
    Browsing b;
    if (!PumpFrames(kFadeFrames, [&](int32_t i) { DrawScreen(images, b, 255 - 17 * i); })) return;
    for (;;) {
        if (FramePump()) break;
        const bool leave = Step(b);
        DrawScreen(images, b, 0);
        if (leave) {
            PumpFrames(kFadeFrames, [&](int32_t i) { DrawScreen(images, b, 17 * (i + 1)); });
            break;
        }
    }
    if (b.editing) StopTyping();  // the screens unwound while a field was being typed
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
