// effects.h -- explosion fragments, score pop-ups and stage banners.
//
// These only decorate: they never collide or score, never draw from the
// game's generator, and are timed by the frame counter, so they keep moving
// and fading during the hold after an explosion.
#pragma once
#include "play/actor_states.h"

bool FragmentBehaviour(FragmentState& fragment);
bool PopupBehaviour(PopupState& popup);
bool BannerBehaviour(BannerState& banner);
