// progression_test.cpp -- the chain of stages, jumps and their modifiers, holds, and the boss.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/transition.h"
#include "play/boss.h"
#include "play/effects.h"
#include "play/stage_progress.h"
#include "support/game_fixture.h"

namespace {

struct ProgressionTest : GameFixture {
    void SetUp() override {
        std::filesystem::create_directories("data/res/game");
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        screenTransition = {};
    }
    // Gives every stage a script with one far-off event, so stages only change by jumps.
    static void LongStages() {
        for (char letter : std::string("sanbcdefghil")) TempCwd::Write(StageScriptPath(letter), "1 1 100000 q e");
    }
    // Steps until the stage letter changes (at most `limit` steps); returns the new letter.
    static char NextStage(int limit = 10) {
        uint8_t start = gameRun.stageLetter;
        for (int i = 0; i < limit && gameRun.stageLetter == start && !gameRun.cleared; ++i) StageStep();
        return static_cast<char>(gameRun.stageLetter);
    }
    static int Modifiers() {
        return gameRun.rapidModifier * 1 + gameRun.speedModifier * 2 + gameRun.mirrorModifier * 4 +
               gameRun.healModifier * 8;
    }
};

}  // namespace

TEST_F(ProgressionTest, WithoutJumpsTheChainRunsThroughTwoStagesOfTheOrder) {
    const std::string order(gameRun.stageOrder, gameRun.stageOrder + 7);
    LoadStage('s');  // every script is missing: each stage ends on its first step
    std::string chain = "s";
    for (int i = 0; i < 7; ++i) chain += NextStage();
    EXPECT_EQ(chain, std::string("san") + order[0] + "n" + order[1] + "nl");
    EXPECT_EQ(gameRun.cleared, 0);
    StageStep();  // 'l' runs out: the game is cleared and fades to white
    EXPECT_EQ(gameRun.cleared, 1);
    EXPECT_EQ(gameRun.stageLetter, 'l');
    EXPECT_EQ(screenTransition.kind, TransitionKind::Fade);
    uint32_t clock = gameRun.stageClock;
    StageStep();
    EXPECT_EQ(gameRun.stageClock, clock + 1);  // the clock still runs, nothing else does
}

TEST_F(ProgressionTest, JumpsTakeTheOrderWithTheirModifiers) {
    LongStages();
    const std::string order(gameRun.stageOrder, gameRun.stageOrder + 7);
    LoadStage('s');
    StageStep();
    const int heal = 8, rapid = 1, speed = 2, mirror = 4;
    const int expected[7] = {heal, rapid, heal, speed, rapid, mirror, 15};
    for (int jump = 0; jump < 7; ++jump) {
        WriteMaskedSigned(gameRun.destroyCount, gameRun.jumpThreshold);
        StageStep();
        EXPECT_EQ(gameRun.stageLetter, order[jump]) << "jump " << jump;
        EXPECT_EQ(Modifiers(), expected[jump]) << "jump " << jump;
        EXPECT_EQ(gameRun.jumpThreshold, 200 + 100 * jump);
        EXPECT_EQ(gameRun.jumpCount, jump + 1);
    }
    // The order is used up: the next jump goes to 'i' with no modifier.
    WriteMaskedSigned(gameRun.destroyCount, gameRun.jumpThreshold);
    StageStep();
    EXPECT_EQ(gameRun.stageLetter, 'i');
    EXPECT_EQ(Modifiers(), 0);
    EXPECT_EQ(gameRun.jumpCount, 7);
    // In 'i' (and 'l') reaching the threshold only raises it.
    int32_t threshold = gameRun.jumpThreshold;
    WriteMaskedSigned(gameRun.destroyCount, threshold + 50);
    StageStep();
    EXPECT_EQ(gameRun.stageLetter, 'i');
    EXPECT_EQ(gameRun.jumpThreshold, threshold + 100);
}

TEST_F(ProgressionTest, LaterJumpsSetNoModifierAndInterludesLeadToTheEnd) {
    LongStages();
    gameRun.jumpCount = 7;
    LoadStage('s');
    WriteMaskedSigned(gameRun.destroyCount, 100);
    StageStep();
    EXPECT_TRUE(gameRun.stageLetter >= 'b' && gameRun.stageLetter <= 'h') << gameRun.stageLetter;
    EXPECT_EQ(Modifiers(), 0);  // the eighth and later jumps set none

    // A jump out of 'n' does not count as finishing it; three finished interludes lead to 'l'.
    for (char letter : std::string("sanbcdefghil")) TempCwd::Write(StageScriptPath(letter), "");
    gameRun.stageLetter = 'n';
    gameRun.interludeCount = 2;
    LoadStage('n');
    EXPECT_EQ(NextStage(), 'l');
    EXPECT_EQ(gameRun.interludeCount, 3);
}

TEST_F(ProgressionTest, AJumpWaitsWhileTheStageRunsOut) {
    TempCwd::Write(StageScriptPath('s'), "1 1 0 q e");  // its only event fires on the first step
    LongStages();
    TempCwd::Write(StageScriptPath('s'), "1 1 0 q e");
    LoadStage('s');
    WriteMaskedSigned(gameRun.destroyCount, 100);
    StageStep();
    EXPECT_EQ(gameRun.stageLetter, 'a');  // advanced normally, no jump yet
    EXPECT_EQ(gameRun.jumpThreshold, 100);
    StageStep();
    EXPECT_NE(gameRun.stageLetter, 'a');  // now the jump comes
    EXPECT_EQ(gameRun.jumpThreshold, 200);
    EXPECT_EQ(gameRun.healModifier, 1);
}

TEST_F(ProgressionTest, HoldsStandTheTimelineStill) {
    LongStages();
    LoadStage('s');
    auto clockAfter = [](std::initializer_list<bool> requests) {
        std::vector<uint32_t> clocks;
        for (bool request : requests) {
            if (request) gameRun.holdRequest = 1;
            StageStep();
            clocks.push_back(gameRun.stageClock);
        }
        return clocks;
    };
    gameRun.stageClock = 0;
    EXPECT_EQ(clockAfter({true, false, false, false, false}), (std::vector<uint32_t>{0, 0, 0, 1, 2}));
    gameRun.stageClock = 0;
    EXPECT_EQ(clockAfter({true, false, false, true, false, false, false}),
              (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1}));  // two requests three frames apart: six
}

TEST_F(ProgressionTest, AHitSetsTheCountBackToTheStageStart) {
    LongStages();
    LoadStage('s');
    WriteMaskedSigned(gameRun.destroyCount, 100);
    StageStep();
    WriteMaskedSigned(gameRun.destroyCount, 173);
    ShipHit();
    EXPECT_EQ(DestroyCount(), 100);
    EXPECT_EQ(gameRun.jumpCount, 1);
}

TEST_F(ProgressionTest, BossEntersThenRunsItsPhasesInOrder) {
    shipX = 40;  // out of the boss's way
    shipY = 64;
    invulnerable = 1000000;
    Spawn('l', {});
    std::vector<std::pair<uint32_t, int>> phaseStarts;  // (stage clock, phase)
    int lastPhase = 0;
    bool retreated = false;
    for (uint32_t step = 1; step <= 3000; ++step) {
        UpdateActors();
        auto bosses = ActorsOf<BossBehaviour, BossState>();
        if (bosses.empty()) {
            retreated = true;
            break;
        }
        const BossState& boss = bosses[0];
        if (boss.phase != lastPhase) {
            phaseStarts.push_back({gameRun.stageClock, boss.phase});
            lastPhase = boss.phase;
        }
        ++gameRun.stageClock;
        // Keep the field small: drop everything but the boss.
        Rewind(*actorList);
        while (actorList->cursor) {
            ActorBehaviour behaviour;
            std::memcpy(&behaviour, actorList->cursor->data, sizeof behaviour);
            if (behaviour == &RunBehaviour<BossState, BossBehaviour>) Step(*actorList);
            else RemoveCurrent(*actorList);
        }
    }
    ASSERT_GE(phaseStarts.size(), 6u);
    EXPECT_EQ(phaseStarts[0], (std::pair<uint32_t, int>{30, 1}));  // the 31st step ends the entry
    for (int i = 0; i < 6; ++i) EXPECT_EQ(phaseStarts[i].second, i + 1);
    EXPECT_EQ(phaseStarts[5].first, 1460u);  // phase 5 ends on the boss's age, not its own length
    EXPECT_TRUE(retreated);
    EXPECT_EQ(gameRun.cleared, 1);
    EXPECT_EQ(Score(), 0u);  // leaving scores nothing
    EXPECT_EQ(screenTransition.kind, TransitionKind::Fade);
}

TEST_F(ProgressionTest, BeamDamagesTheBossEveryThirdFrameAndTheKillScores500x) {
    Spawn('l', {});
    for (int i = 0; i < 31; ++i) UpdateActors();  // home at (560, 240)
    shipX = 300;
    shipY = 240;
    beamOn = 1;
    invulnerable = 1000000;
    std::vector<int32_t> hp;
    for (int i = 0; i < 9; ++i) {
        UpdateActors();
        auto bosses = ActorsOf<BossBehaviour, BossState>();
        hp.push_back(bosses[0].hp);
        ++gameRun.stageClock;
    }
    EXPECT_EQ(hp, (std::vector<int32_t>{349, 349, 349, 348, 348, 348, 347, 347, 347}));

    Clear(*actorList);
    BossState boss{};
    boss.x = 560;
    boss.y = 240;
    boss.hp = 1;
    boss.phase = 2;
    boss.targetX = 560;
    boss.targetY = 240;
    boss.phaseStart = boss.birth = static_cast<int32_t>(gameRun.stageClock);
    AddActorOf<BossBehaviour>(boss);
    WriteMaskedSigned(gameRun.destroyCount, 230);
    WriteMasked(gameRun.score, 0);
    UpdateActors();
    EXPECT_TRUE((ActorsOf<BossBehaviour, BossState>().empty()));
    EXPECT_EQ(Score(), 115500u);
    EXPECT_EQ(DestroyCount(), 231);
    EXPECT_EQ(gameRun.cleared, 1);
    EXPECT_EQ(gameRun.holdRequest, 1);
    EXPECT_EQ((ActorsOf<FragmentBehaviour, FragmentState>().size()), 72u);
}
