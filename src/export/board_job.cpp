// board_job.cpp -- finding zorvatto-submit, starting it and reading its channel.
#include "export/board_job.h"

#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "export/helper_program.h"
#include "platform/child_process.h"

namespace {

// Runs the submitter as a child process and turns the lines on its channel into a BoardJobStatus.
// StartBoardJob enters the new job in liveJobs; the caller then calls PollBoardJob repeatedly,
// which empties the pipes and passes whole lines to TakeBoardLine. The job belongs to the caller
// until EndBoardJob frees it, even after the child has gone. Jobs still live when the program
// exits are ended through liveJobs.
constexpr char kSubmitterName[] = "zorvatto-submit";
// It waits on the network nearly all the time; the game comes first when both want the processor.
constexpr int kSubmitNiceness = 10;

std::set<BoardJob*> liveJobs;  // stopped when the program ends, so no submitter outlives it

// EndBoardJob takes the job out of the set, which ends the loop and is why begin() is asked for
// afresh each time.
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

// Takes whole lines only: from "sent 12\nverif" it handles "sent 12" and keeps "verif" until a
// later read brings the rest.
void TakeLines(BoardJob* job) {
    size_t end;
    while ((end = job->channelText.find('\n')) != std::string::npos) {
        TakeBoardLine(job->channelText.substr(0, end), job->status);
        job->channelText.erase(0, end + 1);
    }
}

bool Running(BoardJobState state) { return state == BoardJobState::Sending || state == BoardJobState::Playing; }

}  // namespace

std::string SubmitterPath() { return HelperBesideGame(kSubmitterName); }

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
    // Fields are read into a copy, so a line that breaks off half way leaves the caller's status
    // untouched.
    BoardJobStatus next = status;
    if (word == "error") {
        next.state = BoardJobState::Failed;
        next.message = RestAfter(words);
        if (next.message.empty()) return false;
    } else {
        // Every line but "error" carries the run's number, which must be positive: "sent 0" and
        // "sent x" are both refused.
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
            // "verified 42 1200 B 5400 game over" gives run 42, score 1200, stage B, 5400 frames
            // and the ending "game over", which may hold spaces because it is the rest of the
            // line.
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
    // The "--" ends the options, so a replay path that starts with a dash is not read as one.
    const std::vector<std::string> argv = {kSubmitterName, "--progress-fd", "3", "--name", name, "--", replayPath, url};
    if (!StartChildProcess(path, argv, kSubmitNiceness, job->child, error)) {
        error = "cannot start " + path + ": " + error;
        delete job;
        return nullptr;
    }
    // One handler serves all jobs, so it is registered once. liveJobs was constructed before this
    // registration, so the handler runs before the set is destroyed.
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
    ReadHelperPipe(job->child.channelFd, job->channelText);
    ReadHelperPipe(job->child.errorFd, job->errorText);
    TakeLines(job);
    if (PollChildProcess(job->child) == ChildEnd::Running) return job->status;
    // Gone: whatever it wrote before it went is still in the pipes.
    ReadHelperPipe(job->child.channelFd, job->channelText);
    ReadHelperPipe(job->child.errorFd, job->errorText);
    TakeLines(job);
    CloseChildPipes(job->child);
    // Only the exit handler's hold on the job ends here; the caller still has to pass it to
    // EndBoardJob.
    liveJobs.erase(job);
    // A child that leaves before a final answer has failed. Verified, Rejected, Pending and a
    // reported error stand as they are, however the child ended.
    if (Running(job->status.state)) {
        job->status.state = BoardJobState::Failed;
        job->status.message = LastHelperLine(job->errorText, kSubmitterName);
        if (job->status.message.empty()) job->status.message = "the submitter stopped unexpectedly";
    }
    return job->status;
}

// Accepts nullptr. A child still running is stopped and then waited for, so this call can block
// where PollBoardJob does not.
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
