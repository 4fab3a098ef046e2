// noise.h -- seeded random numbers and smooth noise for the pictures and sounds.
//
// Everything here is a pure function of its seed and arguments, so the same
// build draws the same pictures and plays the same sounds on every run.
#pragma once
#include <cstdint>

// A small generator (SplitMix64): one state word, stepped by Next.
struct Rng {
    uint64_t state = 0;
};
Rng MakeRng(uint64_t seed);
uint64_t NextBits(Rng& rng);
// Uniform in [0, 1).
float NextFloat(Rng& rng);
// Uniform in [lo, hi).
float NextRange(Rng& rng, float lo, float hi);
// Uniform integer in lo … hi, both included.
int NextInt(Rng& rng, int lo, int hi);

// A hash of lattice coordinates and a seed to [0, 1).
float HashUnit(int x, int y, uint32_t seed);

// Value noise in [0, 1] with smooth interpolation. When periodX (or periodY)
// is above 0 the noise repeats every that many lattice cells along x (or y),
// which lets strips wrap without a seam.
float ValueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0);
// Fractal sum of octaves of value noise, normalised to [0, 1]; each octave
// doubles the frequency (and the periods) and multiplies the weight by gain.
float Fbm(float x, float y, uint32_t seed, int octaves, float gain = 0.5f, int periodX = 0, int periodY = 0);
