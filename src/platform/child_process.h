// child_process.h -- other programs the game starts: the video exporter.
//
// A child runs beside the game with its descriptor 3 and its stderr on pipes
// the game reads without ever waiting, its stdin and stdout on /dev/null, at
// a lower priority. The browser build starts no programs (CanStartPrograms).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ChildProcess {
    int pid = -1;
    int channelFd = -1;  // what the child writes on its descriptor 3
    int errorFd = -1;    // what the child writes on its stderr
};

enum class ChildEnd { Running, Succeeded, Failed };

bool CanStartPrograms();
// Starts `program` with `arguments` (argv[0] first) at `niceness`; false with `error`.
bool StartChildProcess(const std::string& program, const std::vector<std::string>& arguments, int niceness,
                       ChildProcess& child, std::string& error);
// Appends what `fd` holds now; false once its writer has closed it.
bool ReadPipeNow(int fd, std::string& text);
// Running until the child has ended; then whether it exited with status 0. Never blocks.
ChildEnd PollChildProcess(ChildProcess& child);
// Asks the child to stop (SIGTERM).
void StopChildProcess(const ChildProcess& child);
// Waits for the child to end.
void WaitForChildProcess(ChildProcess& child);
void CloseChildPipes(ChildProcess& child);
// Closes one of the pipes (and sets it to -1).
void ClosePipeEnd(int& fd);
// Runs `program` in place of this one: the same process, descriptors and
// priority. Returns only when it cannot, with `error`.
void ReplaceProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error);
bool IsProgramFile(const std::string& path);
// Runs `work` in a copy of this process and returns the number it gives, so
// that nothing `work` does touches this process. 0 when no copy could run.
uint32_t NumberFromProcessCopy(uint32_t (*work)());
// Runs `work` in a copy of this process (ended with it, should this one die)
// and waits for the copy to end: its exit status, or 128 + the signal that
// ended it, or -1 when no copy could run. Standard output and error are
// flushed first, so that the copy does not write them again.
int ExitStatusOfProcessCopy(void (*work)(void*), void* context);
// Writes `size` bytes to `fd`; false when they could not all go (a reader gone).
bool WriteToDescriptor(int fd, const void* bytes, size_t size);
// Whether this process's stderr is a terminal.
bool IsStderrTerminal();
