// frame_pump.h -- the step every screen runs at the top of each frame, and frame pacing.
//
// FramePump handles the pause key, draws the overlays above every screen,
// waits for the frame's 32 ms slot, presents, pumps window messages, advances
// the music fader and reads the input. It also owns the program-wide flags
// that make every screen unwind to the title or out of a replay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>


extern uint32_t frameCounter;       // completed pump calls since start; wraps, never reset
extern uint8_t returnToTitle;       // set by the pause menu; every pump call then says "leave"
extern uint8_t replayAbort;         // set when a viewer cuts a replay short; same effect
extern uint8_t pauseActive;         // set while the pause menu runs
extern uint8_t pauseKeyTaken;       // set while a screen takes the pause key as an answer: no pause menu then
extern int32_t measuredFrameRate;   // frames counted in the last measured second; 33 before the first

constexpr uint32_t kFramePeriodMs = 32;

// Frames first...last, counted as frameCounter counts them.
struct FrameRange {
    uint32_t first, last;
};

// Run options the pump carries out: captures of presented frames and the frame limit.
struct PumpRunOptions {
    std::vector<FrameRange> captures;
    std::string captureDir;
    bool frameLimitSet = false;
    uint32_t frameLimit = 0;
};
void SetPumpRunOptions(PumpRunOptions options);

// What the screens above hang on the pump, so that it needs none of them:
// the pause menu (returns true when the player quits), what draws over
// every frame, in order (the replay sign, then the frame-rate gauge), and
// what takes each frame once it is shown (a video export).
struct PumpHooks {
    bool (*runPauseMenu)() = nullptr;
    void (*drawOverlays[2])() = {nullptr, nullptr};
    void (*framePresented)() = nullptr;
};
void SetPumpHooks(const PumpHooks& hooks);
PumpHooks CurrentPumpHooks();

// While a replay is watched at speed, the pump runs this many frames for each one shown.
constexpr uint32_t kFastWatchFrames = 4;

// True tells the calling screen to leave at once, without drawing.
bool FramePump();
// Sleeps out the rest of the frame's slot and measures the frame rate, which
// counts the game frames run (`framesRun` since the last call: four when a
// replay is watched at speed), not only the frames shown.
void PaceFrame(uint32_t framesRun = 1);
// Forgets the pacing timestamps, as at program start (tests).
void ResetPacing();
