// spawn.h -- the one place where actors come into being, by type letter.
#pragma once
#include <cstdint>

// Creates the actor of `letter` from its arguments (arguments missing from a
// short list read as 0). Unknown letters create nothing.
void SpawnActor(char letter, const int32_t* args, int32_t count);
// An explosion of fragments at (x, y): count -1 a ring of twelve; count > 0
// count evenly spaced plus count scattered, and a hold request.
void SpawnFragments(int32_t x, int32_t y, int32_t count);
// The same, then a score pop-up of `value`.
void SpawnFragmentsWithPoints(int32_t x, int32_t y, int32_t count, int32_t value);
// A shot (or, for 's', a chained star with fire pattern 12 and sway 7).
void SpawnShot(char letter, int32_t x, int32_t y, int32_t angle, int32_t speed);
