// autopilot.h -- a bot that plays the game by reading its state each frame,
// so that stages can be measured without a person at the keys.
//
// It follows the stars, shots, heal items and the boss a few frames ahead
// along their paths, tries short manoeuvres for the ship and picks the one
// that keeps the ship clear, sweeps the beam over the most targets and, when
// a life is missing, collects heal items. It plays with a player's limits (a
// reaction time, a short look ahead, attention for the nearest few threats),
// reads game state only and draws no random number, so its games are as
// deterministic as a replay and are recorded as ordinary replays.
#pragma once
#include <cstdint>

extern bool autopilotOn;  // the input step takes its buttons from the autopilot

// The button mask (LogicalButtons bits: Down 1, Left 2, Right 4, Up 8, Shot
// 16) the autopilot holds this frame. Outside a game it presses and releases
// Shot on alternate frames, so the screens after a game move on.
uint32_t AutopilotMask();
