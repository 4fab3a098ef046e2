// game_trace.cpp -- JSON lines of frame, stage, clocks, counts, ship and seed.
#include "play/game_trace.h"

#include <cstdio>

#include "frame/frame_pump.h"
#include "play/actor_list.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"

namespace {
// Writes the state of the running game as one JSON object per call, to a file held in a single
// pointer. While that pointer is null, writing does nothing, so the game loop can call it
// unconditionally. Masked numbers are peeked rather than read, which leaves their keys unchanged.
FILE* trace = nullptr;
}

bool OpenGameTrace(const char* path) {
    trace = std::fopen(path, "w");
    return trace != nullptr;
}

void CloseGameTrace() {
    if (trace) std::fclose(trace);
    trace = nullptr;
}

void WriteGameTrace() {
    if (!trace) return;
    // Floats with nine significant digits, so any difference in their bits shows.
    std::fprintf(trace,
                 "{\"frame\":%u,\"stage\":\"%c\",\"clock\":%u,\"hold\":%d,\"destroy\":%d,\"lives\":%d,\"score\":%u,"
                 "\"x\":%.9g,\"y\":%.9g,\"tilt\":%.9g,\"beam\":%u,\"inv\":%d,\"actors\":%d,\"seed\":%u}\n",
                 frameCounter, gameRun.stageLetter ? gameRun.stageLetter : '?', gameRun.stageClock,
                 gameRun.holdCounter, static_cast<int32_t>(PeekMasked(gameRun.destroyCount)),
                 static_cast<int32_t>(PeekMasked(gameRun.lives)), PeekMasked(gameRun.score),
                 static_cast<double>(shipX), static_cast<double>(shipY), static_cast<double>(shipTilt), beamOn, invulnerable, actorList ? actorList->count : 0, gameSeed);
    // Flushed per line, so the frames before a crash are already handed to the system.
    std::fflush(trace);
}
