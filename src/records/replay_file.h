// replay_file.h -- playing one replay file named on the command line, for
// anyone who wants to check that a recorded game plays back exactly.
#pragma once

// Plays the file (its record count follows from its size) and prints
// "replay: frames=F score=S stage=L end=over|cleared|aborted|left".
void RunReplayFile(const char* path);
