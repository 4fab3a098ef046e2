// frame_pump.cpp -- FramePump and PaceFrame.
#include "frame/frame_pump.h"

#include <cstdio>

#include "frame/input.h"
#include "frame/music.h"
#include "frame/run_stats.h"
#include "frame/shutdown.h"
#include "frame/transition.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/sound.h"

// Runs the step shared by the screens: what they drew is topped with overlays, paced and
// presented, then window messages, input and the music fade are brought up to date for the next
// frame. A screen calls the pump in its loop and leaves when it returns true. The two leave flags
// are tested before anything else, so while a screen unwinds nothing is presented and frameCounter
// stands still.
uint32_t frameCounter = 0;
uint8_t returnToTitle = 0;
uint8_t replayAbort = 0;
uint8_t pauseActive = 0;
uint8_t pauseKeyTaken = 0;
int32_t measuredFrameRate = 33;

namespace {

bool pacingStarted = false;
uint32_t pacingTimestamp = 0;
uint32_t secondStart = 0;
int32_t framesThisSecond = 0;

PumpRunOptions runOptions;
PumpHooks pumpHooks;
uint32_t fastFrameCount = 0;  // frames run in a row at speed
uint32_t framesSinceShown = 0;  // frames run since the last one shown, this one included

void CaptureIfAsked() {
    for (const FrameRange& range : runOptions.captures) {
        // Both ends of a range count. The return after a match keeps overlapping ranges from
        // writing the same frame twice.
        if (frameCounter < range.first || frameCounter > range.last) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/frame-%06u.png", frameCounter);
        std::string fullPath = runOptions.captureDir + path;
        if (!SaveBackBuffer(fullPath.c_str()))
            std::fprintf(stderr, "zorvatto: cannot write the capture %s\n", fullPath.c_str());
        return;
    }
}

}  // namespace

void SetPumpRunOptions(PumpRunOptions options) { runOptions = std::move(options); }

void SetPumpHooks(const PumpHooks& hooks) { pumpHooks = hooks; }

PumpHooks CurrentPumpHooks() { return pumpHooks; }

void ResetPacing() {
    pacingStarted = false;
    pacingTimestamp = 0;
    secondStart = 0;
    framesThisSecond = 0;
    measuredFrameRate = 33;
}

void PaceFrame(uint32_t framesRun) {
    if (!pacingStarted) {
        pacingStarted = true;
        pacingTimestamp = ClockMs();
        secondStart = pacingTimestamp;
    }
    // The signed cast makes a late frame negative, even across a clock wrap. With a timestamp of
    // 1000 and a clock of 1010, 22 ms remain and 21 are slept.
    int32_t remaining = static_cast<int32_t>(pacingTimestamp + kFramePeriodMs - ClockMs());
    int32_t carry = 0;
    if (remaining > 1) {
        SleepMs(static_cast<uint32_t>(remaining - 1));
    } else {
        // Lateness is carried into the next slot: 5 ms late gives -6, which shortens the next
        // wait. The floor of -32 keeps a long stall from being made up by a burst of frames.
        carry = remaining - 1 < -32 ? -32 : remaining - 1;
        YieldToHost();
    }
    pacingTimestamp = ClockMs() + static_cast<uint32_t>(carry);

    framesThisSecond += static_cast<int32_t>(framesRun);
    uint32_t now = ClockMs();
    if (now - secondStart > 1000u) {
        measuredFrameRate = framesThisSecond;
        secondStart = now;
        framesThisSecond = 0;
    }
}

bool FramePump() {
    if (returnToTitle || replayAbort) return true;
    if (IsKeyDown(kKeyEscape) && !pauseKeyTaken && pumpHooks.runPauseMenu) {
        if (pumpHooks.runPauseMenu()) Shutdown();
    }
    DrawTransition();
    for (void (*draw)() : pumpHooks.drawOverlays)
        if (draw) draw();
    // Watching at speed, only the last of each run of frames is shown and waited for.
    fastFrameCount = fastWatching ? fastFrameCount + 1 : 0;
    ++framesSinceShown;
    SetEffectThinning(fastWatching);
    // At normal pace the count stays 0, so each frame is shown. At speed, counts 1, 2 and 3 skip
    // this block and 4 enters it.
    if (fastFrameCount % kFastWatchFrames == 0) {
        PrepareFrame();  // the costly part of showing it, before the wait, so frames show evenly
        PaceFrame(framesSinceShown);
        framesSinceShown = 0;
        PresentFrame();
        NoteFramePresented();
        NoteSoundFrame();
        CaptureIfAsked();
        if (pumpHooks.framePresented) pumpHooks.framePresented();
    }
    UpdateSilentAudio(ClockMs());
    bool closed = PumpWindowMessages();
    SampleInput(frameCounter);
    if (closed) Shutdown();
    AdvanceMusicFader();
    InputStep();
    // Counted after the capture, so the first frame is number 0 and a limit of 100 ends the run
    // once 100 calls have completed.
    ++frameCounter;
    if (runOptions.frameLimitSet && frameCounter == runOptions.frameLimit) Shutdown();
    return false;
}
