// game_fixture.h -- a game set up as at its start, in an empty folder (so no
// pictures or sounds load), with helpers to look at its actors.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/frame_pump.h"
#include "play/actor_list.h"
#include "play/actor_states.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "play/spawn.h"
#include "play/stage_progress.h"
#include "play/stage_script.h"
#include "records/high_scores.h"
#include "support/temp_cwd.h"

struct GameFixture : testing::Test {
    TempCwd cwd;
    void SetUp() override {
        BuildSineTable();
        gameSeed = 4242;
        BeginGame();
        LoadGameResources();
    }
    void TearDown() override { UnloadGameResources(); }

    // The state blocks of every live actor run by `Behaviour`, oldest first.
    template <auto Behaviour, typename State>
    static std::vector<State> ActorsOf() {
        std::vector<State> found;
        const ActorBehaviour wanted = &RunBehaviour<State, Behaviour>;
        for (BlobNode* n = actorList->head; n; n = n->next) {
            ActorBehaviour behaviour;
            std::memcpy(&behaviour, n->data, sizeof behaviour);
            if (behaviour != wanted) continue;
            State state;
            std::memcpy(&state, n->data + (n->size - sizeof(State)), sizeof(State));
            found.push_back(state);
        }
        return found;
    }

    static void Spawn(char letter, std::vector<int32_t> args) {
        SpawnActor(letter, args.data(), static_cast<int32_t>(args.size()));
    }
    static int32_t DestroyCount() { return ReadMaskedSigned(gameRun.destroyCount); }
    static int32_t Lives() { return ReadMaskedSigned(gameRun.lives); }
    static uint32_t Score() { return ReadMasked(gameRun.score); }
    // One game frame without the pump: timeline, actors, ship.
    static void Frame() {
        StageStep();
        UpdateActors();
        if (!gameRun.gameOver) UpdateShip();
        ++frameCounter;
    }
};
