// game_math.h -- the angle, table and random-number operations every moving thing shares.
//
// Directions are whole degrees, 0 to the right and 90 downwards (clockwise on
// screen); positions are floats; float-to-integer conversions truncate. The
// exact arithmetic here decides whether a replay reproduces its game, so each
// operation rounds to single precision exactly where the game always has.
#pragma once
#include <cstdint>

extern float sineTable[360];  // the game's sine of each whole degree, built at start-up
extern uint32_t gameSeed;     // state of GameRandom; restored by a replay

// Fills sineTable by the game's own formula (not a library sine).
void BuildSineTable();
// Tangent of x radians by a continued fraction, with k the quadrant count.
float TanApprox(float x, int32_t& k);
float SinDeg(int32_t degrees);
float CosDeg(int32_t degrees);
// Direction of (dx, dy) in degrees, 0 up to 360.
float AngleOf(float dx, float dy);
// Length of (a, b) by two steps of the Moler-Morrison iteration.
float FastHypot(float a, float b);
// Moves `value` one step toward `target`; true when it was already there or was clamped onto it.
bool Approach(float& value, float target, float step);
// True outside the field widened by `margin` on every side (the borders count as outside).
bool IsOffScreen(float x, float y, float margin);
// The left-right mirror image of an angle while the mirror modifier is set.
int32_t MirrorAngle(int32_t degrees);
// The next number lo...hi of the game's own generator.
int32_t GameRandom(int32_t lo, int32_t hi);
