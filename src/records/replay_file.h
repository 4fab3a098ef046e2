// replay_file.h -- playing one replay file named on the command line, for
// anyone who wants to check that a recorded game plays back exactly.
#pragma once
#include <string>

// Prepares playback of the replay file at `path` (its record count follows
// from its size); false with a one-line `error` naming the file when it is
// missing, not a replay or damaged.
bool LoadReplayFile(const char* path, std::string& error);
// How the game that just played back ended: over, cleared, aborted or left.
const char* ReplayEnding();
// Plays the file and prints "replay: frames=F score=S stage=L end=over|cleared|aborted|left".
void RunReplayFile(const char* path);
