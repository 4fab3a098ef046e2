// input.h -- the six logical buttons and their press states.
//
// Once per frame the input step turns the keyboard and joypad 1 (or, during
// playback, the replay log) into a button mask and a press state per button.
// Everything else in the program reads only the press states.
#pragma once
#include <atomic>
#include <cstdint>

enum Button : int { kButtonDown, kButtonLeft, kButtonRight, kButtonUp, kButtonShot, kButtonSecond, kButtonCount };

enum PressState : uint8_t { kReleased = 0, kNewlyPressed = 1, kHeld = 2 };

extern uint8_t pressState[kButtonCount];   // per button, kept across screens
extern int32_t joypadBits[kButtonCount];   // joypad bit of each button; Shot and Second come from the settings
extern bool fastWatching;                  // the viewer holds Second during a replay: it runs at speed

// Where a frame's buttons come from when not from the devices, and where
// they go: set by the records and the game, so the input step needs neither.
struct InputHooks {
    // A replay playing: its mask for this frame (advancing it), and how many
    // frames it has run (the viewer's Shot cuts it short from 30 on).
    bool (*replayPlaying)() = nullptr;
    uint32_t (*nextReplayMask)() = nullptr;
    uint32_t (*replayFrames)() = nullptr;
    // The replay is one the player chose to watch (not the title's demonstration),
    // so holding Second runs it at speed.
    bool (*replayWatched)() = nullptr;
    // The autopilot flying: its mask for this frame.
    bool (*pilotFlying)() = nullptr;
    uint32_t (*pilotMask)() = nullptr;
    // Every unpaused frame's mask, for a recording.
    void (*logMask)(uint32_t mask) = nullptr;
};
void SetInputHooks(const InputHooks& hooks);

// One frame of input; called by the frame pump only.
void InputStep();
// Playback has ended: the frames after it run and show at the normal pace at once.
void EndFastWatching();

// What the input step has seen, for tests that drive a real window from
// another thread: they press a key only while the screen in front reads the
// buttons, and hold it until a frame that read them has seen it. Nothing in
// the game reads it back.
struct InputWatch {
    std::atomic<uint32_t> steps{0};      // input steps run
    std::atomic<uint32_t> mask{0};       // the buttons down at the last one
    std::atomic<uint32_t> readAfter{0};  // the step after which a screen last read the buttons
};
extern InputWatch inputWatch;

inline void NoteButtonsRead() {
    inputWatch.readAfter.store(inputWatch.steps.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
inline bool IsButtonDown(int button) {
    NoteButtonsRead();
    return pressState[button] != kReleased;
}
inline bool IsButtonNewlyPressed(int button) {
    NoteButtonsRead();
    return pressState[button] == kNewlyPressed;
}
// True when joypad bit `bit` is set in `padState`; bits outside 0...31 are never pressed.
bool IsPadBitSet(uint32_t padState, int32_t bit);
