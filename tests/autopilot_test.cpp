// autopilot_test.cpp -- the autopilot steers clear of what would hit a ship
// left alone, destroys what a still beam would miss, collects heal items when
// hurt, presses Shot afresh outside a game, and draws no random number.
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"
#include "frame/input.h"
#include "platform/kit_random.h"
#include "play/autopilot.h"
#include "support/game_fixture.h"

namespace {

struct Spawned {
    char letter;
    std::vector<int32_t> args;
};

struct AutopilotTest : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        // No stage runs (an empty script under no letter leads nowhere): only
        // what a case spawns is on the field.
        gameRun.stageLetter = 0;
        ReadStageScript("no-such-stage.txt");
        autopilotOn = true;
    }
    void TearDown() override {
        autopilotOn = false;
        for (uint8_t& state : pressState) state = kReleased;
        GameFixture::TearDown();
    }
    // Frames with the autopilot at the controls, or with Shot held and the stick left alone.
    void Play(int frames, bool piloted) {
        for (int i = 0; i < frames && !gameRun.gameOver; ++i) {
            if (piloted) {
                InputStep();
            } else {
                for (uint8_t& state : pressState) state = kReleased;
                pressState[kButtonShot] = kHeld;
            }
            Frame();
        }
    }
};

struct Threat {
    const char* name;
    Spawned spawn;
};

// Each of these hits a ship that stays where it starts, (80, 240), and none
// comes from ahead, where the beam would destroy it.
const Threat kThreats[] = {
    {"a medium shot falling from above", {'T', {80, -10, 90, 8}}},
    {"a large shot rising from below", {'R', {80, 500, 270, 8}}},
    {"a small shot from behind", {'C', {-10, 240, 0, 5}}},
    {"a quiet star from behind", {'s', {-20, 240, 0, 3, 8, 0}}},
    {"a star diving from above", {'s', {80, -20, 90, 5, 8, 0}}},
};

class AutopilotDodges : public AutopilotTest, public testing::WithParamInterface<Threat> {};

TEST_P(AutopilotDodges, WhatWouldHitAStillShip) {
    const Spawned& spawn = GetParam().spawn;
    Spawn(spawn.letter, spawn.args);
    Play(120, false);
    ASSERT_LT(Lives(), kStartingLives) << "left alone, the ship should be hit";

    TearDown();
    SetUp();
    Spawn(spawn.letter, spawn.args);
    Play(120, true);
    EXPECT_EQ(Lives(), kStartingLives);
}

INSTANTIATE_TEST_SUITE_P(Threats, AutopilotDodges, testing::ValuesIn(kThreats),
                         [](const testing::TestParamInfo<Threat>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AutopilotTest, SweepsTheBeamOntoAStarThatWouldPassIt) {
    const Spawned star{'s', {660, 130, 180, 3, 8, 0}};  // passes well above a level beam
    Spawn(star.letter, star.args);
    Play(260, false);
    ASSERT_EQ(DestroyCount(), 0);

    TearDown();
    SetUp();
    Spawn(star.letter, star.args);
    Play(260, true);
    EXPECT_EQ(DestroyCount(), 1);
    EXPECT_EQ(Lives(), kStartingLives);
}

TEST_F(AutopilotTest, CollectsAHealItemOnlyWhenALifeIsMissing) {
    const Spawned item{'i', {500, 120, 180, 3}};  // drifts past well above the ship
    for (bool hurt : {true, false}) {
        TearDown();
        SetUp();
        if (hurt) {
            // A shot that stands on the ship: the hit is seen as the game shows it.
            Spawn('T', {80, 240, 0, 0});
            Play(1, true);
            ASSERT_EQ(Lives(), kStartingLives - 1);
        }
        Spawn(item.letter, item.args);
        Play(200, true);
        if (hurt) EXPECT_EQ(Lives(), kStartingLives) << "it went for the item";
        else EXPECT_GT(shipY, 180.0f) << "at full strength it did not chase the item";
    }
}

TEST_F(AutopilotTest, AlwaysHoldsShotDuringAGame) {
    Spawn('s', {660, 300, 180, 3, 2, 0});
    for (int i = 0; i < 60; ++i) EXPECT_NE(AutopilotMask() & (1u << kButtonShot), 0u) << "frame " << i;
}

TEST_F(AutopilotTest, DrawsFromNeitherGenerator) {
    // A busy field, with stars of every pattern that draws at random.
    for (int32_t y = 80; y <= 400; y += 80) Spawn('s', {600, y, 180, 3, 7, 0});
    Spawn('s', {500, 240, 180, 3, 12, 7});
    Spawn('C', {300, 100, 150, 6});
    const uint32_t seed = gameSeed;
    KitSeed(77);
    for (int i = 0; i < 40; ++i) AutopilotMask();
    const uint32_t drawnAfter = KitRandom(1000000);
    KitSeed(77);
    EXPECT_EQ(drawnAfter, KitRandom(1000000)) << "the kit generator was drawn from";
    EXPECT_EQ(gameSeed, seed) << "the game's generator was drawn from";
}

TEST(AutopilotOutsideAGame, PressesShotAfreshEveryOtherFrame) {
    ASSERT_EQ(actorList, nullptr);
    autopilotOn = true;
    int fresh = 0;
    for (int i = 0; i < 20; ++i) {
        InputStep();
        ++frameCounter;
        fresh += IsButtonNewlyPressed(kButtonShot) ? 1 : 0;
    }
    autopilotOn = false;
    for (uint8_t& state : pressState) state = kReleased;
    EXPECT_EQ(fresh, 10);
}

TEST(AutopilotOptions, GoWithAGameOnly) {
    struct Line {
        std::vector<const char*> argv;
        bool ok;
        bool autopilot;
        char stage;
    };
    const Line kLines[] = {
        {{"zorvatto", "--game", "--autopilot"}, true, true, 0},
        {{"zorvatto", "--game", "--start-stage", "l"}, true, false, 'l'},
        {{"zorvatto", "--start-stage", "n", "--game", "--autopilot"}, true, true, 'n'},
        {{"zorvatto", "--autopilot"}, false, false, 0},
        {{"zorvatto", "--start-stage", "a"}, false, false, 0},
        {{"zorvatto", "--game", "--start-stage", "z"}, false, false, 0},
        {{"zorvatto", "--game", "--start-stage", "ab"}, false, false, 0},
        {{"zorvatto", "--game", "--start-stage"}, false, false, 0},
    };
    for (const Line& line : kLines) {
        CommandLine options;
        std::string error;
        const bool ok = ParseCommandLine(static_cast<int>(line.argv.size()), line.argv.data(), options, error);
        EXPECT_EQ(ok, line.ok) << line.argv.back() << ": " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.autopilot, line.autopilot);
        EXPECT_EQ(options.startStage, line.stage);
    }
}

}  // namespace
