// run_stats.cpp -- frame intervals, start-up time and peak memory for --stats.
#include "frame/run_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace {

using Clock = std::chrono::steady_clock;

// While this is false, NoteFramePresented and PrintRunStats return at once, so a run without
// statistics records nothing.
bool statsOn = false;
Clock::time_point startTime;
Clock::time_point lastPresent;
bool anyPresent = false;
double firstPresentMs = 0.0;
uint64_t framesPresented = 0;
// Room for about an hour and a half of frames, made once so the pump never allocates.
constexpr size_t kMaxIntervals = 1u << 18;
std::vector<float> intervalsMs;

// Expects ascending values and picks the nearest one without interpolating: for 100 values and p
// 0.99, 98.01 plus 0.5 truncates to index 98. An empty list gives 0.
double Percentile(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

void StartRunStats() {
    statsOn = true;
    startTime = Clock::now();
    intervalsMs.reserve(kMaxIntervals);
}

bool RunStatsOn() { return statsOn; }

void NoteFramePresented() {
    if (!statsOn) return;
    Clock::time_point now = Clock::now();
    ++framesPresented;
    // The first frame has no predecessor, so it gives the start-up time instead of an interval;
    // ten frames yield nine intervals. Once the list is full, frames are still counted but their
    // intervals are dropped.
    if (!anyPresent) {
        anyPresent = true;
        firstPresentMs = std::chrono::duration<double, std::milli>(now - startTime).count();
    } else if (intervalsMs.size() < kMaxIntervals) {
        intervalsMs.push_back(static_cast<float>(std::chrono::duration<double, std::milli>(now - lastPresent).count()));
    }
    lastPresent = now;
}

void PrintRunStats(std::FILE* out) {
    if (!statsOn) return;
    const double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - startTime).count();
    // Sorting a copy leaves the recorded intervals in the order they happened. The percentiles and
    // the maximum, read from the back, both need the sorted one.
    std::vector<float> sorted = intervalsMs;
    std::sort(sorted.begin(), sorted.end());
    // Counts the intervals within 1 ms of the 32 ms frame period, both ends included, for the
    // percentage printed last.
    size_t steady = 0;
    for (float ms : sorted)
        if (ms >= 31.0f && ms <= 33.0f) ++steady;
    const ProcessUsage usage = ProcessUsageNow();
    std::fprintf(out,
                 "stats: frames=%llu run_ms=%.1f first_frame_ms=%.1f interval_ms p1=%.2f p50=%.2f p99=%.2f max=%.2f "
                 "in_31_33=%.2f%% cpu_ms=%.1f peak_rss_kb=%ld\n",
                 static_cast<unsigned long long>(framesPresented), totalMs, firstPresentMs, Percentile(sorted, 0.01),
                 Percentile(sorted, 0.50), Percentile(sorted, 0.99), sorted.empty() ? 0.0 : sorted.back(),
                 sorted.empty() ? 0.0 : 100.0 * static_cast<double>(steady) / static_cast<double>(sorted.size()), usage.cpuMs,
                 usage.peakRssKb);
}
