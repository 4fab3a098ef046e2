// game_session.h -- a game with everything around it: its record, the staff
// roll when it is cleared, and for a live game its entry in the table and
// the high-score screen. Every game, live or replayed, is played through here.
#pragma once
#include <cstdint>

#include "play/game_run.h"

extern uint8_t gameStartStage;  // a live game starts here instead of 's', unrecorded; 0: 's'

// Plays one game: a live one, or the replay loaded for playback (which the
// caller ends). A live game started at another stage, for testing stages, is
// played as usual but neither recorded nor entered in the table.
GameEnd PlayGame();
// Ends a live game's record: saves or drops its replay and enters its score.
void RecordGameResult();
// Plays the best row's replay, if there is one (the title screen left alone).
void PlayDemonstration();
