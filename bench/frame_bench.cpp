// frame_bench.cpp -- times the busiest game frame: update plus software drawing.
//
// The frame: the boss in its second attack phase on its own stage background,
// rapidModifier on, `shots` shots of all three sizes spread over the screen,
// a hundred fragments, ten score pop-ups, a few stars, the ship and the
// head-up display. Every iteration starts from the same saved state, so each
// one is the same busy frame. Run from the build folder (the game's pictures
// are read from data/res/); without them the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "actors/actor_states.h"
#include "actors/boss.h"
#include "actors/game_math.h"
#include "actors/ship.h"
#include "actors/spawn.h"
#include "build_settings.h"
#include "game/background.h"
#include "game/game_assets.h"
#include "game/game_run.h"
#include "game/hud.h"
#include "game/stage_progress.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/resource_file.h"
#include "shell/frame_pump.h"

namespace {

// Everything a frame changes, to put back before the next one.
struct FrameSnapshot {
    std::vector<std::vector<uint8_t>> actors;
    GameRun run;
    BackgroundState scenery;
    uint32_t frame = 0;
    float x = 0, y = 0, tilt = 0;
    uint8_t beam = 0;
    int32_t guard = 0;
};

FrameSnapshot TakeSnapshot() {
    FrameSnapshot snapshot;
    for (BlobNode* n = actorList->head; n; n = n->next) snapshot.actors.emplace_back(n->data, n->data + n->size);
    snapshot.run = gameRun;
    snapshot.scenery = background;
    snapshot.frame = frameCounter;
    snapshot.x = shipX;
    snapshot.y = shipY;
    snapshot.tilt = shipTilt;
    snapshot.beam = beamOn;
    snapshot.guard = invulnerable;
    return snapshot;
}

void PutBack(const FrameSnapshot& snapshot) {
    Clear(*actorList);
    for (const auto& block : snapshot.actors) Append(*actorList, block.data(), static_cast<int32_t>(block.size()));
    gameRun = snapshot.run;
    background = snapshot.scenery;
    frameCounter = snapshot.frame;
    shipX = snapshot.x;
    shipY = snapshot.y;
    shipTilt = snapshot.tilt;
    beamOn = snapshot.beam;
    invulnerable = snapshot.guard;
}

// The processor time of this thread, which a busy shared machine disturbs less than the wall clock.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Spawn(char letter, std::vector<int32_t> args) { SpawnActor(letter, args.data(), static_cast<int32_t>(args.size())); }

// The boss's state block inside the newest actor node.
BossState* NewestBoss() {
    BlobNode* n = actorList->tail;
    return reinterpret_cast<BossState*>(n->data + (n->size - sizeof(BossState)));
}

bool SetUpBusyFrame(int shots) {
    static bool opened = false;
    if (!opened) {
        std::string error;
        DisplaySettings settings;
        settings.headless = true;
        if (!OpenDisplay(settings, error)) return false;
        SetClipRect(0, 0, kScreenWidth, kScreenHeight);
        SetArchiveExtension("am");
        SetArchiveKey(kArchiveKey);
        BuildSineTable();
        opened = true;
    }
    LoadGameResources();
    if (!gameImages.shot[0] || !gameImages.boss) return false;
    gameRun.stageLetter = 'l';
    gameRun.rapidModifier = 1;
    SelectBackground('1');
    gameRun.stageClock = 5000;
    frameCounter = 5000;

    Spawn('l', {});
    BossState* boss = NewestBoss();
    boss->x = 560.0f;
    boss->y = 240.0f;
    boss->phase = 2;
    boss->returning = 0;
    boss->phaseStart = static_cast<int32_t>(gameRun.stageClock) - 100;
    for (int i = 0; i < 6; ++i) Spawn('s', {80 + 90 * i, 60 + 70 * i, 180, 1, 8, 0});
    const char kinds[3] = {'C', 'T', 'R'};
    for (int i = 0; i < shots; ++i)
        Spawn(kinds[i % 3], {20 + (i * 37) % 600, 20 + (i * 53) % 440, (i * 47) % 360, 1});
    for (int i = 0; i < 100; ++i) Spawn('H', {40 + (i * 29) % 560, 40 + (i * 31) % 400, (i * 13) % 360, 3, i % 3});
    for (int i = 0; i < 10; ++i) Spawn('p', {60 + 50 * i, 300, 12345 * (i + 1)});
    shipX = 120.0f;
    shipY = 420.0f;
    invulnerable = 100000;  // shots pass over the ship without ending the frame's sameness
    return true;
}

// range(0): shots on screen; range(1): 1 skips drawing, to see update and drawing apart.
void BM_BusiestFrame(benchmark::State& state) {
    drawingSkipped = state.range(1) != 0;
    if (!SetUpBusyFrame(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the game's pictures were not found: run from the build folder");
        drawingSkipped = false;
        return;
    }
    const FrameSnapshot snapshot = TakeSnapshot();
    std::vector<double> frameMs, cpuMs;
    frameMs.reserve(1 << 16);
    cpuMs.reserve(1 << 16);
    int actorCount = 0;
    for (auto _ : state) {
        PutBack(snapshot);
        const double cpuStart = ThreadCpuMs();
        auto start = std::chrono::steady_clock::now();
        DrawBackground();
        StageStep();
        UpdateActors();
        if (!gameRun.gameOver) UpdateShip();
        DrawHud();
        auto end = std::chrono::steady_clock::now();
        cpuMs.push_back(ThreadCpuMs() - cpuStart);
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        frameMs.push_back(seconds * 1000.0);
        actorCount = actorList->count;
    }
    std::sort(frameMs.begin(), frameMs.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    auto at = [](const std::vector<double>& sorted, double p) {
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    };
    state.counters["p50_ms"] = at(frameMs, 0.50);
    state.counters["p99_ms"] = at(frameMs, 0.99);
    state.counters["cpu_p50_ms"] = at(cpuMs, 0.50);
    state.counters["cpu_p99_ms"] = at(cpuMs, 0.99);
    state.counters["actors"] = actorCount;
    UnloadGameResources();
    drawingSkipped = false;
}
BENCHMARK(BM_BusiestFrame)->ArgsProduct({{300, 1000}, {0, 1}})->ArgNames({"shots", "noDraw"})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
