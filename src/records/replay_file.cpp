// replay_file.cpp -- loading a replay named by its path, and how it ended.
#include "records/replay_file.h"

#include <cstdio>
#include <string>

#include "frame/frame_pump.h"
#include "platform/files.h"
#include "play/game_run.h"
#include "records/protected_file.h"
#include "records/replay_log.h"

bool LoadReplayFile(const char* path, std::string& error) {
    const int64_t size = RegularFileSize(path);
    if (size < 0) {
        error = std::string("cannot read the replay ") + path;
        return false;
    }
    // A replay of n records is 4 + 8 n payload bytes inside the container.
    const long long payload = static_cast<long long>(size) - kContainerOverhead - 4;
    if (payload < 0 || payload % 8 != 0 || payload / 8 > 0x7fffffff) {
        error = std::string(path) + " is not a replay (its size does not fit one)";
        return false;
    }
    return TryLoadReplay(path, static_cast<int32_t>(payload / 8), false, error);
}

const char* ReplayEnding() {
    return returnToTitle ? "left" : replayAbort ? "aborted" : gameRun.gameOver ? "over"
           : gameRun.cleared                                                   ? "cleared"
                                                                               : "left";
}
