// game_session.cpp -- PlayGame, the record of a live game and the demonstration.
#include "screens/game_session.h"

#include "frame/frame_pump.h"
#include "records/high_scores.h"
#include "records/replay_log.h"
#include "screens/high_score_screen.h"
#include "screens/replay_sign.h"
#include "screens/staff_roll.h"

uint8_t gameStartStage = 0;

GameEnd PlayGame() {
    const uint8_t startStage = replayLog.playback ? 0 : gameStartStage;
    PrepareReplaySign();
    BeginGame();
    BeginGameRecord();
    if (startStage) DiscardReplay();
    LoadGameResources();
    const GameEnd end = RunGame(startStage);
    // The game's last sounds ring on into the roll.
    if (end == GameEnd::Cleared) RunStaffRoll();
    UnloadGameResources();
    if (!startStage) RecordGameResult();
    return end;
}

void RecordGameResult() {
    if (replayLog.playback) return;
    if (replayLog.recording && returnToTitle) {
        DiscardReplay();
        return;
    }
    highScores.current.score = gameRun.score;
    const uint32_t score = ReadMasked(highScores.current.score);
    if (score < ReadMasked(highScores.rows[4].score)) {
        if (replayLog.recording) DiscardReplay();
        ShowHighScores(-1);
        return;
    }
    // Even a game without a point that takes a row is greeted as a new entry.
    ShowHighScores(EnterCurrentGame());
}

void PlayDemonstration() {
    const HighScoreEntry& best = highScores.rows[0];
    // A replay that could not be written or has gone since: the title goes on attracting.
    if (best.stamp[0] == 0 || !LoadRowReplay(best, true)) return;
    PlayGame();
    EndPlayback();
}
