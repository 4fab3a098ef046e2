// program_run.cpp -- fork, exec, two pipes read until both close, a deadline.
#include "platform/program_run.h"

#ifdef __EMSCRIPTEN__

// Runs other programs, either once to completion or as a session that answers one request line at
// a time. Under Emscripten each entry point only reports failure or does nothing; elsewhere both
// ways fork, exec and read the child's output through pipes against a deadline. A session is
// started, then asked any number of times, then stopped, and its pid, pipe ends and unclaimed
// output live in the ProgramSession the caller passes each time. An ask that fails to get its
// answer stops the session itself, so it has to be started again.
ProgramRun RunProgram(const std::string&, const std::vector<std::string>&, int) {
    ProgramRun run;
    run.error = "programs cannot be started here";
    return run;
}
bool StartProgramSession(const std::string&, const std::vector<std::string>&, ProgramSession&, std::string& error) {
    error = "programs cannot be started here";
    return false;
}
SessionAnswer AskProgramSession(ProgramSession&, const std::string&, const std::string&, int) { return {}; }
bool IsProgramSessionRunning(const ProgramSession&) { return false; }
void InterruptProgramSession(int) {}
void StopProgramSession(ProgramSession&) {}

#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr size_t kKeptBytes = 64 * 1024;

// Reads what `fd` holds into `text` (keeping at most kKeptBytes); false once it has closed.
bool Drain(int fd, std::string& text) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        text.append(buffer, static_cast<size_t>(got));
        // RunProgram keeps reading past the limit and drops the excess, so a talkative program
        // does not stall on a full pipe.
        if (text.size() > kKeptBytes) text.resize(kKeptBytes);
        return true;
    }
    // A read of 0 bytes means every write end is closed. EAGAIN and EINTR mean only that nothing
    // came this time, so the pipe still counts as open.
    return got < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace

// A program that cannot be executed still counts as started: its exit status is 127 and the
// message is in `err`. `error` is set only when a pipe or the fork fails.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
    ProgramRun run;
    std::vector<char*> argv;
    // The array is built before the fork because allocating in the child is not async-signal-safe.
    // It starts with arguments[0], so the caller supplies the program's own name there.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int devNull = open("/dev/null", O_RDONLY);
        // A program that reads its input gets end of file at once instead of waiting on ours.
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(program.c_str(), argv.data());
        const char message[] = "cannot start the program\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
    // While the parent held a write end, the reads below would never see end of file.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        run.error = std::strerror(errno);
        close(out[0]);
        close(err[0]);
        return run;
    }
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // This also keeps a negative wait from reaching poll, which would take it as no limit.
        // Less than a whole millisecond left counts as none.
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            if (!Drain(fds[i].fd, *texts[i])) {
                close(fds[i].fd);
                // poll skips negative descriptors and clears their revents, so the other pipe can
                // go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    // A program that closed its output may still be running: it has until the deadline too.
    int status = 0;
    while (!run.timedOut && waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
        } else {
            usleep(2000);
        }
    }
    // Reaps the killed child, whichever of the two loops ran out of time.
    if (run.timedOut) waitpid(pid, &status, 0);
    // -1 stands for a program ended by a signal, the deadline's SIGKILL included.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// True means only that the fork worked; a failed exec shows up later, when an ask finds the pipes
// closed. `session` is overwritten without being stopped, so it must not hold a running one.
bool StartProgramSession(const std::string& program, const std::vector<std::string>& arguments,
                         ProgramSession& session, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // In order the child's input, output and errors; in each pair [0] is the read end and [1] the
    // write end.
    int pipes[3][2];
    for (int i = 0; i < 3; ++i) {
        if (pipe2(pipes[i], O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            for (int j = 0; j < i; ++j) close(pipes[j][0]), close(pipes[j][1]);
            return false;
        }
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpgid(0, 0);
        dup2(pipes[0][0], STDIN_FILENO);
        dup2(pipes[1][1], STDOUT_FILENO);
        dup2(pipes[2][1], STDERR_FILENO);
        execv(program.c_str(), argv.data());
        const char message[] = "cannot start the program\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    close(pipes[0][0]);
    close(pipes[1][1]);
    close(pipes[2][1]);
    if (pid < 0) {
        error = std::strerror(errno);
        close(pipes[0][1]);
        close(pipes[1][0]);
        close(pipes[2][0]);
        return false;
    }
    setpgid(pid, pid);  // also here, so that the group exists whichever of the two runs first
    // Writing to a session that has ended must fail, not end this process.
    signal(SIGPIPE, SIG_IGN);
    session = ProgramSession{};
    session.pid = pid;
    session.inFd = pipes[0][1];
    session.outFd = pipes[1][0];
    session.errFd = pipes[2][0];
    // AskProgramSession drains the error pipe without polling first, which would hang on an empty
    // blocking pipe.
    fcntl(session.outFd, F_SETFL, fcntl(session.outFd, F_GETFL) | O_NONBLOCK);
    fcntl(session.errFd, F_SETFL, fcntl(session.errFd, F_GETFL) | O_NONBLOCK);
    return true;
}

bool IsProgramSessionRunning(const ProgramSession& session) { return session.pid > 0; }

void InterruptProgramSession(int pid) {
    // With a pid of 0 or -1 the calls below would signal our own group or far more than one
    // program.
    if (pid <= 0) return;
    // The negative pid reaches the whole group, helpers the program started included. Nothing is
    // reaped or closed here; that is left to StopProgramSession.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

void StopProgramSession(ProgramSession& session) {
    if (session.pid <= 0) return;
    kill(-session.pid, SIGKILL);
    kill(session.pid, SIGKILL);
    waitpid(session.pid, nullptr, 0);
    for (int* fd : {&session.inFd, &session.outFd, &session.errFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    // Makes a second stop do nothing and later asks return unanswered.
    session.pid = -1;
    session.outPending.clear();
}

SessionAnswer AskProgramSession(ProgramSession& session, const std::string& line, const std::string& endMark,
                                int timeoutMs) {
    SessionAnswer answer;
    if (session.pid <= 0) return answer;
    const std::string request = line + "\n";
    if (write(session.inFd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        StopProgramSession(session);
        return answer;
    }
    // Output that followed the last end line opens this answer, and is searched before any
    // waiting.
    answer.out = std::move(session.outPending);
    session.outPending.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (bool ended = false;; ) {
        // The end line, once a whole one has come.
        for (size_t start = 0; start < answer.out.size();) {
            const size_t end = answer.out.find('\n', start);
            if (end == std::string::npos) break;
            // Only the start of a line has to match. With the mark "END", the output "a\nb\nEND
            // 0\nxy" gives out "a\nb\n", endLine "END 0" and leaves "xy" for the next ask.
            if (answer.out.compare(start, endMark.size(), endMark) == 0) {
                answer.endLine = answer.out.substr(start, end - start);
                session.outPending = answer.out.substr(end + 1);
                answer.out.resize(start);
                Drain(session.errFd, answer.err);  // written before the end line was
                answer.answered = true;
                return answer;
            }
            start = end + 1;
        }
        // Tested after the search, so an end line that arrived just before a pipe closed is still
        // found.
        if (ended) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            answer.timedOut = true;
            StopProgramSession(session);
            return answer;
        }
        pollfd fds[2] = {{session.outFd, POLLIN, 0}, {session.errFd, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (fds[0].revents && !Drain(session.outFd, answer.out)) ended = true;
        if (fds[1].revents && !Drain(session.errFd, answer.err)) ended = true;
    }
    StopProgramSession(session);
    return answer;
}

#endif
