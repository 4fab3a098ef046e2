// stage_progress.cpp -- StageStep, AdvanceStage and JumpStage.
#include "play/stage_progress.h"

#include "frame/transition.h"
#include "play/game_assets.h"
#include "play/game_run.h"
#include "play/stage_script.h"

namespace {

// Moves the stage timeline by one step a frame and picks what comes next. StageStep serves holds
// first, then the clock and the due events; an emptied event list leads to AdvanceStage, a reached
// destroy count to JumpStage. When they move on, both clear the modifiers and load the next
// script, and they share stageOrder, so a letter used by one is gone for the other.
void ClearModifiers() {
    gameRun.rapidModifier = gameRun.speedModifier = gameRun.mirrorModifier = gameRun.healModifier = 0;
}

// Takes the first letter of the stage order still there; 0 when all are taken.
uint8_t TakeFromOrder() {
    for (uint8_t& letter : gameRun.stageOrder) {
        if (letter == 0) continue;
        uint8_t taken = letter;
        letter = 0;
        return taken;
    }
    return 0;
}

}  // namespace

void StageStep() {
    if (gameRun.holdRequest) {
        gameRun.holdRequest = 0;
        // Three frames pass without a clock step: this one and those that count 3 to 2 and 2 to 1.
        // The next reaches 0 and goes on.
        gameRun.holdCounter = 3;
        return;
    }
    if (gameRun.holdCounter != 0) {
        --gameRun.holdCounter;
        if (gameRun.holdCounter != 0) return;
    }
    ++gameRun.stageClock;
    // The clock keeps running for the animations that read it, but no stage follows.
    if (gameRun.gameOver || gameRun.cleared) return;
    DispatchStageEvents();
    if (!stageScript || !stageScript->events || stageScript->events->count == 0) {
        AdvanceStage();
        return;
    }
    if (ReadMaskedSigned(gameRun.destroyCount) >= gameRun.jumpThreshold) {
        // Raised even where JumpStage refuses, in 'l' and 'i', so the test then waits for another
        // hundred.
        gameRun.jumpThreshold += 100;
        JumpStage();
    }
}

void AdvanceStage() {
    ClearModifiers();
    uint8_t next = 0;
    switch (gameRun.stageLetter) {
        case 's': next = 'a'; break;
        case 'i': next = 'l'; break;
        case 'n':
            // The third interlude leads to 'l' even if letters remain in the order.
            ++gameRun.interludeCount;
            if (gameRun.interludeCount >= 3) {
                next = 'l';
            } else {
                next = TakeFromOrder();
                if (next == 0) next = 'i';
            }
            break;
        case 'l':
            // The last script is loaded again below, but with cleared set StageStep dispatches
            // none of it.
            next = 'l';
            gameRun.cleared = 1;
            StartWhiteFade();
            break;
        default:
            if (gameRun.stageLetter >= 'a' && gameRun.stageLetter <= 'h') next = 'n';
            break;
    }
    if (next == 0) return;
    gameRun.stageLetter = next;
    LoadStage(next);
}

void JumpStage() {
    if (gameRun.stageLetter == 'l' || gameRun.stageLetter == 'i') return;
    PlayOnce(gameSounds.combo);
    ClearModifiers();
    uint8_t taken = TakeFromOrder();
    if (taken == 0) {
        gameRun.stageLetter = 'i';
        LoadStage('i');
        return;
    }
    gameRun.stageLetter = taken;
    const int32_t before = gameRun.jumpCount++;
    switch (before) {
        case 0: gameRun.healModifier = 1; break;
        case 1: gameRun.rapidModifier = 1; break;
        case 2: gameRun.healModifier = 1; break;
        case 3: gameRun.speedModifier = 1; break;
        case 4: gameRun.rapidModifier = 1; break;
        case 5: gameRun.mirrorModifier = 1; break;
        case 6:
            gameRun.rapidModifier = gameRun.speedModifier = gameRun.mirrorModifier = gameRun.healModifier = 1;
            break;
        default: break;
    }
    LoadStage(taken);
}
