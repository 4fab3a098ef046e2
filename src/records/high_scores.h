// high_scores.h -- the five best games and the entry of the game being played.
#pragma once
#include <cstdint>
#include <string>

#include "play/masked_int.h"

struct HighScoreEntry {
    MaskedInt score;        // never above 999,999,999
    char stamp[20] = {};    // local start time "YYYY_MM_DD_hh_mm_ss"; all zero in an empty row
    int32_t recordCount = 0;  // 8-byte records in the row's replay log
};

struct HighScoreTable {
    HighScoreEntry rows[5];  // row 0 the best
    HighScoreEntry current;  // the game being played or replayed; its score is 0 until the game ends and takes its own
};
extern HighScoreTable highScores;

// Loads sd.am from the save folder (an empty table when it is missing); a
// damaged file ends the program.
void LoadHighScores();
// The payload of sd.am: five rows of score, stamp and record count.
constexpr uint32_t kHighScorePayloadBytes = 140;
// Fills the rows from a payload; the first row that is not a valid entry
// (a stamp that could not name a replay, a negative record count), or -1.
int DecodeHighScoreRows(const uint8_t payload[kHighScorePayloadBytes], HighScoreEntry rows[5]);
// Saves the current game's replay, puts it into the table and saves the
// table; returns the row it took. A save that fails prints one warning; the
// game keeps its row for this run all the same.
int32_t EnterCurrentGame();
// The save folder's "r" + stamp + ".am".
std::string ReplayPathOf(const char stamp[20]);
// The save folder's "sd.am".
std::string HighScoreTablePath();
