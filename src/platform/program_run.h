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

// A program kept running to answer one request after another: a line on its
// standard input, an answer on its output that ends with a line of its own.
struct ProgramSession {
    int pid = -1;
    int inFd = -1, outFd = -1, errFd = -1;
    std::string outPending;  // output read past the last answer
};
struct SessionAnswer {
    bool answered = false;  // the end line came; false: timed out or the program ended (it is stopped)
    bool timedOut = false;
    std::string out, err;   // what it wrote for this request (each cut at 64 KiB)
    std::string endLine;    // the line that ended the answer, without its line end
};
// Starts `program` in a process group of its own; false with `error`.
bool StartProgramSession(const std::string& program, const std::vector<std::string>& arguments,
                         ProgramSession& session, std::string& error);
// Sends `line` and gathers the answer up to a line starting with `endMark`,
// waiting at most `timeoutMs`. A session that does not answer in time is
// stopped, with everything it started.
SessionAnswer AskProgramSession(ProgramSession& session, const std::string& line, const std::string& endMark,
                                int timeoutMs);
bool IsProgramSessionRunning(const ProgramSession& session);
// Kills the session's process group from another thread: the AskProgramSession
// waiting on it returns unanswered (and stops the session). `pid` is the
// session's pid as read under the caller's own lock.
void InterruptProgramSession(int pid);
void StopProgramSession(ProgramSession& session);
