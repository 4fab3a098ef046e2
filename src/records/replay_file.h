// replay_file.h -- one replay file named by its path (the command line's
// --replay and the exporter), for anyone who wants to check that a recorded
// game plays back exactly.
#pragma once
#include <string>

// Prepares playback of the replay file at `path` (its record count follows
// from its size); false with a one-line `error` naming the file when it is
// missing, not a replay or damaged.
bool LoadReplayFile(const char* path, std::string& error);
// How the game that just played back ended: over, cleared, aborted or left.
const char* ReplayEnding();
