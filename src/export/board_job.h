// board_job.h -- sending a replay to the world leaderboard with zorvatto-submit.
//
// The game links no network library: the replay browser runs zorvatto-submit
// (the program beside the game) with the board and the name of the options,
// and reads the plain lines it writes on its descriptor 3 ("sent ID", then
// "verified ...", "rejected ...", "pending ID" or "error ...") without ever
// waiting on it.
#pragma once
#include <string>

enum class BoardJobState {
    Sending,   // not yet taken by the board
    Playing,   // taken as run `run`; the board is playing it
    Verified,  // the board's own play gave `score`, `stage`, `frames`, `ending`
    Rejected,  // the board refused the run: `message` is its reason
    Pending,   // taken, but not played before the submitter stopped waiting
    Failed,    // not sent, or lost on the way: `message` says why
};

struct BoardJobStatus {
    BoardJobState state = BoardJobState::Sending;
    long long run = 0;
    long long score = 0;
    long long frames = 0;
    std::string stage;   // the letter of the stage reached
    std::string ending;  // in the board's words ("game over")
    std::string message;
};

struct BoardJob;

// Where zorvatto-submit is: beside the running program.
std::string SubmitterPath();
// Why zorvatto-submit cannot run here, or "" when it can.
std::string SubmitterMissing(const std::string& path);

// Takes one line of the submitter's channel into `status`; false (and
// `status` unchanged) for a line that is not one of its own.
bool TakeBoardLine(const std::string& line, BoardJobStatus& status);

// Starts sending the replay file `replayPath` to the board at `url` under
// `name`. nullptr with `error` when the submitter cannot be started.
BoardJob* StartBoardJob(const std::string& replayPath, const std::string& url, const std::string& name,
                        std::string& error);
// Reads what the submitter has said since the last call; never blocks.
BoardJobStatus PollBoardJob(BoardJob* job);
// Stops a submitter still running (a run the board has taken stays there),
// waits for it and frees the job.
void EndBoardJob(BoardJob* job);
