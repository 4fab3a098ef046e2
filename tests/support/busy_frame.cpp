// busy_frame.cpp -- the busiest game frame, built directly.
#include "support/busy_frame.h"

#include <cstdint>
#include <string>
#include <vector>

#include "build_settings.h"
#include "frame/frame_pump.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/resource_file.h"
#include "play/actor_list.h"
#include "play/actor_states.h"
#include "play/background.h"
#include "play/boss.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/hud.h"
#include "play/ship.h"
#include "play/spawn.h"
#include "play/stage_progress.h"

namespace {

// Builds a crowded, repeatable game frame from fixed numbers and plays it on a headless display.
// SetUpBusyFrame must succeed before PlayBusyFrame is called, and TearDownBusyFrame ends the
// session. This flag lets repeated set-ups rebuild the game while keeping the display open.
bool displayOpen = false;

void Spawn(char letter, std::vector<int32_t> args) { SpawnActor(letter, args.data(), static_cast<int32_t>(args.size())); }

// The boss's state block inside the newest actor node.
BossState* NewestBoss() {
    // The state sits at the end of the node, so it is found from the node's size. Valid only
    // straight after the boss is spawned, while it is still the tail.
    BlobNode* n = actorList->tail;
    return reinterpret_cast<BossState*>(n->data + (n->size - sizeof(BossState)));
}

}  // namespace

bool SetUpBusyFrame(int shots) {
    if (!displayOpen) {
        std::string error;
        DisplaySettings settings;
        settings.headless = true;
        if (!OpenDisplay(settings, error)) return false;
        SetClipRect(0, 0, kScreenWidth, kScreenHeight);
        SetArchiveExtension("am");
        SetArchiveKey(kArchiveKey);
        BuildSineTable();
        displayOpen = true;
    }
    BeginGame();
    LoadGameResources();
    // The display stays open on this path; TearDownBusyFrame closes it.
    if (!gameImages.shot[0] || !gameImages.boss) return false;
    gameRun.stageLetter = 'l';
    gameRun.rapidModifier = 1;
    SelectBackground('1');
    gameRun.stageClock = 5000;
    frameCounter = 5000;

    Spawn('l', {});
    BossState* boss = NewestBoss();
    boss->x = 560.0f;
    boss->y = 240.0f;
    boss->phase = 2;
    boss->returning = 0;
    // Needs the clock set above: 5000 - 100 puts the boss 100 ticks into its phase.
    boss->phaseStart = static_cast<int32_t>(gameRun.stageClock) - 100;
    for (int i = 0; i < 6; ++i) Spawn('s', {80 + 90 * i, 60 + 70 * i, 180, 1, 8, 0});
    const char kinds[3] = {'C', 'T', 'R'};
    // The strides share no factor with the ranges, which spreads the shots without randomness.
    // Shot 17 is an 'R' at (49, 41) with angle 79.
    for (int i = 0; i < shots; ++i)
        Spawn(kinds[i % 3], {20 + (i * 37) % 600, 20 + (i * 53) % 440, (i * 47) % 360, 1});
    for (int i = 0; i < 100; ++i) Spawn('H', {40 + (i * 29) % 560, 40 + (i * 31) % 400, (i * 13) % 360, 3, i % 3});
    for (int i = 0; i < 10; ++i) Spawn('p', {60 + 50 * i, 300, 12345 * (i + 1)});
    shipX = 120.0f;
    shipY = 420.0f;
    invulnerable = 100000;  // shots pass over the ship without ending the frame's sameness
    return true;
}

void TearDownBusyFrame() {
    UnloadGameResources();
    if (displayOpen) CloseDisplay();
    displayOpen = false;
}

// The background comes first and the head-up display last, so each later layer is drawn over the
// earlier ones.
void PlayBusyFrame() {
    DrawBackground();
    StageStep();
    UpdateActors();
    if (!gameRun.gameOver) UpdateShip();
    DrawHud();
}
