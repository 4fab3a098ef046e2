// game_math_test.cpp -- the sine table, angles, lengths, steps and the game's generator.
#include <gtest/gtest.h>

#include <cmath>

#include "play/game_math.h"
#include "play/game_run.h"

namespace {
// SetUp and TearDown both reset gameRun, so a mirrorModifier raised in one test cannot bend angles
// in the next. gameSeed is not reset; the generator test sets it before it draws.
struct GameMathTest : testing::Test {
    void SetUp() override {
        BuildSineTable();
        gameRun = GameRun{};
    }
    void TearDown() override { gameRun = GameRun{}; }
};
}  // namespace

TEST_F(GameMathTest, SineTableIsTheGamesOwnFormula) {
    EXPECT_EQ(sineTable[0], 0.0f);
    EXPECT_EQ(sineTable[90], 1.0f);
    EXPECT_EQ(sineTable[270], -1.0f);
    EXPECT_LT(sineTable[180], 0.0f);  // a tiny negative number, not zero
    EXPECT_NEAR(sineTable[180], -8.7e-8, 1e-8);
    // The two bounds work as a pair: rounding std::sin to float would err by less than 1e-7, so a
    // table refilled from the library fails the lower one.
    double worst = 0;
    for (int i = 0; i < 360; ++i)
        worst = std::max(worst, std::fabs(sineTable[i] - std::sin(i * 3.14159265358979323846 / 180)));
    EXPECT_GT(worst, 1e-6);  // not a library sine ...
    EXPECT_LT(worst, 2e-5);  // ... but close to one
}

TEST_F(GameMathTest, SinAndCosTakeAnyWholeAngle) {
    EXPECT_EQ(SinDeg(-90), -1.0f);
    EXPECT_EQ(SinDeg(450), 1.0f);
    // Both signs must hit the same entry exactly: 90 - 60 is 30, while 90 - (-60) would read entry
    // 150.
    EXPECT_EQ(CosDeg(-60), sineTable[30]);
    EXPECT_EQ(CosDeg(60), sineTable[30]);
    EXPECT_EQ(CosDeg(720), 1.0f);
    EXPECT_EQ(CosDeg(180), sineTable[270]);
    // INT32_MIN has no positive int32_t counterpart, so negating it would overflow. Its remainder
    // by 360 is -128, giving sine entry 232; the cosine line works in 64 bits and gives entry 322.
    EXPECT_EQ(SinDeg(INT32_MIN), sineTable[((INT32_MIN % 360) + 360) % 360]);
    EXPECT_EQ(CosDeg(INT32_MIN), sineTable[(90 - 2147483648LL) % 360 + 360]);
}

TEST_F(GameMathTest, AngleOfRunsClockwiseFromZeroToBelow360) {
    EXPECT_EQ(AngleOf(1, 0), 0.0f);
    EXPECT_EQ(AngleOf(0, 1), 90.0f);
    EXPECT_EQ(AngleOf(-1, 0), 180.0f);
    EXPECT_EQ(AngleOf(0, -1), 270.0f);
    EXPECT_EQ(AngleOf(0, 0), 0.0f);
    // The raw angle is about -0.00057 degrees. Adding 360 gives about 359.9994, which a float can
    // still tell from 360.
    float tiny = AngleOf(1.0f, -1e-5f);  // a tiny negative angle becomes just below 360
    EXPECT_LT(tiny, 360.0f);
    EXPECT_GT(tiny, 359.99f);
}

TEST_F(GameMathTest, FastHypotIsCloseToTheLength) {
    EXPECT_EQ(FastHypot(0, 0), 0.0f);
    EXPECT_EQ(FastHypot(-3, 0), 3.0f);
    EXPECT_EQ(FastHypot(0, -4), 4.0f);
    EXPECT_NEAR(FastHypot(3, 4), 5.0f, 1e-5f);
    EXPECT_NEAR(FastHypot(-300, 400), 500.0f, 1e-3f);
    EXPECT_EQ(FastHypot(5, 12), FastHypot(12, 5));
}

TEST_F(GameMathTest, ApproachStepsThenReportsArrival) {
    float value = 0;
    EXPECT_FALSE(Approach(value, 10, 5));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(Approach(value, 10, 5));  // landing exactly reports no arrival yet
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(Approach(value, 10, 5));
    value = 960;
    // The count starts at 1 because the call that returns true ends the loop uncounted. Thirty
    // steps of 13 bring 960 to 570; the 31st would reach 557 and is cut to 560.
    int steps = 1;
    while (!Approach(value, 560, 13)) ++steps;
    EXPECT_EQ(steps, 31);  // an overshoot is cut to the target and arrives at once
    EXPECT_EQ(value, 560);
    value = 3;
    EXPECT_TRUE(Approach(value, 0, 5));
    EXPECT_EQ(value, 0);
}

TEST_F(GameMathTest, OffScreenBordersCountAsOutside) {
    // The limits are -margin and 640 + margin across, -margin and 480 + margin down. With margin
    // 40, x 680 is already off and 679.9 is not.
    const struct {
        float x, y, margin;
        bool off;
    } cases[] = {{-40, 100, 40, true},    {-39.9f, 100, 40, false}, {680, 100, 40, true}, {679.9f, 100, 40, false},
                 {100, -15, 15, true},    {100, 494.9f, 15, false}, {100, 495, 15, true}, {320, 240, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(IsOffScreen(c.x, c.y, c.margin), c.off) << c.x << "," << c.y;
}

TEST_F(GameMathTest, MirrorAngleReflectsOnlyWhileMirrored) {
    EXPECT_EQ(MirrorAngle(0), 0);
    gameRun.mirrorModifier = 1;
    const int32_t cases[][2] = {{0, 180}, {300, 240}, {90, 90}, {270, 270}, {45, 135}, {180, 0}};
    for (const auto& c : cases) EXPECT_EQ(MirrorAngle(c[0]), c[1]) << c[0];
    // These 1440 angles are four full turns, and here the result must lie in 0 to 359: -539 gives
    // 719, so 359. For the far angles below, only the sine and cosine have to agree.
    for (int32_t a = -539; a <= 900; ++a) {
        int32_t expected = ((180 - a) % 360 + 360) % 360;
        ASSERT_EQ(MirrorAngle(a), expected) << a;
    }
    for (int32_t a : {-100000, -1000, 5000, 123456}) {
        ASSERT_EQ(SinDeg(MirrorAngle(a)), SinDeg(180 - a)) << a;
        ASSERT_EQ(CosDeg(MirrorAngle(a)), CosDeg(180 - a)) << a;
    }
}

TEST_F(GameMathTest, GameRandomFollowsItsRecurrence) {
    gameSeed = 1;
    // Both results equal the new seed shifted right by 8, modulo 640: 16807 gives 65, and
    // 282458443 gives 1103353, then 633.
    EXPECT_EQ(GameRandom(0, 639), 65);   // seed 16807
    EXPECT_EQ(GameRandom(0, 639), 633);  // seed 282458443
    EXPECT_EQ(gameSeed, 282458443u);
    gameSeed = 0xfffffff0u;  // the product wraps at 32 bits before the remainder
    GameRandom(0, 1);
    // The wrapped product plus one is 4294698401, leaving 2147214754. A 64-bit product would leave
    // 2147248364, and later draws would differ.
    EXPECT_EQ(gameSeed, static_cast<uint32_t>(0xfffffff0u * 16806u + 1u) % 2147483647u);
    uint32_t before = gameSeed;
    EXPECT_EQ(GameRandom(7, 7), 7);
    EXPECT_NE(gameSeed, before);  // still advances
    gameSeed = 12345;
    for (int i = 0; i < 1000; ++i) {
        int32_t r = GameRandom(-120, 120);
        ASSERT_GE(r, -120);
        ASSERT_LE(r, 120);
    }
}
