// run_identity.h -- what makes a replayed game the game it is, for a
// leaderboard that must tell a copy of a run from a new one: the seed and the
// changes of the buttons the game read, frame by frame. The file's wrapping
// (its key, its container) plays no part, nor do records past the game's end
// or records that change nothing, so a copy re-wrapped or padded is the same run.
#pragma once
#include <cstdint>
#include <string>

// Starts a new identity; while it is on, every replayed mask is noted.
void BeginRunIdentity();
// The mask the game reads in the replay's frame `frame` (frames count from 0).
void NoteReplayedMask(uint32_t frame, uint32_t mask);
// "run: seed=0123abcd changes=N digest=HEX16" for the game played since
// BeginRunIdentity; `seed` is the replay's.
std::string RunIdentityLine(uint32_t seed);
