// joypad_settings.h -- the player's one setting: the joypad bits of Shot and Second,
// kept in cfg.am in the save folder (a protected file with an 8-byte payload).
#pragma once
#include <cstdint>
#include <string>

struct Settings {
    int32_t shotPadBit = 4;    // bit of the joypad 1 state that acts as Shot
    int32_t secondPadBit = 5;  // ... and as Second
};

inline constexpr uint32_t kSettingsBytes = 8;

// The save folder's cfg.am.
std::string JoypadSettingsPath();
// Start-up: the file's bits go into the joypad bit table as they are; without
// a file the defaults stay. A damaged file ends the program.
void LoadSettings();
// Puts the bits into the joypad bit table and writes the file (Shot first).
// A file that cannot be written is reported on stderr; the bits still apply.
// With saving off, nothing is written.
void StoreSettings(const Settings& settings);
