// files.cpp -- POSIX answers to files.h.
#include "platform/files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int64_t RegularFileSize(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakePrivateFolder(const std::string& path, std::error_code& error) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error.assign(errno, std::generic_category());
    return false;
}

bool IsWritableFolder(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string AccountHomeFolder() {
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

std::string RunningProgramPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}
