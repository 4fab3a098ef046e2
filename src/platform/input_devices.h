// input_devices.h -- the keyboard and joypad 1 as the game reads them.
//
// Keys are tested by the DirectInput key codes the game uses; joypad 1 is a
// 32-bit state mask: bits 0-3 down, left, right, up (d-pad, hat or left stick),
// bits 4-15 buttons in a fixed order (see kPadButtonNames). Both come either
// from the real devices or, for scripted runs, from an input script. The state
// is sampled once per frame by SampleInput, so all reads of one frame agree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum KeyCode : int {
    kKeyEscape = 1,
    kKeyZ = 44,
    kKeyX = 45,
    kKeyUp = 200,
    kKeyLeft = 203,
    kKeyRight = 205,
    kKeyDown = 208,
};

// Keys by id (SDL's scancode numbers; 0 is no key) and by name (SDL's key
// names, e.g. "Space", "Left Shift"; case does not matter).
int KeyIdFromName(const std::string& name);
std::string KeyNameOf(int keyId);
// The key that a game key code (kKeyUp ... kKeyEscape) answers to; by default
// the key it is named after.
void BindGameKey(int keyCode, int keyId);
// The first key newly pressed since the last call, or 0: for a screen waiting
// for the player to choose a key. Works with an input script too.
int TakeKeyPress();

// What the buttons of a game controller are called, by joypad bit 4...15.
extern const char* const kPadButtonNames[12];

// One line of an input script: from `frame` on, exactly these are held.
struct InputScriptLine {
    uint32_t frame = 0;
    std::vector<int> keys;  // key ids
    uint32_t padBits = 0;   // joypad bits
};

// Parses an input script. Keys are named as SDL names them, in upper case
// with '_' for spaces (UP, Z, SPACE, LEFT_SHIFT; ESC for Escape), joypad bits
// as PAD0 ... PAD15. On a bad line, returns false with `error` naming the line
// ("line 3: unknown key 'JUMP'").
bool ParseInputScript(const std::string& text, std::vector<InputScriptLine>& lines, std::string& error);
// Feeds keys and joypad from these lines instead of the devices.
void UseInputScript(std::vector<InputScriptLine> lines);

// Opens the joypad subsystem (real devices only).
void StartInputDevices();
void StopInputDevices();
// Notes a hot-plugged or removed controller (called by the message pump).
void HandleControllerEvent(int eventType, int which);
// Takes this frame's state: the script line for `frame`, or the devices.
void SampleInput(uint32_t frame);

bool IsKeyDown(int keyCode);
uint32_t JoypadState(int pad);

// Typing text (a name, an address): while typing is on, what the player types
// is kept in order for TakeTypedInput, with the keyboard's own layout and
// repeat; Ctrl+V pastes. An input script types too: a key newly pressed gives
// its character on a US keyboard (with LEFT_SHIFT or RIGHT_SHIFT held, the
// shifted one).
struct TypedInput {
    int keyId = 0;     // an editing key: Backspace, Delete, Return, Keypad Enter, Escape, the arrows, Home, End
    std::string text;  // else text typed or pasted (UTF-8)
};
void StartTyping();
void StopTyping();
std::vector<TypedInput> TakeTypedInput();
// Called by the message pump while typing is on.
void HandleTypingKey(int keyId, bool control);
void HandleTypedText(const char* text);
