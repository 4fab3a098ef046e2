// game_run.h -- the state of the game being played, set afresh at the start of
// every game, and RunGame, which plays one game from its first stage to its end.
//
// The same loop serves live games and replays; in a replay only the source of
// the button masks differs, so everything here must follow from the game seed
// and the buttons. The game asks nothing of the layers above: what is recorded,
// shown or entered in the table around a game is up to its caller.
#pragma once
#include <cstdint>

#include "play/masked_int.h"

struct GameRun {
    uint8_t rapidModifier = 0;   // stars fire more often and denser volleys
    uint8_t speedModifier = 0;   // stars and shots are 1.5 times as fast
    uint8_t mirrorModifier = 0;  // the stage is mirrored left to right
    uint8_t healModifier = 0;    // shots arrive as heal items
    int32_t jumpCount = 0;       // stage jumps so far
    uint32_t stageClock = 0;     // timeline steps; stands still during holds
    int32_t holdCounter = 0;     // frames left of a hold after an explosion
    uint8_t holdRequest = 0;     // set by a kill; the stage step turns it into a hold
    uint8_t stageLetter = 's';   // the stage being played
    uint8_t stageOrder[7] = {};  // 'b'...'h' shuffled; a taken letter becomes 0
    int32_t interludeCount = 0;  // interludes ('n') finished
    MaskedInt destroyCount;      // things destroyed by the beam
    MaskedInt lives;             // 0...5; 0 ends the game
    uint8_t gameOver = 0;        // the last life is lost
    uint8_t cleared = 0;         // the last stage has ended
    int32_t jumpThreshold = 100; // destroyCount of the next jump
    MaskedInt score;             // never above 999,999,999
};
extern GameRun gameRun;
extern uint32_t gameFramesPlayed;  // frames of the last game's loop

constexpr int32_t kStartingLives = 5;

enum class GameEnd : uint8_t {
    Over,     // the last life was lost
    Cleared,  // the last stage ended
    Left,     // the pump said to leave: quit from the pause menu, or a replay cut short
};

// The first step of every game: the state afresh and the score zero. It comes
// before a live game's seed is drawn, as the score's fresh key is the kit
// generator's last draw before that.
void BeginGame();
// After BeginGame: the opening state (stage order, lives, ship, actor list and
// stage script) and the game's pictures and sounds.
void LoadGameResources();
// Plays one game (live or replayed) from its first stage, or from
// `startStage` ('b'...'h'; 0 for the usual 's'), to its end. The game's
// resources must be loaded and stay loaded, so that its last sounds ring on
// into whatever follows; the caller releases them.
GameEnd RunGame(uint8_t startStage = 0);
// Releases everything LoadGameResources and the game created.
void UnloadGameResources();
// Shuffles 'b'...'h' by the game's generator, as every game does at its start.
void ShuffleStageOrder(uint8_t order[7]);
