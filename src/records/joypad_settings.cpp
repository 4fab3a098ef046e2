// joypad_settings.cpp -- loading the joypad settings at start-up and storing them
// when the configuration screen finishes. Owns the layout of cfg.am's payload:
// shotPadBit then secondPadBit, each a little-endian signed 32-bit number.
#include "records/joypad_settings.h"

#include <cstdio>
#include <string>

#include "archive/byte_order.h"
#include "frame/input.h"
#include "paths/game_paths.h"
#include "platform/files.h"
#include "records/protected_file.h"

namespace {

void PutI32(uint8_t* at, int32_t value) { PutLe32(at, static_cast<uint32_t>(value)); }

int32_t GetI32(const uint8_t* at) { return static_cast<int32_t>(GetLe32(at)); }

void ApplyToJoypadTable(const Settings& settings) {
    // Used as they are: a bit outside 0 ... 31 simply can never be pressed (IsPadBitSet).
    joypadBits[kButtonShot] = settings.shotPadBit;
    joypadBits[kButtonSecond] = settings.secondPadBit;
}

}  // namespace

std::string JoypadSettingsPath() { return SaveFilePath("cfg.am"); }

void LoadSettings() {
    const std::string path = JoypadSettingsPath();
    if (!PathExists(path)) return;
    uint8_t payload[kSettingsBytes];
    ReadProtectedFile(path.c_str(), payload, kSettingsBytes);
    ApplyToJoypadTable(Settings{GetI32(payload), GetI32(payload + 4)});
}

void StoreSettings(const Settings& settings) {
    ApplyToJoypadTable(settings);
    uint8_t payload[kSettingsBytes];
    PutI32(payload, settings.shotPadBit);
    PutI32(payload + 4, settings.secondPadBit);
    if (!gamePaths.savesEnabled) return;
    std::string error;
    if (!WriteProtectedFile(JoypadSettingsPath().c_str(), payload, kSettingsBytes, error))
        std::fprintf(stderr, "zorvatto: %s; the joypad settings apply until the game ends\n", error.c_str());
}
