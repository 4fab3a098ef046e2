// replay_file.cpp -- RunReplayFile.
#include "records/replay_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "game/game_run.h"
#include "records/high_scores.h"
#include "records/protected_file.h"
#include "records/replay_log.h"
#include "shell/frame_pump.h"
#include "shell/shutdown.h"

void RunReplayFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) FailAndShutdown(std::string("cannot read the replay ") + path);
    // A replay of n records is 4 + 8 n payload bytes inside the container.
    const long long payload = static_cast<long long>(info.st_size) - kContainerOverhead - 4;
    if (payload < 0 || payload % 8 != 0 || payload / 8 > 0x7fffffff)
        FailAndShutdown(std::string(path) + " is not a replay (its size does not fit one)");
    LoadReplay(path, static_cast<int32_t>(payload / 8), false);
    RunGame();
    const char* end = returnToTitle ? "left" : replayAbort ? "aborted" : gameRun.gameOver ? "over"
                      : gameRun.cleared                     ? "cleared"
                                                            : "left";
    std::printf("replay: frames=%u score=%u stage=%c end=%s\n", gameFramesPlayed,
                ReadMasked(highScores.current.score), gameRun.stageLetter, end);
    EndPlayback();
}
