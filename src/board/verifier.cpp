// verifier.cpp -- a pool of threads, each with a game of its own that plays the replays it is given.
#include "board/verifier.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "board/run_store.h"
#include "platform/program_run.h"

namespace fs = std::filesystem;

namespace {

VerifierSettings settings;
std::vector<std::thread> workers;
std::mutex wakeLock;
std::condition_variable wake;
bool stopping = false;
unsigned pendingWakes = 0;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The game's one-line message without its name and the replay's temporary path:
// "zorvatto: /tmp/x/run.am is damaged (wrong checksum)" -> "the replay is damaged (wrong checksum)".
std::string ReasonFromMessage(const std::string& err, const std::string& replayPath) {
    std::string line = err.substr(0, err.find('\n'));
    const std::string prefix = "zorvatto: ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    for (size_t at = line.find(replayPath); at != std::string::npos; at = line.find(replayPath))
        line.replace(at, replayPath.size(), "the replay");
    if (line.empty()) line = "the game could not play the replay";
    return line.size() > 200 ? line.substr(0, 200) : line;
}

// The game started once per worker with --serve-replays: the resources are
// read once, and each replay still plays in a fresh copy of the game.
std::vector<std::string> SessionArguments(const fs::path& folder) {
    std::vector<std::string> arguments = {settings.gameProgram, "--headless",  "--no-draw",
                                          "--save-dir",         (folder / "saves").string(), "--frames",
                                          std::to_string(settings.maxFrames)};
    if (!settings.resourceRoot.empty()) arguments.insert(arguments.end(), {"--root", settings.resourceRoot});
    arguments.push_back("--serve-replays");
    return arguments;
}

void Verify(int64_t id, const std::string& replay, const fs::path& folder, ProgramSession& game) {
    const fs::path replayPath = folder / "run.am";
    {
        std::ofstream out(replayPath, std::ios::binary | std::ios::trunc);
        out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
        if (!out) {
            StoreRejected(id, "the server could not store the replay for playing", Now());
            return;
        }
    }
    std::string error;
    if (!IsProgramSessionRunning(game) && !StartProgramSession(settings.gameProgram, SessionArguments(folder), game, error)) {
        StoreRejected(id, "the server could not start the game: " + error, Now());
        return;
    }
    const SessionAnswer answer = AskProgramSession(game, replayPath.string(), "played ", settings.maxSeconds * 1000);
    ReplayVerdict verdict;
    if (answer.timedOut) {
        StoreRejected(id, "the replay took longer than " + std::to_string(settings.maxSeconds) + " s to play", Now());
    } else if (!answer.answered) {
        StoreRejected(id, ReasonFromMessage(answer.err.empty() ? "the game ended while playing the replay" : answer.err,
                                            replayPath.string()),
                      Now());
    } else if (answer.endLine == "played 0" && ParseReplayVerdict(answer.out, verdict)) {
        StoreVerified(id, verdict, Now());
    } else if (answer.endLine == "played 0") {
        StoreRejected(id, "the replay did not end within " + std::to_string(settings.maxFrames) + " frames", Now());
    } else {
        StoreRejected(id, ReasonFromMessage(answer.err, replayPath.string()), Now());
    }
}

void Work(int index) {
    const fs::path folder = fs::path(settings.workFolder) / ("worker" + std::to_string(index));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    ProgramSession game;
    for (;;) {
        int64_t id = 0;
        std::string replay;
        if (ClaimPendingRun(id, replay)) {
            Verify(id, replay, folder, game);
            continue;
        }
        std::unique_lock<std::mutex> hold(wakeLock);
        // Another server sharing the database may add runs too: look again now and then.
        wake.wait_for(hold, std::chrono::seconds(1), [] { return stopping || pendingWakes > 0; });
        if (stopping) break;
        if (pendingWakes > 0) --pendingWakes;
    }
    StopProgramSession(game);
}

}  // namespace

bool StartVerifiers(const VerifierSettings& chosen, std::string& error) {
    settings = chosen;
    std::error_code made;
    fs::create_directories(settings.workFolder, made);
    if (made) {
        error = settings.workFolder + ": " + made.message();
        return false;
    }
    stopping = false;
    for (int i = 0; i < settings.workers; ++i) workers.emplace_back(Work, i);
    return true;
}

void NotifyVerifiers() {
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        ++pendingWakes;
    }
    wake.notify_one();
}

void StopVerifiers() {
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
    std::error_code ignored;
    fs::remove_all(settings.workFolder, ignored);
}
