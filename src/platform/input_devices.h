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

// What the buttons of a game controller are called, by joypad bit 4...15.
extern const char* const kPadButtonNames[12];

// One line of an input script: from `frame` on, exactly these are held.
struct InputScriptLine {
    uint32_t frame = 0;
    uint32_t keyBits = 0;  // bit per key, in the order UP DOWN LEFT RIGHT Z X ESC
    uint32_t padBits = 0;  // joypad bits
};

// Parses an input script. On a bad line, returns false with `error` naming
// the line ("line 3: unknown key 'Q'").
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
