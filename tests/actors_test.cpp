// actors_test.cpp -- spawning rules, star volleys, kills and scoring, the ship and its beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/input.h"
#include "frame/transition.h"
#include "play/boss.h"
#include "play/effects.h"
#include "play/stars.h"
#include "support/game_fixture.h"

namespace {

// One shot as a volley comparison sees it: the letter it was spawned with, its angle in degrees
// and its speed. The defaulted comparison is exact, floats included, so expected speeds must be
// values the game produces without rounding.
struct Shot {
    char kind;
    int32_t angle;
    float speed;
    bool operator==(const Shot&) const = default;
};

// The helpers fire one star pattern in isolation: Volleys steps the actors, TakeShots empties the
// list after each step, and FiringSteps reduces the result to the steps that fired. They work on
// the shared actorList and leave the star alive, so a test must clear the list before its next
// pattern or the old star would go on firing too.
struct ActorsTest : GameFixture {
    // Every shot now alive, by kind; then removes them so the next volley stands alone.
    static std::vector<Shot> TakeShots() {
        std::vector<Shot> shots;
        for (BlobNode* n = actorList->head; n; n = n->next) {
            ActorBehaviour behaviour;
            // A node's data begins with its behaviour pointer, which is the only sign of the
            // actor's kind. Copying the bytes out makes no demand on their alignment.
            std::memcpy(&behaviour, n->data, sizeof behaviour);
            char kind = behaviour == &RunBehaviour<ShotState, SmallShotBehaviour>    ? 'C'
                        : behaviour == &RunBehaviour<ShotState, MediumShotBehaviour> ? 'T'
                        : behaviour == &RunBehaviour<ShotState, LargeShotBehaviour>  ? 'R'
                        : behaviour == &RunBehaviour<ShotState, HealItemBehaviour>   ? 'i'
                                                                                      : 0;
            if (!kind) continue;
            ShotState shot;
            // The state is the last part of the node, so it is found back from the end; padding
            // after the behaviour pointer then does not matter.
            std::memcpy(&shot, n->data + (n->size - sizeof shot), sizeof shot);
            shots.push_back({kind, shot.angle, shot.speed});
        }
        // Removal is a second pass, so the first can follow the next pointers through an unchanged
        // list. The loop relies on RemoveCurrent moving the cursor on, since only the star branch
        // steps it.
        Rewind(*actorList);
        while (actorList->cursor) {
            ActorBehaviour behaviour;
            std::memcpy(&behaviour, actorList->cursor->data, sizeof behaviour);
            // Stars stay because the one under test has to keep firing; every other actor goes,
            // not just the shots collected above.
            if (behaviour == &RunBehaviour<StarState, StarBehaviour>) Step(*actorList);
            else RemoveCurrent(*actorList);
        }
        return shots;
    }
    // A still star with a fire pattern at the centre; the volleys of its first `steps` steps.
    static std::vector<std::vector<Shot>> Volleys(int32_t pattern, int steps) {
        // The values are x, y, angle, speed, fire pattern and sway. Speed 0 keeps the star at the
        // centre, so aimed angles stay the same from step to step.
        Spawn('s', {320, 240, 180, 0, pattern, 0});
        std::vector<std::vector<Shot>> volleys;
        for (int i = 0; i < steps; ++i) {
            UpdateActors();
            volleys.push_back(TakeShots());
            // The clock is moved by hand after each step and runs on from one call to the next.
            // The indices still count from the star's own first step: a later call starts with the
            // clock at 46 and expects shots at 0, 3, 6 and 9.
            ++gameRun.stageClock;
        }
        return volleys;
    }
    static std::vector<int> FiringSteps(const std::vector<std::vector<Shot>>& volleys) {
        std::vector<int> steps;
        for (size_t t = 0; t < volleys.size(); ++t)
            if (!volleys[t].empty()) steps.push_back(static_cast<int>(t));
        return steps;
    }
};

}  // namespace

TEST_F(ActorsTest, StarsAndShotsFollowTheModifiers) {
    gameRun.mirrorModifier = 1;
    Spawn('s', {600, 100, 180, 4, 8, 0});
    auto stars = ActorsOf<StarBehaviour, StarState>();
    ASSERT_EQ(stars.size(), 1u);
    // Mirroring reflects x in the 640 wide picture, 640 - 600 = 40, and turns the heading from 180
    // to 0; y is kept.
    EXPECT_EQ(stars[0].x, 40.0f);
    EXPECT_EQ(stars[0].y, 100.0f);
    EXPECT_EQ(stars[0].angle, 0);

    uint32_t seed = gameSeed;
    Spawn('s', {-1, -1, 90, 4, 8, 0});  // a random position is not mirrored
    uint32_t saved = gameSeed;
    // Going back to the seed from before the spawn repeats its draws. This pins their order as
    // well, x before y, which must hold for the same seed to give the same game. The advanced seed
    // is then put back.
    gameSeed = seed;
    float x = static_cast<float>(GameRandom(0, 639));
    float y = static_cast<float>(GameRandom(0, 479));
    gameSeed = saved;
    stars = ActorsOf<StarBehaviour, StarState>();
    EXPECT_EQ(stars[1].x, x);
    EXPECT_EQ(stars[1].y, y);
    gameRun.mirrorModifier = 0;

    gameRun.speedModifier = 1;
    Spawn('s', {100, 100, 0, 4, 8, 0});
    Spawn('C', {100, 100, 0, 4});
    Spawn('H', {100, 100, 0, 4, 0});
    // The modifier raises a speed of 4 to 6 for stars and shots but leaves fragments at 4.
    EXPECT_EQ((ActorsOf<StarBehaviour, StarState>().back().speed), 6.0f);
    EXPECT_EQ((ActorsOf<SmallShotBehaviour, ShotState>().back().speed), 6.0f);
    EXPECT_EQ((ActorsOf<FragmentBehaviour, FragmentState>().back().speed), 4.0f);
    gameRun.speedModifier = 0;

    gameRun.healModifier = 1;
    for (char kind : {'C', 'T', 'R'}) Spawn(kind, {100, 100, 90, 5});
    EXPECT_EQ((ActorsOf<HealItemBehaviour, ShotState>().size()), 3u);
    gameRun.healModifier = 0;

    // Angle -1 asks for aiming. With no distance to the ship there is no direction, and the result
    // has to be 0. In the next case 90 means down, as y grows downwards.
    Spawn('T', {static_cast<int32_t>(shipX), static_cast<int32_t>(shipY), -1, 5});  // aimed from the ship itself
    EXPECT_EQ((ActorsOf<MediumShotBehaviour, ShotState>().back().angle), 0);
    Spawn('T', {80, 100, -1, 5});  // straight below lies the ship
    EXPECT_EQ((ActorsOf<MediumShotBehaviour, ShotState>().back().angle), 90);

    Spawn('p', {10, 10, 0});
    auto popups = ActorsOf<PopupBehaviour, PopupState>();
    // Zero still has to give one digit, not an empty text.
    EXPECT_STREQ(popups[0].text, "0");
    EXPECT_EQ(popups[0].length, 1);

    Spawn('l', {});
    Spawn('l', {});
    EXPECT_EQ((ActorsOf<BossBehaviour, BossState>().size()), 2u);
    Spawn('?', {1, 2, 3});  // unknown letters create nothing
}

TEST_F(ActorsTest, FragmentsSpreadEvenlyThenScatter) {
    for (int32_t count : {3, 5, 7}) {
        Clear(*actorList);
        gameRun.holdRequest = 0;
        SpawnFragments(100, 100, count);
        auto fragments = ActorsOf<FragmentBehaviour, FragmentState>();
        ASSERT_EQ(fragments.size(), static_cast<size_t>(2 * count));
        // The step is a whole-number division: for 7 fragments it is 51 degrees, so the gap that
        // closes the circle is 360 - 6 * 51 = 54. The second half of the list is the scattered
        // part, with random speeds from 2 to 6.
        for (int32_t i = 1; i < count; ++i) EXPECT_EQ(fragments[i].angle - fragments[i - 1].angle, 360 / count);
        for (int32_t i = count; i < 2 * count; ++i) {
            EXPECT_EQ(fragments[i].look, 1);
            EXPECT_GE(fragments[i].speed, 2.0f);
            EXPECT_LE(fragments[i].speed, 6.0f);
        }
        EXPECT_EQ(gameRun.holdRequest, 1);
    }
    Clear(*actorList);
    gameRun.holdRequest = 0;
    // The seed is kept to show that the ring draws nothing from it; a draw here would shift every
    // later random choice in the game.
    uint32_t seed = gameSeed;
    SpawnFragments(100, 100, -1);  // the ring: no hold, no game randomness
    auto ring = ActorsOf<FragmentBehaviour, FragmentState>();
    ASSERT_EQ(ring.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(ring[i].angle, 30 * i);
    EXPECT_EQ(gameRun.holdRequest, 0);
    EXPECT_EQ(gameSeed, seed);
    // A count of 0 creates no fragments but still asks for the hold; the 12 found are those of the
    // ring above.
    SpawnFragments(100, 100, 0);
    EXPECT_EQ(gameRun.holdRequest, 1);
    EXPECT_EQ((ActorsOf<FragmentBehaviour, FragmentState>().size()), 12u);
}

TEST_F(ActorsTest, FirePatternTimingAndVolleys) {
    // 46 steps are run so that the last expected shot, at index 45, is included.
    EXPECT_EQ(FiringSteps(Volleys(0, 46)), (std::vector<int>{0, 15, 30, 45}));
    Clear(*actorList);
    gameRun.rapidModifier = 1;
    EXPECT_EQ(FiringSteps(Volleys(0, 10)), (std::vector<int>{0, 3, 6, 9}));
    Clear(*actorList);
    EXPECT_EQ(FiringSteps(Volleys(5, 11)), (std::vector<int>{0, 5, 10}));
    Clear(*actorList);
    gameRun.rapidModifier = 0;
    // Without the rapid modifier pattern 5 fires a single time, at step 30; 200 steps show that it
    // does not repeat. With the modifier it fired every 5 steps.
    auto once = Volleys(5, 200);
    EXPECT_EQ(FiringSteps(once), (std::vector<int>{30}));
    EXPECT_EQ(once[30], (std::vector<Shot>{{'C', 180, 13.0f}}));  // the ship lies straight to the left
    Clear(*actorList);

    auto pairs = Volleys(1, 1);
    EXPECT_EQ(pairs[0], (std::vector<Shot>{{'C', 198, 19.0f}, {'C', 207, 19.0f}}));
    Clear(*actorList);

    std::vector<Shot> fan;
    // Seventeen shots cover the half circle from 90 to 270 in steps of 180 / 16 = 11.25 degrees,
    // with the fraction cut off: k = 3 gives 90 + 33.75 = 123.75, so 123. Even places hold the
    // slower 'T', odd ones 'C'.
    const int32_t fanAngles[] = {90, 101, 112, 123, 135, 146, 157, 168, 180, 191, 202, 213, 225, 236, 247, 258, 270};
    for (int k = 0; k <= 16; ++k) fan.push_back(k % 2 ? Shot{'C', fanAngles[k], 13.0f} : Shot{'T', fanAngles[k], 12.0f});
    auto halfCircle = Volleys(4, 16);
    EXPECT_EQ(FiringSteps(halfCircle), (std::vector<int>{15}));
    EXPECT_EQ(halfCircle[15], fan);
    Clear(*actorList);

    auto wide = Volleys(11, 1)[0];
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_EQ(wide.front().angle, 90);
    // The eight angles fit steps of 22.5 degrees: the last is 90 + 7 * 22.5 = 247.5, cut to 247,
    // so this fan stops short of 270.
    EXPECT_EQ(wide.back().angle, 247);
    EXPECT_EQ(wide[4], (Shot{'R', 180, 26.0f}));
    Clear(*actorList);

    auto spray = Volleys(7, 16)[15];
    ASSERT_EQ(spray.size(), 50u);
    for (size_t k = 0; k < spray.size(); ++k) {
        // The kinds repeat in sixes, so the 50 shots are eight full rounds and two more 'C'. Angle
        // and speed are held only to their ranges, ends included.
        EXPECT_EQ(spray[k].kind, "CCCTTR"[k % 6]);
        EXPECT_GE(spray[k].angle, 90);
        EXPECT_LE(spray[k].angle, 270);
        EXPECT_GE(spray[k].speed, 11.0f);
        EXPECT_LE(spray[k].speed, 14.0f);
    }
    Clear(*actorList);

    auto turning = Volleys(9, 5);
    EXPECT_EQ(FiringSteps(turning), (std::vector<int>{0, 2, 4}));
    // The aim turns back 12 degrees from one volley to the next, which is 6 for each step.
    EXPECT_EQ(turning[2][0].angle, 258);
    EXPECT_EQ(turning[4][0].angle, 246);
    Clear(*actorList);

    // This pattern creates a star, which TakeShots would not report, so the steps are run
    // directly. After 61 updates there is one new star; it takes over the pattern and sway but has
    // speed 3 although its parent stands still.
    Spawn('s', {320, 240, 0, 0, 12, 7});
    for (int t = 0; t <= 60; ++t) {
        UpdateActors();
        ++gameRun.stageClock;
    }
    auto chain = ActorsOf<StarBehaviour, StarState>();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1].firePattern, 12);
    EXPECT_EQ(chain[1].sway, 7);
    EXPECT_EQ(chain[1].speed, 3.0f);
}

TEST_F(ActorsTest, BeamKillsScoreTheCountTimesTheFactor) {
    beamOn = 1;  // the beam runs from x 144 to 337 along y 240
    Spawn('s', {200, 240, 0, 0, 8, 0});
    UpdateActors();
    EXPECT_TRUE((ActorsOf<StarBehaviour, StarState>().empty()));
    EXPECT_EQ(DestroyCount(), 1);
    // The first destruction by way of a star is worth 1 * 10.
    EXPECT_EQ(Score(), 10u);
    EXPECT_EQ(gameRun.holdRequest, 1);
    auto popups = ActorsOf<PopupBehaviour, PopupState>();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_STREQ(popups[0].text, "10");
    EXPECT_EQ((ActorsOf<FragmentBehaviour, FragmentState>().size()), 12u);

    // The counters are stored masked, so a test sets them through the write helpers and reads them
    // through the accessors. The kill is counted before it is scored: 150 * 4 = 600, where 149
    // would give 596.
    WriteMaskedSigned(gameRun.destroyCount, 149);
    Spawn('R', {250, 240, 0, 0});
    UpdateActors();
    EXPECT_EQ(Score(), 610u);  // the 150th destruction, by a large shot: 600

    gameRun.healModifier = 1;  // the beam passes through heal items
    Spawn('C', {250, 240, 0, 0});
    UpdateActors();
    EXPECT_EQ((ActorsOf<HealItemBehaviour, ShotState>().size()), 1u);
    EXPECT_EQ(DestroyCount(), 150);
}

TEST_F(ActorsTest, ScoreStopsAt999999999) {
    WriteMasked(gameRun.score, 999999990u);
    AddScore(5);
    EXPECT_EQ(Score(), 999999995u);
    AddScore(100);
    EXPECT_EQ(Score(), 999999999u);
    // A plain 32-bit sum would wrap to 999999998, which is under the limit and would pass a check
    // made after adding. The limit has to hold for such amounts too.
    AddScore(0xffffffffu);
    EXPECT_EQ(Score(), 999999999u);
}

TEST_F(ActorsTest, HealItemGivesALifeAndScoresTheCount) {
    WriteMaskedSigned(gameRun.lives, 3);
    WriteMaskedSigned(gameRun.destroyCount, 42);
    gameRun.healModifier = 1;
    Spawn('T', {100, 240, 0, 0});  // within 34 of the ship
    UpdateActors();
    EXPECT_EQ(Lives(), 4);
    EXPECT_EQ(DestroyCount(), 42);
    // The item pays the current count once, 42 * 1, and does not raise it. Unlike a kill it asks
    // for no hold.
    EXPECT_EQ(Score(), 42u);
    EXPECT_EQ(gameRun.holdRequest, 0);
    EXPECT_EQ((ActorsOf<FragmentBehaviour, FragmentState>().size()), 12u);
}

TEST_F(ActorsTest, ShipMovesBanksAndStaysInItsArea) {
    // The ship starts 3 from the left limit of 32, so one step would carry it past and must be cut
    // to the limit.
    shipX = 35;
    pressState[kButtonLeft] = 2;
    UpdateShip();
    EXPECT_EQ(shipX, 32.0f);
    pressState[kButtonLeft] = 0;

    pressState[kButtonUp] = 2;
    std::vector<float> tilts;
    for (int i = 0; i < 40; ++i) {
        UpdateShip();
        tilts.push_back(shipTilt);
    }
    // The tilt changes by 6 a step and stops at 54, reached on the ninth step (index 8). Levelling
    // out takes the same 54 / 6 = 9 steps.
    EXPECT_EQ(tilts[0], -6.0f);
    EXPECT_EQ(tilts[1], -12.0f);
    EXPECT_EQ(tilts[8], -54.0f);
    EXPECT_EQ(tilts[39], -54.0f);
    EXPECT_EQ(shipY, 64.0f);
    pressState[kButtonUp] = 0;
    for (int i = 0; i < 9; ++i) UpdateShip();
    EXPECT_EQ(shipTilt, 0.0f);

    gameRun.holdCounter = 2;  // frozen during a hold
    pressState[kButtonRight] = 2;
    UpdateShip();
    EXPECT_EQ(shipX, 32.0f);
    gameRun.holdCounter = 0;
    pressState[kButtonRight] = 0;
}

TEST_F(ActorsTest, HitTestsHaveExactEdges) {
    shipX = 80;
    shipY = 240;
    // For size 10 the hit distance is strictly below 9: exactly 9 misses, 8.9 hits.
    EXPECT_FALSE(BodyHit(89, 240, 10));
    EXPECT_TRUE(BodyHit(88.9f, 240, 10));
    beamOn = 0;
    EXPECT_FALSE(BeamHit(200, 240, 10));
    beamOn = 1;
    shipTilt = 0;
    // The beam starts at x 144 and is 193 long; the target's size 10 and a margin of 4 extend its
    // reach to 351. The same 14 applies behind the start (130 hits, 129 misses) and beyond the 7
    // of half thickness above and below.
    const float reach = 144 + 193 + 10 + 4;
    EXPECT_TRUE(BeamHit(reach, 240, 10));
    EXPECT_FALSE(BeamHit(reach + 1, 240, 10));
    EXPECT_TRUE(BeamHit(200, 240 + 7 + 13.9f, 10));
    EXPECT_FALSE(BeamHit(200, 240 + 7 + 14.1f, 10));
    EXPECT_TRUE(BeamHit(144 - 14, 240, 10));
    EXPECT_FALSE(BeamHit(144 - 15, 240, 10));
    shipTilt = 54;  // banked down: the beam sweeps below
    EXPECT_FALSE(BeamHit(300, 240, 10));
    // The beam turns about its start at (144, 240), so a point 100 along it at 54 degrees is near
    // (203, 321). The point at (300, 240) lies on the level line and is now about 126 away from
    // it.
    EXPECT_TRUE(BeamHit(144 + 100 * std::cos(54 * 3.14159265f / 180), 240 + 100 * std::sin(54 * 3.14159265f / 180), 10));
}

TEST_F(ActorsTest, HitsCostLivesAndSetTheCountBack) {
    gameRun.jumpThreshold = 200;
    WriteMaskedSigned(gameRun.destroyCount, 173);
    pressState[kButtonShot] = 2;
    UpdateShip();
    EXPECT_EQ(beamOn, 1);
    ShipHit();
    EXPECT_EQ(Lives(), 4);
    // The count falls back to 100 and not to 0.
    EXPECT_EQ(DestroyCount(), 100);
    EXPECT_EQ(invulnerable, 90);
    UpdateShip();  // 89: the beam is off at once
    EXPECT_EQ(beamOn, 0);
    // Each update takes one off: 89 - 29 = 60 is the last value that keeps the beam off, and 59
    // lets it return.
    for (int i = 0; i < 29; ++i) UpdateShip();
    EXPECT_EQ(invulnerable, 60);
    EXPECT_EQ(beamOn, 0);
    UpdateShip();  // 59: back by itself while Shot is held
    EXPECT_EQ(beamOn, 1);
    pressState[kButtonShot] = 0;

    // Two lives are added to 4, but 5 is the most the ship can hold.
    AddLife();
    AddLife();
    EXPECT_EQ(Lives(), 5);
    // These hits land while the protection from the first is still running: ShipHit does not look
    // at it, so its callers have to.
    for (int i = 0; i < 4; ++i) ShipHit();
    EXPECT_EQ(Lives(), 1);
    EXPECT_EQ(gameRun.gameOver, 0);
    ShipHit();
    EXPECT_EQ(Lives(), 0);
    EXPECT_EQ(gameRun.gameOver, 1);
    EXPECT_EQ(screenTransition.kind, TransitionKind::ClosingBars);
    // A hit after the end must not take the lives below 0.
    ShipHit();
    EXPECT_EQ(Lives(), 0);
    // The transition is shared state that the last life set going; it goes back to its default
    // here.
    screenTransition = {};
}

TEST_F(ActorsTest, ProtectedShipIsNotHitTwice) {
    Spawn('T', {80, 240, 0, 0});
    UpdateActors();
    EXPECT_EQ(Lives(), 4);
    // 80 updates leave 10 of the 90 steps of protection, so the shot overlaps the ship all this
    // time without a second hit.
    for (int i = 0; i < 80; ++i) {
        UpdateActors();
        UpdateShip();
    }
    EXPECT_EQ(Lives(), 4);
    EXPECT_EQ((ActorsOf<MediumShotBehaviour, ShotState>().size()), 1u);  // it flies on (here it stands)
}
