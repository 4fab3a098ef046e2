// replay_file.cpp -- RunReplayFile and loading a replay named by its path.
#include "records/replay_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "play/game_run.h"
#include "records/high_scores.h"
#include "records/protected_file.h"
#include "records/replay_log.h"
#include "frame/frame_pump.h"
#include "frame/shutdown.h"

bool LoadReplayFile(const char* path, std::string& error) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = std::string("cannot read the replay ") + path;
        return false;
    }
    // A replay of n records is 4 + 8 n payload bytes inside the container.
    const long long payload = static_cast<long long>(info.st_size) - kContainerOverhead - 4;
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

void RunReplayFile(const char* path) {
    std::string error;
    if (!LoadReplayFile(path, error)) FailAndShutdown(error);
    RunGame();
    std::printf("replay: frames=%u score=%u stage=%c end=%s\n", gameFramesPlayed,
                ReadMasked(highScores.current.score), gameRun.stageLetter, ReplayEnding());
    EndPlayback();
}
