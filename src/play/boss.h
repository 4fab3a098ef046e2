// boss.h -- the final enemy: enters, runs five attack phases with flights home
// between them, and is either destroyed by the beam or leaves to the right.
#pragma once
#include "play/actor_states.h"

bool BossBehaviour(BossState& boss);
