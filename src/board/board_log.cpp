// board_log.cpp -- lines to stderr, written whole.
#include "board/board_log.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> shown{static_cast<int>(LogLevel::Info)};
const char* const kNames[] = {"error", "warning", "info", "debug"};

}  // namespace

bool SetLogLevel(const std::string& name) {
    for (int level = 0; level < 4; ++level) {
        if (name == kNames[level]) {
            shown = level;
            return true;
        }
    }
    return false;
}

bool Logging(LogLevel level) { return static_cast<int>(level) <= shown.load(std::memory_order_relaxed); }

void Log(LogLevel level, const std::string& text) {
    if (!Logging(level)) return;
    const std::string line = std::string("zorvatto-board: ") + kNames[static_cast<int>(level)] + ": " + text + "\n";
    // One write per line: lines from several threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}
