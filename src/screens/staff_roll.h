// staff_roll.h -- the credits after a cleared game.
#pragma once
#include <cstdint>

inline constexpr char kRollTimingPath[] = "data/res/roll/roll.txt";

// The three numbers of the timing file.
struct RollTimings {
    int32_t holdFrames = 0;     // the background stands still after the roll music starts
    int32_t scrollFrames = 0;   // how long the credits scroll
    int32_t distanceSteps = 0;  // the credits move up 20 x this + 500 pixels in all
};

// The first three tokens of the file; a missing token or file gives 0.
RollTimings ReadRollTimings(const char* path);
// How far the credits have moved up in scroll frame j.
float RollOffset(const RollTimings& timings, int32_t j);

// Runs the roll inside the game loop of a cleared game: fade-in, hold,
// scroll, fade-out, then black until the roll music has ended.
void RunStaffRoll();
