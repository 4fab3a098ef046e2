// board_client.h -- a leaderboard's API as the submitter needs it (libcurl).
#pragma once
#include <string>

struct BoardReply {
    bool reached = false;  // false: `error` says why the board could not be reached
    long status = 0;       // the HTTP status
    std::string body;      // its JSON
    std::string error;
};

// One-time set-up and tear-down of libcurl for the program.
void StartBoardClient();
void StopBoardClient();
// POST base/api/v1/runs with the replay's bytes, the name and the game version.
BoardReply SendReplay(const std::string& base, const std::string& replay, const std::string& name,
                      const std::string& version);
// GET base/api/v1/runs/ID.
BoardReply ReadRun(const std::string& base, long long id);
