// frame_bench.cpp -- times the busiest game frame: update plus software drawing.
//
// The frame is built by SetUpBusyFrame (tests/support/busy_frame.h). Every
// iteration starts from the same saved state, so each one is the same busy
// frame. Run from the build folder (the game's pictures are read from
// data/res/); without them the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "frame/frame_pump.h"
#include "platform/draw.h"
#include "play/actor_list.h"
#include "play/background.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "support/busy_frame.h"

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
        PlayBusyFrame();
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
    TearDownBusyFrame();
    drawingSkipped = false;
}
BENCHMARK(BM_BusiestFrame)->ArgsProduct({{300, 1000}, {0, 1}})->ArgNames({"shots", "noDraw"})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
