// program_run.h -- running another program to its end and keeping what it
// prints: the leaderboard's verifiers play each submitted replay in a game
// process of its own, so that nothing a replay does can reach the server.
#pragma once
#include <string>
#include <vector>

struct ProgramRun {
    bool started = false;   // false: `error` says why
    bool timedOut = false;  // killed after the time allowed
    int exitStatus = -1;    // the status it exited with; -1 when killed by a signal
    std::string out, err;   // what it wrote on stdout and stderr (each cut at 64 KiB)
    std::string error;
};

// Runs `program` with `arguments` (argv[0] first), stdin on /dev/null, and
// waits at most `timeoutMs` for it to end; a program still running then is
// killed. Safe to call from several threads at once.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);
