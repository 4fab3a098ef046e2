// files.cpp -- POSIX answers to files.h.
#include "platform/files.h"

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

// stat follows symbolic links, so a link whose target is gone counts as nothing there.
bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int64_t RegularFileSize(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

// One read may bring several lines or part of one, so what is left over waits in `pending` for the
// next call. Input "ab\ncd" gives "ab", then "cd" once the input has ended, then false.
bool ReadStandardInputLine(std::string& line) {
    static std::string pending;
    static bool ended = false;
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        if (ended) {
            line = pending;
            pending.clear();
            return !line.empty();
        }
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again; end of input and any other error both end
        // the stream for good.
        if (got > 0) pending.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR) ended = true;
    }
}

std::vector<std::string> FolderFileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened gives an end iterator, so the
    // loop body never runs and the list stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    // Directory iteration comes in no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string MakeTemporaryFolder(const std::string& prefix, std::string& error) {
    std::error_code failed;
    std::string pattern = (std::filesystem::temp_directory_path(failed) / (prefix + "-XXXXXX")).string();
    if (failed) {
        error = "no temporary folder: " + failed.message();
        return "";
    }
    // mkdtemp overwrites the six X's in place, so after success `pattern` holds the real folder
    // name.
    if (!mkdtemp(pattern.data())) {
        error = pattern + ": " + std::strerror(errno);
        return "";
    }
    return pattern;
}

// Raises the soft limit to the hard one, which needs no special rights. 1024 is the answer when
// the limit cannot be read.
int RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back because setrlimit may have failed; the result is then the limit really in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The cap also keeps an unlimited value, which would not fit, out of the int.
    return limit.rlim_cur > 1000000 ? 1000000 : static_cast<int>(limit.rlim_cur);
}

bool MakePrivateFolder(const std::string& path, std::error_code& error) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error.assign(errno, std::generic_category());
    return false;
}

bool IsWritableFolder(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string AccountHomeFolder() {
    // getpwuid returns storage that later calls may overwrite, so the name is copied into the
    // returned string at once.
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) return account->pw_dir;
    return {};
}

std::string CommandOutput(const char* command) {
    std::string output;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

int ProcessNumber() { return static_cast<int>(getpid()); }

bool ProcessRunning(int pid) {
    // To kill, zero and negative numbers mean process groups, not one process.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks the target. A refusal for lack of permission still
    // proves the process exists, so only ESRCH counts as gone.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

std::string RunningProgramPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}
