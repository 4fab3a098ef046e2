// options.h -- the player's options beside the joypad settings (which stay in
// cfg.am): music and effects volumes, full screen or window, window size,
// scaling, and the keyboard keys. Owns settings.ini: reading it (a bad line
// warns once, naming the file and line, and keeps that option's default),
// writing it back atomically with the player's comments kept, and the options
// in force. Nothing here changes a game's course: replays record buttons, not keys,
// and the flashing choice changes drawing only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The keyboard actions, in the order of the settings file and the options screen.
enum KeyAction : int {
    kActionUp,
    kActionDown,
    kActionLeft,
    kActionRight,
    kActionShot,
    kActionSecond,
    kActionPause,
    kActionCount,
};

// How the picture meets the screen: whole multiples with black bars; the largest
// 4:3 picture, nearest neighbour; the largest 4:3 picture, enlarged by a whole
// multiple and filtered down, so every pixel keeps its width.
enum class Scaling { Integer, Fit, Sharp };

// Flashes: as made, or gentle for players sensitive to flashing (the boss's hit
// tint light and seldom, white fades soft, the logo's cuts cross-faded).
enum class Flashing { Full, Reduced };

constexpr int kMaxVolume = 10;
constexpr int kAutoWindowScale = 0;  // the largest window that fits the screen
constexpr int kMinWindowScale = 1;
constexpr int kMaxWindowScale = 8;

struct Options {
    bool fullscreen = true;
    int windowScale = kAutoWindowScale;  // window size as a multiple of 640 x 480, or kAutoWindowScale
    Scaling scaling = Scaling::Sharp;
    int musicVolume = kMaxVolume;       // 0 (silence) ... 10
    int effectsVolume = kMaxVolume;
    int keys[kActionCount] = {};        // key ids (see platform/input_devices.h), all different
    Flashing flashing = Flashing::Full;
    // The world leaderboard runs are sent to (http:// or https://); empty: none, and
    // the game uses no network at all.
    std::string boardUrl;
    std::string boardName;  // the player's name on it: printable ASCII, at most 16 characters
};

extern Options options;  // the options in force

Options DefaultOptions();
// The words used on screen for an action ("Shot").
const char* ActionLabel(KeyAction action);
// The word of `scaling` in the settings file ("sharp").
const char* ScalingName(Scaling scaling);
// The word of `flashing` in the settings file ("reduced").
const char* FlashingName(Flashing flashing);

// Reads settings text. Each bad line (no '=', unknown key, bad or out-of-range
// value, unknown key name) keeps that option's default and adds one warning
// "FILE: line N: ..." to `warnings`. Two actions given the same key: the later
// line is refused the same way.
Options ParseOptions(const std::string& text, const std::string& fileName, std::vector<std::string>& warnings);
// The settings text for `values`: the lines of `previous` are kept in order
// with their comments, each line of a known key rewritten in place with its
// value; keys it lacks are added at the end.
std::string FormatOptions(const Options& values, const std::string& previous);

// A leaderboard's address: http:// or https://, then at least a host, no spaces or
// control characters, at most kMaxBoardUrl characters.
constexpr size_t kMaxBoardUrl = 200;
bool IsBoardUrl(const std::string& text);
// A player's name on a board: printable ASCII, 1 to kMaxBoardName characters, no spaces at the ends.
constexpr size_t kMaxBoardName = 16;
bool IsBoardName(const std::string& text);

// Gives `action` the key `keyId`; an action that had that key takes the
// action's old key instead, so no key ever does two things.
void BindActionKey(Options& values, KeyAction action, int keyId);

// Where settings.ini lives for this run ("" for nowhere, e.g. in tests).
void SetOptionsFile(const std::string& path);
// Loads the file (a missing one means defaults) into `options`, printing each
// warning on stderr. Does not apply them.
void LoadOptions();
// Writes `options` to the file atomically; a failure prints one warning.
// Does nothing without a file, or when the run overrides the display from the
// command line (--window, --scale, --fullscreen: those runs never write).
bool SaveOptions();
// Pushes `options` into the platform: volumes into the mixer, keys into the
// keyboard bindings, full screen, window size and scaling into the window.
void ApplyOptions();
// The command line's display for this run (--window, --scale, --fullscreen).
// It is never written to the file: saving keeps the file's display values
// unless the player changes the display during the run (F11, the options screen).
void OverrideDisplayForRun(bool fullscreenSet, bool fullscreen, bool scaleSet, int windowScale);
// The player changed the display during the run: from now on it is saved.
void NoteDisplayChosen();
