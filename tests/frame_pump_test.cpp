// frame_pump_test.cpp -- the pump's order of work, its leave signals, and its allocations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "actors/actor_states.h"
#include "actors/game_math.h"
#include "actors/ship.h"
#include "actors/spawn.h"
#include "build_settings.h"
#include "game/background.h"
#include "game/game_assets.h"
#include "game/game_run.h"
#include "game/hud.h"
#include "game/stage_progress.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/input_devices.h"
#include "platform/resource_file.h"
#include "records/replay_log.h"
#include "shell/frame_pump.h"
#include "shell/input.h"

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

// A busy game frame -- the boss firing in its second phase under the rapid
// modifier, hundreds of shots, fragments, pop-ups, the background and the
// head-up display, then the pump -- allocates nothing with new. Actors and
// stage events are nodes of their own lists (malloc), which this does not count.
TEST_F(FramePumpTest, BusyGameFramesAllocateOnlyActorNodes) {
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_EQ(chdir(ZORVATTO_BINARY_DIR), 0);
    std::string error;
    DisplaySettings settings;
    settings.headless = true;
    ASSERT_TRUE(OpenDisplay(settings, error)) << error;
    SetClipRect(0, 0, kScreenWidth, kScreenHeight);
    SetArchiveExtension("am");
    SetArchiveKey(kArchiveKey);
    BuildSineTable();
    LoadGameResources();
    ASSERT_NE(gameImages.boss, nullptr) << "the game's pictures are built into " << ZORVATTO_BINARY_DIR;

    gameRun.stageLetter = 'l';
    gameRun.rapidModifier = 1;
    SelectBackground('1');
    gameRun.stageClock = 5000;
    auto spawn = [](char letter, std::vector<int32_t> args) {
        SpawnActor(letter, args.data(), static_cast<int32_t>(args.size()));
    };
    spawn('l', {});
    BlobNode* bossNode = actorList->tail;
    auto* boss = reinterpret_cast<BossState*>(bossNode->data + (bossNode->size - sizeof(BossState)));
    boss->x = 560.0f;
    boss->y = 240.0f;
    boss->phase = 2;
    boss->returning = 0;
    boss->phaseStart = static_cast<int32_t>(gameRun.stageClock) - 100;
    for (int i = 0; i < 6; ++i) spawn('s', {80 + 90 * i, 60 + 70 * i, 180, 1, 8, 0});
    const char kinds[3] = {'C', 'T', 'R'};
    for (int i = 0; i < 300; ++i) spawn(kinds[i % 3], {20 + (i * 37) % 600, 20 + (i * 53) % 440, (i * 47) % 360, 1});
    for (int i = 0; i < 100; ++i) spawn('H', {40 + (i * 29) % 560, 40 + (i * 31) % 400, (i * 13) % 360, 3, i % 3});
    for (int i = 0; i < 10; ++i) spawn('p', {60 + 50 * i, 300, 12345 * (i + 1)});
    invulnerable = 100000;

    auto frame = [] {
        DrawBackground();
        StageStep();
        UpdateActors();
        if (!gameRun.gameOver) UpdateShip();
        DrawHud();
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
    UnloadGameResources();
    CloseDisplay();
    std::filesystem::current_path(saved);
    EXPECT_EQ(counted, 0);
    EXPECT_NE(actorsAfter, actorsBefore) << "the frames were meant to be busy: actors come and go";
}
