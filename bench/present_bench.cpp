// present_bench.cpp -- times scaling the 640x480 picture into a full-screen window
// by hand (the presenting path of machines without a graphics card), for each
// scaling rule on common screens. A frame lasts 32 ms.
//
//   ./zorvatto_bench --benchmark_filter=PresentScale
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/present_scale.h"

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;

// range(0) x range(1): the screen; range(2): the rule (0 whole multiples, 1 fill, 2 sharp).
void BM_PresentScale(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto rule = static_cast<ScaleRule>(state.range(2));
    std::vector<uint32_t> picture(kPictureWidth * kPictureHeight);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    std::vector<uint32_t> window(static_cast<size_t>(width) * height);
    const PresentLayout layout = LayoutPicture(width, height, kPictureWidth, kPictureHeight, rule);
    for (auto _ : state) {
        ScalePicture(picture.data(), kPictureWidth, window.data(), width, layout);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(rule == ScaleRule::Sharp ? "sharp" : rule == ScaleRule::Fill ? "fit" : "integer");
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(width) * height * 1e-6,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void ScreensAndRules(benchmark::internal::Benchmark* bench) {
    for (auto [w, h] : {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{3840, 2160}})
        for (int rule = 0; rule < 3; ++rule) bench->Args({w, h, rule});
}

BENCHMARK(BM_PresentScale)->Apply(ScreensAndRules)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
