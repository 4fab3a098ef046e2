// high_scores.h -- the five best games and the entry of the game being played.
#pragma once
#include <cstdint>

#include "game/masked_int.h"

struct HighScoreEntry {
    MaskedInt score;        // never above 999,999,999
    char stamp[20] = {};    // local start time "YYYY_MM_DD_hh_mm_ss"; all zero in an empty row
    int32_t recordCount = 0;  // 8-byte records in the row's replay log
};

struct HighScoreTable {
    HighScoreEntry rows[5];  // row 0 the best
    HighScoreEntry current;  // the game being played or replayed
};
extern HighScoreTable highScores;

// Ends a game's records: saves or drops its replay and enters its score.
void RecordGameResult();
