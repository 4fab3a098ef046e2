// export_progress.cpp -- the progress line of an export.
#include "video/export_progress.h"

#include <algorithm>
#include <chrono>

#include "platform/child_process.h"

namespace {

// Turns a frame count, an estimate and the time elapsed into progress text and limits how often it
// is shown. A report goes first to the machine channel, then to the player's output, each with its
// own memory of the last line in the shared progress record. Start time and later readings must
// come from the same steady clock, or speed and time left mean nothing.
constexpr double kFrameSeconds = 0.032;
constexpr double kTerminalInterval = 0.2;
constexpr double kMachineInterval = 0.1;

int PercentOf(uint32_t frames, uint32_t estimate) {
    // Widened first, as a 32-bit product would overflow beyond 42,949,672 frames. The division
    // rounds down: 5690 of 13538 gives 42.
    const uint64_t percent = static_cast<uint64_t>(frames) * 100 / std::max<uint32_t>(estimate, 1);
    return static_cast<int>(std::min<uint64_t>(percent, 99));
}

}  // namespace

double ProgressClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string FormatProgressLine(uint32_t frames, uint32_t estimate, double elapsedSeconds) {
    // With 1000 of 4000 frames in 4 s, 32 s of play gives 8.0x, and 3000 frames at 0.004 s each
    // give 0:12 left.
    const double speed = elapsedSeconds > 0 ? frames * kFrameSeconds / elapsedSeconds : 0.0;
    const uint32_t framesLeft = estimate > frames ? estimate - frames : 0;
    const double perFrame = frames > 0 ? elapsedSeconds / frames : 0.0;
    const int secondsLeft = static_cast<int>(framesLeft * perFrame + 0.5);
    char line[128];
    std::snprintf(line, sizeof line, "%3d%%  %u/%u frames  %.1fx real time  %d:%02d left",
                  PercentOf(frames, estimate), frames, std::max(estimate, frames), speed, secondsLeft / 60,
                  secondsLeft % 60);
    return line;
}

void ReportProgress(ExportProgress& progress, uint32_t frames) {
    const double now = ProgressClockSeconds();
    if (progress.machineFd >= 0 && now - progress.lastMachine >= kMachineInterval) {
        progress.lastMachine = now;
        char line[64];
        int length = std::snprintf(line, sizeof line, "progress %u %u\n", frames, std::max(progress.estimate, frames));
        // A front end that went away must not stop the export: the write may fail.
        if (!WriteToDescriptor(progress.machineFd, line, static_cast<size_t>(length))) progress.machineFd = -1;
    }
    if (!progress.out) return;
    const std::string text = FormatProgressLine(frames, progress.estimate, now - progress.startSeconds);
    if (progress.terminal) {
        if (now - progress.lastShown < kTerminalInterval) return;
        progress.lastShown = now;
        std::fprintf(progress.out, "\rexport: %s ", text.c_str());
        std::fflush(progress.out);
        return;
    }
    // The percentage stops at 99, so the highest tenth is 9; a jump from 8% to 31% prints one
    // line, not three.
    const int tenth = PercentOf(frames, progress.estimate) / 10;
    if (tenth <= progress.lastTenth) return;
    progress.lastTenth = tenth;
    std::fprintf(progress.out, "export: %s\n", text.c_str());
}

void EndProgress(ExportProgress& progress) {
    // lastShown is still -1 when no line was written, and then there is nothing to blank.
    if (progress.out && progress.terminal && progress.lastShown >= 0) {
        std::fprintf(progress.out, "\r%70s\r", "");
        std::fflush(progress.out);
    }
}
