// board_job.cpp -- finding zorvatto-submit, starting it and reading its channel.
#include "export/board_job.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "paths/game_paths.h"
#include "platform/child_process.h"

namespace {

constexpr char kSubmitterName[] = "zorvatto-submit";
// It waits on the network nearly all the time; the game comes first when both want the processor.
constexpr int kSubmitNiceness = 10;
// A replay is at most 64 KiB and the board answers in a line: anything longer is no answer of its.
constexpr size_t kMostText = 65536;

std::set<BoardJob*> liveJobs;  // stopped when the program ends, so no submitter outlives it

void StopLiveJobs() {
    while (!liveJobs.empty()) EndBoardJob(*liveJobs.begin());
}

// What is left of the line, without the spaces before it.
std::string RestAfter(std::istringstream& words) {
    std::string rest;
    std::getline(words >> std::ws, rest);
    return rest;
}

}  // namespace

struct BoardJob {
    ChildProcess child;
    std::string channelText, errorText;
    BoardJobStatus status;
};

namespace {

void ReadInto(int& fd, std::string& text) {
    if (fd < 0) return;
    const bool open = ReadPipeNow(fd, text);
    if (text.size() > kMostText) text.erase(0, text.size() - 4096);
    if (!open) ClosePipeEnd(fd);
}

void TakeLines(BoardJob* job) {
    size_t end;
    while ((end = job->channelText.find('\n')) != std::string::npos) {
        TakeBoardLine(job->channelText.substr(0, end), job->status);
        job->channelText.erase(0, end + 1);
    }
}

// The submitter's last line on stderr, without the program's name.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    const size_t newline = trimmed.find_last_of('\n');
    std::string line = trimmed.substr(newline == std::string::npos ? 0 : newline + 1);
    const std::string prefix = std::string(kSubmitterName) + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    return line;
}

bool Running(BoardJobState state) { return state == BoardJobState::Sending || state == BoardJobState::Playing; }

}  // namespace

std::string SubmitterPath() {
    const std::string program = ProgramPath();
    if (program.empty()) return kSubmitterName;
    return (std::filesystem::path(program).parent_path() / kSubmitterName).string();
}

std::string SubmitterMissing(const std::string& path) {
    if (!CanStartPrograms()) return "sending replays is in the desktop version only";
    if (!IsProgramFile(path))
        return std::string("sending replays needs ") + kSubmitterName + ", which is not installed (looked for " + path +
               ")";
    return "";
}

bool TakeBoardLine(const std::string& line, BoardJobStatus& status) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    BoardJobStatus next = status;
    if (word == "error") {
        next.state = BoardJobState::Failed;
        next.message = RestAfter(words);
        if (next.message.empty()) return false;
    } else {
        if (!(words >> next.run) || next.run <= 0) return false;
        if (word == "sent") {
            next.state = BoardJobState::Playing;
        } else if (word == "pending") {
            next.state = BoardJobState::Pending;
        } else if (word == "rejected") {
            next.state = BoardJobState::Rejected;
            next.message = RestAfter(words);
        } else if (word == "verified") {
            next.state = BoardJobState::Verified;
            if (!(words >> next.score >> next.stage >> next.frames)) return false;
            next.ending = RestAfter(words);
        } else {
            return false;
        }
    }
    status = next;
    return true;
}

BoardJob* StartBoardJob(const std::string& replayPath, const std::string& url, const std::string& name,
                        std::string& error) {
    const std::string path = SubmitterPath();
    error = SubmitterMissing(path);
    if (!error.empty()) return nullptr;
    auto* job = new BoardJob;
    const std::vector<std::string> argv = {kSubmitterName, "--progress-fd", "3", "--name", name, "--", replayPath, url};
    if (!StartChildProcess(path, argv, kSubmitNiceness, job->child, error)) {
        error = "cannot start " + path + ": " + error;
        delete job;
        return nullptr;
    }
    static bool stopAtExit = false;
    if (!stopAtExit) {
        stopAtExit = true;
        std::atexit(StopLiveJobs);
    }
    liveJobs.insert(job);
    return job;
}

BoardJobStatus PollBoardJob(BoardJob* job) {
    if (job->child.pid < 0) return job->status;
    ReadInto(job->child.channelFd, job->channelText);
    ReadInto(job->child.errorFd, job->errorText);
    TakeLines(job);
    if (PollChildProcess(job->child) == ChildEnd::Running) return job->status;
    // Gone: whatever it wrote before it went is still in the pipes.
    ReadInto(job->child.channelFd, job->channelText);
    ReadInto(job->child.errorFd, job->errorText);
    TakeLines(job);
    CloseChildPipes(job->child);
    liveJobs.erase(job);
    if (Running(job->status.state)) {
        job->status.state = BoardJobState::Failed;
        job->status.message = LastLine(job->errorText);
        if (job->status.message.empty()) job->status.message = "the submitter stopped unexpectedly";
    }
    return job->status;
}

void EndBoardJob(BoardJob* job) {
    if (!job) return;
    if (job->child.pid > 0) {
        StopChildProcess(job->child);
        WaitForChildProcess(job->child);
    }
    CloseChildPipes(job->child);
    liveJobs.erase(job);
    delete job;
}
