// game_run.cpp -- RunGame and the set-up and release of a game.
#include "play/game_run.h"

#include "frame/frame_pump.h"
#include "frame/transition.h"
#include "play/actor_list.h"
#include "play/background.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_trace.h"
#include "play/hud.h"
#include "play/ship.h"
#include "play/stage_progress.h"
#include "play/stage_script.h"

// Runs one game on a single shared state, gameRun. BeginGame must come first because it wipes that
// state; LoadGameResources then fills in the stage order, lives and ship. RunGame repeats a fixed
// frame until the pump asks to leave, or until the game is over or cleared and the running
// transition has ended. Within a frame the stage step comes before the actors, and the actors
// before the ship.
GameRun gameRun;
uint32_t gameFramesPlayed = 0;

void ShuffleStageOrder(uint8_t order[7]) {
    for (int i = 0; i < 7; ++i) order[i] = static_cast<uint8_t>('b' + i);
    // Sixty-four rounds make a fixed 128 calls of GameRandom, even when i equals j and the swap
    // changes nothing.
    for (int round = 0; round < 64; ++round) {
        int32_t i = GameRandom(0, 6);
        int32_t j = GameRandom(0, 6);
        uint8_t swap = order[i];
        order[i] = order[j];
        order[j] = swap;
    }
}

void BeginGame() {
    gameRun = GameRun{};
    WriteMasked(gameRun.score, 0);
}

void LoadGameResources() {
    ResetBackground();
    CreateActorList();
    CreateStageScript();
    gameRun.stageLetter = 's';
    ShuffleStageOrder(gameRun.stageOrder);
    WriteMaskedSigned(gameRun.destroyCount, 0);
    WriteMaskedSigned(gameRun.lives, kStartingLives);
    ResetShip();
    LoadGameAssets();
}

void UnloadGameResources() {
    DestroyActorList();
    DestroyStageScript();
    ReleaseBackground();
    ReleaseGameAssets();
}

GameEnd RunGame(uint8_t startStage) {
    if (startStage) {
        gameRun.stageLetter = startStage;
        for (uint8_t& letter : gameRun.stageOrder)
            if (letter == startStage) letter = 0;  // each lettered stage is played at most once
    }
    LoadStage(gameRun.stageLetter);
    gameFramesPlayed = 0;
    for (;;) {
        if (FramePump()) return GameEnd::Left;
        ++gameFramesPlayed;
        DrawBackground();
        StageStep();
        UpdateActors();
        if (!gameRun.gameOver) UpdateShip();
        DrawHud();
        WriteGameTrace();
        // Over is tested first, so it wins when both flags are set.
        if (gameRun.gameOver && !IsTransitionRunning()) return GameEnd::Over;
        if (gameRun.cleared && !IsTransitionRunning()) return GameEnd::Cleared;
    }
}
