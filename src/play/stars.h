// stars.h -- the enemies: stars with their volleys and drift, the three shot
// sizes, the heal item, and the score they bring.
#pragma once
#include <cstdint>

#include "play/actor_states.h"

bool StarBehaviour(StarState& star);
bool SmallShotBehaviour(ShotState& shot);
bool MediumShotBehaviour(ShotState& shot);
bool LargeShotBehaviour(ShotState& shot);
bool HealItemBehaviour(ShotState& item);
// Adds to the current game's score, which never passes 999,999,999.
void AddScore(uint32_t value);

constexpr uint32_t kMaxScore = 999999999u;
