// high_score_screen.h -- the five best games after a game, with the one just played.
#pragma once
#include <cstdint>

// Shows the table and the current game's score until Shot; `rank` is the row
// to highlight (the game's own, just entered) or -1.
void ShowHighScores(int32_t rank);
