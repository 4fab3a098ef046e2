// helper_program.cpp -- finding a helper program and reading its pipes.
#include "export/helper_program.h"

#include <filesystem>

#include "paths/game_paths.h"
#include "platform/child_process.h"

namespace {

// A helper writes progress lines and a few messages: past this, only the last lines matter.
constexpr size_t kMostText = 65536;
constexpr size_t kKeptText = 4096;

}  // namespace

std::string HelperBesideGame(const char* name) {
    const std::string program = ProgramPath();
    if (program.empty()) return name;
    return (std::filesystem::path(program).parent_path() / name).string();
}

void ReadHelperPipe(int& fd, std::string& text) {
    if (fd < 0) return;
    const bool open = ReadPipeNow(fd, text);
    if (text.size() > kMostText) text.erase(0, text.size() - kKeptText);
    if (!open) ClosePipeEnd(fd);
}

std::string LastHelperLine(const std::string& text, const char* name) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) trimmed.pop_back();
    const size_t newline = trimmed.find_last_of('\n');
    std::string line = trimmed.substr(newline == std::string::npos ? 0 : newline + 1);
    const std::string prefix = std::string(name) + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    return line;
}
