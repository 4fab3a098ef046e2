// verifier.cpp -- a pool of threads, each with a game of its own that plays the replays it is given.
#include "board/verifier.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "board/board_log.h"
#include "board/run_store.h"
#include "board_self_check.h"
#include "platform/program_run.h"

namespace fs = std::filesystem;

namespace {

VerifierSettings settings;
std::vector<std::thread> workers;
std::mutex wakeLock;
std::condition_variable wake;
bool stopping = false;
unsigned pendingWakes = 0;
// The game each worker is waiting on, so that a stop need not wait for it.
std::mutex playingLock;
std::vector<int> playingPids;
// How much longer than the first a wait before another try is, by the tries so far.
constexpr int64_t kRetryFactor[kMostCheckTries] = {1, 6, 30};

bool Stopping() {
    std::lock_guard<std::mutex> hold(wakeLock);
    return stopping;
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The game's one-line message without its name and the replay's temporary path:
// "zorvatto: /tmp/x/run.am is damaged (wrong checksum)" -> "the replay is damaged (wrong checksum)".
std::string ReasonFromMessage(const std::string& err, const std::string& replayPath) {
    std::string line = err.substr(0, err.find('\n'));
    const std::string prefix = "zorvatto: ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    for (size_t at = line.find(replayPath); at != std::string::npos; at = line.find(replayPath))
        line.replace(at, replayPath.size(), "the replay");
    // No other path of the server's reaches a player.
    for (const std::string& folder : {settings.workFolder, settings.resourceRoot, settings.gameProgram}) {
        if (folder.empty()) continue;
        for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder))
            line.replace(at, folder.size(), "(server)");
    }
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

// What became of a replay given to the game.
struct Outcome {
    enum { Verified, Rejected, ServerFault } kind = ServerFault;
    ReplayVerdict verdict;
    std::string reason;  // why it was rejected, or what failed on the server (for the log only)
};

Outcome Play(const std::string& replay, const fs::path& folder, ProgramSession& game, int index) {
    const fs::path replayPath = folder / "run.am";
    {
        std::ofstream out(replayPath, std::ios::binary | std::ios::trunc);
        out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
        if (!out) return {Outcome::ServerFault, {}, "cannot write " + replayPath.string()};
    }
    std::string error;
    if (!IsProgramSessionRunning(game)) {
        if (!StartProgramSession(settings.gameProgram, SessionArguments(folder), game, error))
            return {Outcome::ServerFault, {}, "cannot start the game: " + error};
        if (index >= 0) Log(LogLevel::Info, "worker " + std::to_string(index) + " started a game (pid " +
                                                std::to_string(game.pid) + ")");
    }
    if (index >= 0) {
        // Registered under the lock a stop takes to interrupt the games: a
        // stop either finds this game or is seen here.
        std::lock_guard<std::mutex> hold(playingLock);
        if (Stopping()) return {Outcome::ServerFault, {}, "the server is stopping"};
        playingPids[static_cast<size_t>(index)] = game.pid;
    }
    const SessionAnswer answer = AskProgramSession(game, replayPath.string(), "played ", settings.maxSeconds * 1000);
    if (index >= 0) {
        std::lock_guard<std::mutex> hold(playingLock);
        playingPids[static_cast<size_t>(index)] = 0;
    }
    Outcome outcome;
    if (answer.timedOut)
        return {Outcome::ServerFault, {}, "the game took longer than " + std::to_string(settings.maxSeconds) + " s"};
    if (!answer.answered) {
        const std::string said = answer.err.substr(0, answer.err.find('\n'));
        return {Outcome::ServerFault, {}, "the game ended while playing" + (said.empty() ? "" : ": " + said)};
    }
    if (answer.endLine == "played 0" && ParseReplayVerdict(answer.out, outcome.verdict)) {
        outcome.kind = Outcome::Verified;
        return outcome;
    }
    if (answer.endLine == "played 0")
        return {Outcome::Rejected, {}, "the replay did not end within " + std::to_string(settings.maxFrames) + " frames"};
    // Only a complaint about the replay itself is its verdict; anything else
    // (resources it could not read, a folder it could not use) is the server's.
    if (answer.err.find(replayPath.string()) != std::string::npos)
        return {Outcome::Rejected, {}, ReasonFromMessage(answer.err, replayPath.string())};
    return {Outcome::ServerFault, {}, answer.err.substr(0, answer.err.find('\n'))};
}

void Verify(int64_t id, int triesBefore, const std::string& replay, const fs::path& folder, ProgramSession& game,
            int index) {
    const Outcome outcome = Play(replay, folder, game, index);
    const std::string run = "run " + std::to_string(id);
    if (outcome.kind == Outcome::Verified) {
        const StoredVerdict stored = StoreVerified(id, outcome.verdict, Now());
        if (stored.copyOf) {
            Log(LogLevel::Info, run + " rejected: a copy of run " + std::to_string(stored.copyOf) + " (" +
                                    stored.firstName + "), the same game");
            return;
        }
        Log(LogLevel::Info, run + " verified: score " + std::to_string(outcome.verdict.score) + ", stage " +
                                std::string(1, outcome.verdict.stage) + ", " + outcome.verdict.ending + ", " +
                                std::to_string(outcome.verdict.frames) + " frames");
    } else if (outcome.kind == Outcome::Rejected) {
        StoreRejected(id, outcome.reason, Now());
        Log(LogLevel::Info, run + " rejected: " + outcome.reason);
    } else if (Stopping()) {
        RequeueRun(id, 0, false);
        Log(LogLevel::Info, run + " back in the queue: the server is stopping");
    } else {
        // The server's own failure: the run waits and is tried again, never blamed.
        const int64_t delay = settings.retrySeconds * kRetryFactor[std::clamp(triesBefore, 0, kMostCheckTries - 1)];
        const int tries = RequeueRun(id, Now() + delay, true);
        Log(tries < kMostCheckTries ? LogLevel::Warning : LogLevel::Error,
            run + " could not be checked (try " + std::to_string(tries) + " of " + std::to_string(kMostCheckTries) +
                "): " + outcome.reason +
                (tries < kMostCheckTries ? "; again in " + std::to_string(delay) + " s"
                                         : "; left unchecked until the server starts again"));
    }
}

void Work(int index) {
    const fs::path folder = fs::path(settings.workFolder) / ("worker" + std::to_string(index));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    ProgramSession game;
    while (!Stopping()) {
        int64_t id = 0;
        int tries = 0;
        std::string replay;
        if (ClaimPendingRun(id, tries, replay)) {
            Verify(id, tries, replay, folder, game, index);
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

bool CheckVerifying(const VerifierSettings& chosen, std::string& error) {
    settings = chosen;
    const fs::path folder = fs::path(settings.workFolder) / "self-check";
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = folder.string() + ": " + made.message();
        return false;
    }
    const std::string replay(reinterpret_cast<const char*>(kSelfCheckReplay), sizeof kSelfCheckReplay);
    ProgramSession game;
    const Outcome outcome = Play(replay, folder, game, -1);
    StopProgramSession(game);
    fs::remove_all(folder, made);
    if (outcome.kind == Outcome::Verified) {
        const ReplayVerdict& got = outcome.verdict;
        char line[128];
        std::snprintf(line, sizeof line, "replay: frames=%u score=%u stage=%c end=%s", got.frames, got.score, got.stage,
                      got.ending.c_str());
        if (line == std::string(kSelfCheckResult)) return true;
        error = "the game plays the board's own test replay wrongly (" + std::string(line) + ", not " +
                kSelfCheckResult + "): check --game and --resources";
        return false;
    }
    error = "the game cannot play the board's own test replay (" + outcome.reason + "): check --game and --resources";
    return false;
}

bool StartVerifiers(const VerifierSettings& chosen, std::string& error) {
    settings = chosen;
    std::error_code made;
    fs::create_directories(settings.workFolder, made);
    if (made) {
        error = settings.workFolder + ": " + made.message();
        return false;
    }
    stopping = false;
    playingPids.assign(static_cast<size_t>(settings.workers), 0);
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
    {
        // Replays being played go back in the queue rather than hold up the stop.
        std::lock_guard<std::mutex> hold(playingLock);
        for (int pid : playingPids) InterruptProgramSession(pid);
    }
    for (std::thread& worker : workers) worker.join();
    workers.clear();
    std::error_code ignored;
    fs::remove_all(settings.workFolder, ignored);
}
