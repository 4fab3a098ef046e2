// input.cpp -- the input step: devices or replay into press states, and the replay log.
#include "frame/input.h"

#include "frame/frame_pump.h"
#include "platform/input_devices.h"

uint8_t pressState[kButtonCount] = {};
int32_t joypadBits[kButtonCount] = {0, 1, 2, 3, 4, 5};
bool fastWatching = false;
InputWatch inputWatch;

namespace {

constexpr int kButtonKeys[kButtonCount] = {kKeyDown, kKeyLeft, kKeyRight, kKeyUp, kKeyZ, kKeyX};

InputHooks inputHooks;

// Second held on the devices while a replay played: after playback it reads
// as held until let go, so the key that watched at speed is not taken as a
// fresh press (a cancel) by the screen the replay returns to.
bool secondHeldThroughReplay = false;

bool Asks(bool (*hook)()) { return hook && hook(); }

}  // namespace

void SetInputHooks(const InputHooks& hooks) { inputHooks = hooks; }

void EndFastWatching() { fastWatching = false; }

bool IsPadBitSet(uint32_t padState, int32_t bit) {
    return bit >= 0 && bit <= 31 && ((padState >> bit) & 1u);
}

void InputStep() {
    const bool replaying = Asks(inputHooks.replayPlaying) && !pauseActive;
    uint32_t replayedMask = 0;
    if (replaying) replayedMask = inputHooks.nextReplayMask();
    // While the autopilot flies and no replay plays, its mask stands in for the devices.
    const bool piloted = Asks(inputHooks.pilotFlying) && !replaying && !pauseActive;
    const uint32_t pilotMask = piloted ? inputHooks.pilotMask() : 0u;

    const uint32_t pad = JoypadState(1);
    const bool secondOnDevices =
        IsPadBitSet(pad, joypadBits[kButtonSecond]) || IsKeyDown(kButtonKeys[kButtonSecond]);
    if (replaying) secondHeldThroughReplay = secondOnDevices;
    else if (!secondOnDevices) secondHeldThroughReplay = false;
    uint32_t mask = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        bool down = replaying ? ((replayedMask >> i) & 1u) != 0
                    : piloted ? ((pilotMask >> i) & 1u) != 0
                              : IsPadBitSet(pad, joypadBits[i]) || IsKeyDown(kButtonKeys[i]);
        if (down) {
            mask |= 1u << i;
            if (i == kButtonSecond && !replaying && secondHeldThroughReplay) pressState[i] = kHeld;
            else if (pressState[i] != kHeld) ++pressState[i];
        } else {
            pressState[i] = kReleased;
        }
    }

    // Opposite directions cancel; the mask keeps both bits, since it is what gets logged.
    if ((mask & (1u << kButtonDown)) && (mask & (1u << kButtonUp))) pressState[kButtonDown] = pressState[kButtonUp] = 0;
    if ((mask & (1u << kButtonLeft)) && (mask & (1u << kButtonRight)))
        pressState[kButtonLeft] = pressState[kButtonRight] = 0;

    if (replaying && (IsPadBitSet(pad, joypadBits[kButtonShot]) || IsKeyDown(kKeyZ))) {
        // The viewer holds Shot: after the first 30 frames this cuts the replay
        // short; in every case Shot reads as newly pressed, so the held key is
        // not taken as a fresh press by the screen that follows.
        if (inputHooks.replayFrames() >= 30) replayAbort = 1;
        pressState[kButtonShot] = kNewlyPressed;
    }

    fastWatching = replaying && Asks(inputHooks.replayWatched) && secondOnDevices;

    if (!pauseActive && inputHooks.logMask) inputHooks.logMask(mask);
    inputWatch.mask.store(mask, std::memory_order_relaxed);
    inputWatch.steps.fetch_add(1, std::memory_order_release);
}
