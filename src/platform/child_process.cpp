// child_process.cpp -- starting, reading, stopping and replacing programs.
#include "platform/child_process.h"

#ifdef __EMSCRIPTEN__

// A page starts no programs.
bool CanStartPrograms() { return false; }
bool StartChildProcess(const std::string&, const std::vector<std::string>&, int, ChildProcess&, std::string& error) {
    error = "programs cannot be started here";
    return false;
}
bool ReadPipeNow(int, std::string&) { return false; }
// Failed rather than Running, so a loop that polls until the child has ended does not go on
// forever.
ChildEnd PollChildProcess(ChildProcess&) { return ChildEnd::Failed; }
void StopChildProcess(const ChildProcess&) {}
void WaitForChildProcess(ChildProcess&) {}
void CloseChildPipes(ChildProcess&) {}
void ClosePipeEnd(int& fd) { fd = -1; }
void ReplaceProgram(const std::string&, const std::vector<std::string>&, std::string& error) {
    error = "programs cannot be started here";
}
bool IsProgramFile(const std::string&) { return false; }
uint32_t NumberFromProcessCopy(uint32_t (*)()) { return 0; }
int ExitStatusOfProcessCopy(void (*)(void*), void*) { return -1; }
bool WriteToDescriptor(int, const void*, size_t) { return false; }
bool IsStderrTerminal() { return false; }

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The flags are read first so that the others survive. Only the game's read ends get this; the
// child's write ends still block when a pipe is full.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void ClosePipe(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// The pointers lead into the strings of `arguments`, which must stay alive and unchanged while the
// result is used. Two arguments give three entries, as execv needs the closing null.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool CanStartPrograms() { return true; }

bool StartChildProcess(const std::string& program, const std::vector<std::string>& arguments, int niceness,
                       ChildProcess& child, std::string& error) {
    int channel[2], errors[2];
    // Close-on-exec keeps these descriptors out of other programs started later, where a stray
    // write end would hold off the end of the stream.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        ClosePipe(channel);
        return false;
    }
    // Built before the fork because it allocates: in the child, the heap's lock could be held by a
    // thread that was not copied.
    std::vector<char*> argv = ArgumentVector(arguments);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpriority(PRIO_PROCESS, 0, niceness);
        dup2(channel[1], 3);
        dup2(errors[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        // Returns only on failure. StartChildProcess has by then succeeded for the caller, so the
        // failure shows as text on errorFd and a Failed end from status 127.
        execv(program.c_str(), argv.data());
        const char message[] = "cannot start the program\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        // Unlike exit, this neither runs the game's exit handlers nor flushes its copied stdio
        // buffers.
        _exit(127);
    }
    // While the game held a write end itself, ReadPipeNow would never see the end of the stream.
    close(channel[1]);
    close(errors[1]);
    if (pid < 0) {
        error = std::strerror(errno);
        close(channel[0]);
        close(errors[0]);
        return false;
    }
    child.pid = pid;
    child.channelFd = channel[0];
    child.errorFd = errors[0];
    SetNonBlocking(child.channelFd);
    SetNonBlocking(child.errorFd);
    return true;
}

bool ReadPipeNow(int fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got == 0) return false;
        // EAGAIN means empty for now with the writer still there. This relies on the descriptor
        // being non-blocking; on another one the read would wait.
        return errno == EAGAIN || errno == EINTR;
    }
}

ChildEnd PollChildProcess(ChildProcess& child) {
    // Also the answer once an earlier call has reported the end, even a success, so the caller
    // must keep that first result.
    if (child.pid < 0) return ChildEnd::Failed;
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) != child.pid) return ChildEnd::Running;
    // The child is now reaped and its number may go to another process, which StopChildProcess
    // must not signal.
    child.pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Succeeded : ChildEnd::Failed;
}

void StopChildProcess(const ChildProcess& child) {
    // To kill, a pid of -1 would mean every process it may signal. The pid is kept, since the
    // child must still be reaped.
    if (child.pid > 0) kill(child.pid, SIGTERM);
}

// The exit status is dropped, so PollChildProcess gives Failed afterwards.
void WaitForChildProcess(ChildProcess& child) {
    if (child.pid > 0) waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

void CloseChildPipes(ChildProcess& child) {
    ClosePipeEnd(child.channelFd);
    ClosePipeEnd(child.errorFd);
}

void ClosePipeEnd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void ReplaceProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv = ArgumentVector(arguments);
    execv(program.c_str(), argv.data());
    error = std::strerror(errno);
}

bool IsProgramFile(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

uint32_t NumberFromProcessCopy(uint32_t (*work)()) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const uint32_t number = work();
        (void)!write(fds[1], &number, sizeof number);
        _exit(0);
    }
    // Closed before the read, so that a copy which dies without writing gives end of file instead
    // of an endless wait.
    close(fds[1]);
    uint32_t number = 0;
    if (child < 0 || read(fds[0], &number, sizeof number) != sizeof number) number = 0;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return number;
}

int ExitStatusOfProcessCopy(void (*work)(void*), void* context) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Taken before the fork: a copy whose parent has died gets another parent, and getppid no
    // longer matches.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);  // the parent died before the line above
        work(context);
        // _exit does not flush stdio, so what `work` printed would be lost without this.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A copy ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

bool WriteToDescriptor(int fd, const void* bytes, size_t size) {
    // A partial write also counts as failure, though some bytes have gone out.
    return write(fd, bytes, size) == static_cast<ssize_t>(size);
}

bool IsStderrTerminal() { return isatty(STDERR_FILENO) == 1; }

#endif
