// input_test.cpp -- press states, cancelling directions, replay feeding and logging.
#include <gtest/gtest.h>

#include "frame/frame_pump.h"
#include "frame/input.h"
#include "platform/input_devices.h"
#include "records/replay_log.h"

namespace {

// Holds `keys` (script names) for one frame and runs the input step.
void Frame(uint32_t& frame, const std::string& keys) {
    std::vector<InputScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::to_string(frame) + " " + (keys.empty() ? "-" : keys) + "\n", lines, error));
    UseInputScript(lines);
    SampleInput(frame);
    InputStep();
    ++frame;
}

struct InputTest : testing::Test {
    uint32_t frame = 0;
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        UseInputScript({});
        SampleInput(0);
    }
    static void Reset() {
        for (auto& s : pressState) s = 0;
        for (int i = 0; i < kButtonCount; ++i) joypadBits[i] = i;
        replayLog = {};
        pauseActive = 0;
        replayAbort = 0;
    }
    std::vector<int> States() { return std::vector<int>(pressState, pressState + kButtonCount); }
};

}  // namespace

TEST_F(InputTest, PressStatesRiseFromNewToHeldAndDropOnRelease) {
    const struct {
        const char* keys;
        std::vector<int> states;  // Down Left Right Up Shot Second
    } frames[] = {
        {"", {0, 0, 0, 0, 0, 0}},
        {"Z", {0, 0, 0, 0, 1, 0}},
        {"Z", {0, 0, 0, 0, 2, 0}},
        {"Z X", {0, 0, 0, 0, 2, 1}},
        {"Z X DOWN", {1, 0, 0, 0, 2, 2}},
        {"X PAD4", {0, 0, 0, 0, 2, 2}},   // the pad's Shot bit keeps Shot held
        {"PAD5 PAD0", {1, 0, 0, 0, 0, 2}},
        {"LEFT RIGHT", {0, 0, 0, 0, 0, 0}},  // opposite directions cancel
        {"LEFT", {0, 1, 0, 0, 0, 0}},        // ... so Left is newly pressed once Right lets go
        {"UP DOWN LEFT", {0, 2, 0, 0, 0, 0}},
        {"UP", {0, 0, 0, 1, 0, 0}},
    };
    for (const auto& f : frames) {
        Frame(frame, f.keys);
        EXPECT_EQ(States(), f.states) << "frame " << frame - 1 << " keys '" << f.keys << "'";
    }
}

TEST_F(InputTest, ConfiguredPadBitsAndBitsOutOfRange) {
    joypadBits[kButtonShot] = 9;
    joypadBits[kButtonSecond] = 40;  // can never be pressed
    Frame(frame, "PAD4 PAD5 PAD9");
    EXPECT_EQ(pressState[kButtonShot], 1);
    EXPECT_EQ(pressState[kButtonSecond], 0);
    Frame(frame, "X");  // the key still works
    EXPECT_EQ(pressState[kButtonSecond], 1);
    joypadBits[kButtonSecond] = -1;
    Frame(frame, "PAD0");
    EXPECT_EQ(pressState[kButtonSecond], 0);
    EXPECT_FALSE(IsPadBitSet(0xffffffffu, 32));
    EXPECT_FALSE(IsPadBitSet(0xffffffffu, -1));
    EXPECT_TRUE(IsPadBitSet(0x80000000u, 31));
}

TEST_F(InputTest, RecordingLogsChangesAndCountsUnpausedFrames) {
    replayLog.recording = 1;
    Frame(frame, "");
    Frame(frame, "LEFT RIGHT");
    EXPECT_EQ(replayLog.lastLoggedMask, 2 | 4);  // both bits are logged although they cancel
    Frame(frame, "LEFT RIGHT");
    EXPECT_EQ(replayLog.frameCounter, 3u);
    pauseActive = 1;
    Frame(frame, "Z");
    EXPECT_EQ(replayLog.frameCounter, 3u);
    EXPECT_EQ(replayLog.lastLoggedMask, 6);
    pauseActive = 0;
    Frame(frame, "Z");
    EXPECT_EQ(replayLog.lastLoggedMask, 16);
    EXPECT_EQ(replayLog.frameCounter, 4u);
}

TEST_F(InputTest, PlaybackTakesTheLoggedMaskAndShotCutsItShortAfter30Frames) {
    replayLog.playback = 1;
    replayLog.lastLoggedMask = 8 | 32;  // the log says Up and Second
    Frame(frame, "DOWN X");             // the physical keys do not reach the buttons
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 1, 0, 1}));

    replayLog.frameCounter = 29;
    Frame(frame, "Z");
    EXPECT_EQ(pressState[kButtonShot], 1);
    EXPECT_EQ(replayAbort, 0);
    Frame(frame, "Z");
    EXPECT_EQ(pressState[kButtonShot], 1);  // forced new on every frame of playback
    EXPECT_EQ(replayAbort, 0);
    replayLog.frameCounter = 30;
    Frame(frame, "PAD4");
    EXPECT_EQ(replayAbort, 1);

    replayAbort = 0;
    pauseActive = 1;  // the pause menu reads the real devices
    Frame(frame, "DOWN Z");
    EXPECT_EQ(States(), (std::vector<int>{1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(replayAbort, 0);
}

TEST_F(InputTest, KeysHeldThroughTheEndOfPlaybackAreNotFreshPresses) {
    replayLog.playback = 1;
    replayLog.frameCounter = 10;  // too early for Shot to cut the replay short
    Frame(frame, "X Z");          // the viewer watches at speed, Shot held too
    replayLog.playback = 0;  // the replay ends with both still held
    Frame(frame, "X Z");
    EXPECT_EQ(pressState[kButtonSecond], kHeld) << "a held Second would cancel the screen after the replay";
    EXPECT_EQ(pressState[kButtonShot], kHeld);
    Frame(frame, "X Z");
    EXPECT_EQ(pressState[kButtonSecond], kHeld);
    Frame(frame, "");
    Frame(frame, "X");
    EXPECT_EQ(pressState[kButtonSecond], kNewlyPressed) << "once let go, Second presses as usual";
    Frame(frame, "X");
    EXPECT_EQ(pressState[kButtonSecond], kHeld);
}
