// pacing_test.cpp -- the 32 ms frame pace on the virtual clock.
#include <gtest/gtest.h>

#include "frame/frame_pump.h"
#include "platform/clock.h"

namespace {

// Runs PaceFrame after `workMs` of work; returns how long it slept.
uint32_t PaceAfterWork(uint32_t workMs) {
    AdvanceVirtualClock(workMs);
    uint32_t before = ClockMs();
    PaceFrame();
    return ClockMs() - before;
}

struct PacingTest : testing::Test {
    void Start(uint32_t startMs) {
        UseVirtualClock(startMs);
        ResetPacing();
    }
};

}  // namespace

TEST_F(PacingTest, IdleFramesSleepUntilOneMillisecondBeforeTheSlotEnds) {
    Start(1000);
    EXPECT_EQ(PaceAfterWork(0), 31u);  // the first call sets the timestamp, then sleeps
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PaceAfterWork(5), 26u);
}

TEST_F(PacingTest, LateFramesShortenTheNextSlot) {
    const struct {
        uint32_t workMs;          // work of the late frame
        uint32_t nextSleepMs;     // sleep of the frame after it (idle)
        uint32_t thirdSleepMs;    // and of the one after that
    } cases[] = {
        {31, 31, 31},  // remaining 1: due, carry 0
        {32, 30, 31},  // carry -1
        {40, 22, 31},  // carry -9
        {64, 0, 30},   // carry capped at -32: due at once, no sleep ...
        {500, 0, 30},  // ... and a stall gives no burst of catch-up frames
    };
    for (const auto& c : cases) {
        Start(5000);
        PaceAfterWork(0);
        EXPECT_EQ(PaceAfterWork(c.workMs), 0u) << "work " << c.workMs;
        EXPECT_EQ(PaceAfterWork(0), c.nextSleepMs) << "work " << c.workMs;
        EXPECT_EQ(PaceAfterWork(0), c.thirdSleepMs) << "work " << c.workMs;
    }
}

TEST_F(PacingTest, KeepsItsPaceAcrossTheClockWrap) {
    Start(0xffffff00u);
    PaceAfterWork(0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(PaceAfterWork(3), 28u) << "frame " << i << " at " << ClockMs();
    EXPECT_LT(ClockMs(), 0x1000u);  // the clock has wrapped meanwhile
    AdvanceVirtualClock(40);
    EXPECT_EQ(PaceAfterWork(0), 0u);
    EXPECT_EQ(PaceAfterWork(0), 22u);
}

TEST_F(PacingTest, FrameRateReads33UntilTheFirstSecondIsMeasured) {
    Start(0);
    PaceAfterWork(45);  // the first call starts the second at 45 ms
    int frames = 1;
    while (measuredFrameRate == 33 && frames < 100) {
        EXPECT_LE(ClockMs() - 45, 1000u);
        PaceAfterWork(45);  // late frames, 45 ms apart
        ++frames;
    }
    // The count includes the frame that closes the second: 76 + 22 * 45 = 1066 ms.
    EXPECT_EQ(frames, 23);
    EXPECT_EQ(measuredFrameRate, 23);
}

TEST_F(PacingTest, FrameRateCountsSlowFrames) {
    Start(0);
    for (int i = 0; i < 20; ++i) PaceAfterWork(100);  // 100 ms a frame: 10 or 11 frames a second
    EXPECT_EQ(measuredFrameRate, 11);  // 1100 ms > 1000 ms closes the second on the 11th frame
}
