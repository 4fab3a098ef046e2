// high_scores.cpp -- the table and the end-of-game record step. Until the
// saved table and its screen exist, a finished game's replay is dropped.
#include "records/high_scores.h"

#include "records/replay_log.h"

HighScoreTable highScores;

void RecordGameResult() {
    if (replayLog.playback) return;
    if (replayLog.recording) DiscardReplay();
}
