// replay_service.h -- playing many replays in one start-up, for a leaderboard's
// verifier: each replay plays in a fresh copy of the started game, so no game
// can leave anything behind for the next, while the resources are read and
// decoded once, before the first.
#pragma once
#include <string>

// Reads replay file paths from standard input, one a line (relative ones from
// `startFolder`), until it ends. For each it prints what `--replay` prints,
// then "played STATUS" with the copy's exit status (0: played; 1: the replay
// could not be played, with the reason on stderr). Returns when input ends.
void ServeReplays(void (*playReplay)(const char* path), const std::string& startFolder);
