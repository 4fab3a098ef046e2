// kit_random.h -- the kit's random generator: MT19937 with the 1998 seeding routine.
//
// Serves what must not change the course of a game: the protected file
// container's keystream, the seed of a new recording, MaskedInt re-masking and
// the scatter of explosion fragments. The course of a game uses GameRandom.
#pragma once
#include <cstdint>

// Restarts the output sequence from `seed` (the 1998 sgenrand rule).
void KitSeed(uint32_t seed);
// The next tempered 32-bit output.
uint32_t KitNext();
// A number 0...m: the high 32 bits of the next output times (m + 1).
uint32_t KitRandom(uint32_t m);
// Replaces the 624 state words; the next output regenerates the state first.
void KitLoadState(const uint32_t state[624]);
