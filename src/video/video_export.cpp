// video_export.cpp -- RunVideoExport: the replay, the frames and the file.
#include "video/video_export.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "frame/frame_pump.h"
#include "frame/shutdown.h"
#include "platform/child_process.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "play/game_run.h"
#include "play/game_trace.h"
#include "records/high_scores.h"
#include "records/replay_file.h"
#include "records/replay_log.h"
#include "screens/game_session.h"
#include "video/export_pipeline.h"
#include "video/export_progress.h"

namespace {

// 44100 samples a second, one frame every 32 ms: 1411.2 samples a frame.
constexpr int64_t kSamplesPerTenFrames = 14112;

struct ExportRun {
    ExportRequest request;
    std::string partPath;
    ExportPipeline* pipeline = nullptr;
    uint32_t framesWritten = 0;
    ExportProgress progress;
};

ExportRun run;
std::atomic<int> stopSignal{0};

void OnStopSignal(int signal) { stopSignal = signal; }

// Any way out of the program before the file is complete leaves nothing behind.
void RemoveUnfinishedFile() {
    if (!run.pipeline) return;
    std::string ignored;
    StopExportPipeline(run.pipeline, false, ignored);
    run.pipeline = nullptr;
    std::remove(run.partPath.c_str());
}

[[noreturn]] void AbandonExport(const std::string& why) {
    EndProgress(run.progress);
    RemoveUnfinishedFile();
    FailAndShutdown(why + "; no video was written");
}

[[noreturn]] void CompleteExport();

// Takes each shown frame, with the mix that plays while it is on screen.
void TakeFrame() {
    if (stopSignal) AbandonExport(std::string("the export of ") + run.request.outPath + " was interrupted");
    ExportSlot* slot = TakeFreeSlot(run.pipeline);
    if (!slot) AbandonExport("cannot write " + run.request.outPath + ": " + ExportPipelineError(run.pipeline));
    const Canvas& back = BackBuffer();
    slot->pixels.assign(back.pixels, back.pixels + static_cast<size_t>(back.pitch) * back.height);
    slot->sampleFrames = SamplesForFrame(run.framesWritten);
    slot->samples.resize(static_cast<size_t>(slot->sampleFrames) * 2);
    MixOffline(slot->samples.data(), slot->sampleFrames);
    SubmitSlot(run.pipeline, slot);
    ++run.framesWritten;
    ReportProgress(run.progress, run.framesWritten);
    if (run.request.frameLimitSet && run.framesWritten >= run.request.frameLimit) CompleteExport();
}

std::string Duration(uint32_t frames) {
    const uint64_t ms = static_cast<uint64_t>(frames) * kFramePeriodMs;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%u", static_cast<unsigned>(ms / 60000),
                  static_cast<unsigned>(ms / 1000 % 60), static_cast<unsigned>(ms / 100 % 10));
    return text;
}

[[noreturn]] void CompleteExport() {
    std::string error;
    ExportPipeline* pipeline = run.pipeline;
    run.pipeline = nullptr;
    const bool ok = StopExportPipeline(pipeline, true, error);
    EndProgress(run.progress);
    if (!ok) {
        std::remove(run.partPath.c_str());
        FailAndShutdown("cannot write " + run.request.outPath + ": " + error + "; no video was written");
    }
    if (std::rename(run.partPath.c_str(), run.request.outPath.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(run.partPath.c_str());
        FailAndShutdown("cannot put " + run.request.outPath + " in place: " + why + "; no video was written");
    }
    if (!run.request.quiet) {
        const double seconds = ProgressClockSeconds() - run.progress.startSeconds;
        std::error_code ignored;
        const auto bytes = std::filesystem::file_size(run.request.outPath, ignored);
        std::printf("export: wrote %s: %u frames (%s), %.1f MB in %.1f s, %.1fx real time; the game %s\n",
                    run.request.outPath.c_str(), run.framesWritten, Duration(run.framesWritten).c_str(),
                    bytes / 1e6, seconds, seconds > 0 ? run.framesWritten * 0.032 / seconds : 0.0,
                    ReplayEnding());
    }
    EndPlayback();
    Shutdown();
}

uint32_t countedFrames = 0;

// How many frames the export will take, for its progress: the replay played
// once without drawing, its sound moved on by the clock, in a copy of this
// process, so that nothing of that run touches the state this one exports
// from. 0 when the count failed.
uint32_t CountFramesAhead() {
    return NumberFromProcessCopy([] {
        CloseGameTrace();
        drawingSkipped = true;
        PumpHooks hooks = CurrentPumpHooks();
        hooks.framePresented = [] { ++countedFrames; };
        SetPumpHooks(hooks);
        PlayGame();
        return countedFrames;
    });
}

}  // namespace

int SamplesForFrame(uint64_t index) {
    return static_cast<int>((index + 1) * kSamplesPerTenFrames / 10 - index * kSamplesPerTenFrames / 10);
}

void RunVideoExport(const ExportRequest& request) {
    run.request = request;
    run.partPath = request.outPath + ".part";
    std::string error;
    // The replay is read before anything is written: a bad one leaves nothing.
    if (!LoadReplayFile(request.replayPath.c_str(), error)) FailAndShutdown(error);
    const uint32_t framesAhead = CountFramesAhead();

    // Ctrl-C (or the replay browser's cancel) ends the export at its next frame, tidily.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);
    // A front end that has gone away must not kill the export halfway through a progress line.
    std::signal(SIGPIPE, SIG_IGN);

    EncoderSettings settings;
    settings.format = request.format;
    settings.scale = request.scale;
    settings.path = run.partPath;
    VideoEncoder* encoder = OpenVideoEncoder(settings, error);
    if (!encoder) {
        std::remove(run.partPath.c_str());
        FailAndShutdown(error);
    }
    run.pipeline = StartExportPipeline(encoder);
    std::atexit(RemoveUnfinishedFile);

    // A sound file needs no pictures: drawing never changes the game's course.
    if (request.format == ExportFormat::Wav) drawingSkipped = true;
    // An export has the whole mix (or the part asked for), whatever the player's volumes,
    // pulled in step with the frames.
    SetMixVolumes(request.sound == ExportSound::Effects ? 0.0f : 1.0f, request.sound == ExportSound::Music ? 0.0f : 1.0f);
    SetOfflineMixing(true);
    PumpHooks hooks = CurrentPumpHooks();
    if (!request.replaySign) hooks.drawOverlays[0] = nullptr;
    hooks.framePresented = TakeFrame;
    SetPumpHooks(hooks);

    run.progress.out = request.quiet ? nullptr : stderr;
    run.progress.terminal = IsStderrTerminal();
    run.progress.machineFd = request.progressFd;
    // Without a count, the game runs at least to the replay's last change of buttons.
    run.progress.estimate = framesAhead ? framesAhead : ReplayLastChangeFrame() + 60;
    if (request.frameLimitSet) run.progress.estimate = std::max<uint32_t>(request.frameLimit, 1);
    run.progress.startSeconds = ProgressClockSeconds();

    PlayGame();
    CompleteExport();
}
