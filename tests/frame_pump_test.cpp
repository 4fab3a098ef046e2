// frame_pump_test.cpp -- the pump's order of work, its leave signals, and its allocations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "frame/frame_pump.h"
#include "frame/input.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "play/actor_list.h"
#include "records/replay_log.h"
#include "screens/replay_sign.h"
#include "support/busy_frame.h"

namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

// Replacing both sides of the global allocator: malloc/free pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
void* CountedAllocate(std::size_t size) {
    if (countingAllocations) ++allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace

// Every form of the global allocator is replaced, so that each allocation and
// its release go through the same pair (malloc and free).
void* operator new(std::size_t size) {
    if (void* p = CountedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct FramePumpTest : testing::Test {
    void SetUp() override {
        UseVirtualClock(0);
        ResetPacing();
        SetPumpRunOptions({});
        returnToTitle = replayAbort = pauseActive = 0;
        replayLog = {};
        UseInputScript({});
    }
    void TearDown() override { returnToTitle = replayAbort = 0; }
};

}  // namespace

TEST_F(FramePumpTest, CountsFramesAndPacesThem) {
    uint32_t firstFrame = frameCounter;
    uint32_t start = ClockMs();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(FramePump());
    EXPECT_EQ(frameCounter - firstFrame, 10u);
    EXPECT_EQ(ClockMs() - start, 310u);  // 31 ms a frame with no work
}

TEST_F(FramePumpTest, LeaveSignalsStopEverythingElse) {
    std::vector<InputScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseInputScript("0 Z\n", lines, error));
    for (uint8_t* flag : {&returnToTitle, &replayAbort}) {
        UseInputScript(lines);
        pressState[kButtonShot] = 0;
        *flag = 1;
        uint32_t frame = frameCounter;
        uint32_t now = ClockMs();
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(FramePump());
        EXPECT_EQ(frameCounter, frame);  // no frame advance,
        EXPECT_EQ(ClockMs(), now);       // no pacing or presenting,
        EXPECT_EQ(pressState[kButtonShot], 0);  // no input read
        *flag = 0;
        EXPECT_FALSE(FramePump());
        EXPECT_EQ(pressState[kButtonShot], 1);
    }
}

TEST_F(FramePumpTest, AllocatesNothingPerFrame) {
    FramePump();  // first-use setup may allocate
    allocations = 0;
    countingAllocations = true;
    for (int i = 0; i < 200; ++i) FramePump();
    countingAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
    countingAllocations = true;  // the counter itself sees allocations
    void* volatile sink = ::operator new(16);
    ::operator delete(sink);
    countingAllocations = false;
    EXPECT_EQ(allocations.load(), 1);
}

// The busiest game frame (support/busy_frame.h), then the pump, allocates
// nothing with new. Actors and
// stage events are nodes of their own lists (malloc), which this does not count.
TEST_F(FramePumpTest, BusyGameFramesAllocateOnlyActorNodes) {
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_EQ(chdir(ZORVATTO_BINARY_DIR), 0);
    if (!SetUpBusyFrame(300)) {
        TearDownBusyFrame();
        std::filesystem::current_path(saved);
        FAIL() << "the game's pictures are built into " << ZORVATTO_BINARY_DIR;
    }
    auto frame = [] {
        PlayBusyFrame();
        FramePump();
    };
    for (int i = 0; i < 5; ++i) frame();  // first use of each drawing path may size its buffers
    const int actorsBefore = actorList->count;
    allocations = 0;
    countingAllocations = true;
    for (int i = 0; i < 300; ++i) frame();
    countingAllocations = false;
    const long counted = allocations.load();
    const int actorsAfter = actorList->count;
    TearDownBusyFrame();
    std::filesystem::current_path(saved);
    EXPECT_EQ(counted, 0);
    EXPECT_NE(actorsAfter, actorsBefore) << "the frames were meant to be busy: actors come and go";
}

// A replay frame: the replayed game's busiest frame, then the pump with the
// blinking sign and its line of keys over it, allocates nothing with new either.
TEST_F(FramePumpTest, ReplayFramesWithTheSignAllocateNothing) {
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_EQ(chdir(ZORVATTO_BINARY_DIR), 0);
    const PumpHooks hooks = CurrentPumpHooks();
    PumpHooks withSign = hooks;
    withSign.drawOverlays[0] = DrawReplaySign;
    SetPumpHooks(withSign);
    const bool ready = SetUpBusyFrame(300);
    replayLog.playback = 1;
    auto frame = [] {
        PlayBusyFrame();
        FramePump();
    };
    for (int i = 0; i < 5; ++i) frame();  // the sign loads and composes its line of keys once
    allocations = 0;
    countingAllocations = true;
    for (int i = 0; i < 600; ++i) frame();  // ten blinks of the sign
    countingAllocations = false;
    const long counted = allocations.load();
    replayLog.playback = 0;
    ReleaseReplaySign();
    SetPumpHooks(hooks);
    TearDownBusyFrame();
    std::filesystem::current_path(saved);
    ASSERT_TRUE(ready) << "the game's pictures are built into " << ZORVATTO_BINARY_DIR;
    EXPECT_EQ(counted, 0);
}

// Watching a replay at speed (Second held): four game frames to one shown and
// paced, the gauge counting the game's frames; once playback ends, the very
// next frame is shown and paced again.
TEST_F(FramePumpTest, WatchingAtSpeedCountsGameFramesAndPacesTheFrameAfter) {
    std::vector<InputScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseInputScript("0 X\n", lines, error));
    UseInputScript(lines);
    replayLog.playback = 1;
    replayLog.frameCounter = 100;
    FramePump();  // the input step sees Second held: from the next frame on, at speed
    ASSERT_TRUE(fastWatching);
    const uint32_t start = ClockMs();
    for (int i = 0; i < 4 * 40; ++i) FramePump();
    EXPECT_EQ(ClockMs() - start, 40u * 31u) << "only every fourth frame is paced";
    EXPECT_GE(measuredFrameRate, 4 * 31) << "the gauge counts the game's frames at speed";
    EXPECT_LE(measuredFrameRate, 4 * 33);

    for (int i = 0; i < 2; ++i) FramePump();  // the replay ends between shown frames
    EndPlayback();
    const uint32_t ended = ClockMs();
    FramePump();
    EXPECT_EQ(ClockMs() - ended, 31u) << "the first frame after playback is paced";
    FramePump();
    EXPECT_EQ(ClockMs() - ended, 62u);
    UseInputScript({});
}
