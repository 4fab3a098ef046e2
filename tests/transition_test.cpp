// transition_test.cpp -- the fade and closing-bars overlays as they land on the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/frame_pump.h"
#include "frame/transition.h"
#include "options/options.h"
#include "platform/display.h"
#include "platform/draw.h"

namespace {

void FillScreen(uint32_t colour) {
    Canvas& canvas = BackBuffer();
    // The pitch is the step from row to row counted in pixels, not bytes, since it indexes 32-bit
    // values.
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) canvas.pixels[y * canvas.pitch + x] = colour;
}

// Drops the top byte, so that expected values can be written as plain 24-bit colours.
uint32_t Pixel(int x, int y) { return BackBuffer().pixels[y * BackBuffer().pitch + x] & 0xffffffu; }

// The transition, the pause flag and the options are globals that outlive a test, so they are
// reset on both sides. TearDown also puts flashing back to Full, which the reduced-flashing test
// changes.
struct TransitionTest : testing::Test {
    void SetUp() override {
        SetClipRect(0, 0, 640, 480);
        pauseActive = 0;
        screenTransition = {};
    }
    void TearDown() override {
        pauseActive = 0;
        screenTransition = {};
        options.flashing = Flashing::Full;
    }
};

}  // namespace

TEST_F(TransitionTest, WhiteFadeOpacityRisesByTruncatedSteps) {
    StartWhiteFade();
    // Each count adds 255 / 100 = 2.55, cut to a whole number: 2.55 gives 2, 5.1 gives 5, 7.65
    // gives 7.
    const int expected[] = {0, 2, 5, 7, 10, 12, 15};
    for (int count = 0; count <= 100; ++count) {
        FillScreen(0);  // white over black shows the opacity itself
        EXPECT_EQ(IsTransitionRunning(), count < 100) << count;  // the last, fullest frame is drawn after
        DrawTransition();
        int grey = static_cast<int>(Pixel(320, 240) & 0xff);
        if (count < 7) {
            EXPECT_EQ(grey, expected[count]) << "count " << count;
        }
        // The step is worked out before multiplying, and that order shows: in doubles 2.55 * 100
        // falls just short of 255, so the last frame is 254.
        EXPECT_EQ(grey, static_cast<int>(255.0 / 100 * count)) << "count " << count;
        // Opposite corners agree, so the veil is even across the screen.
        EXPECT_EQ(Pixel(0, 0), Pixel(639, 479));
    }
    EXPECT_EQ(screenTransition.kind, TransitionKind::None);
    FillScreen(0x123456);
    DrawTransition();  // nothing left to draw
    EXPECT_EQ(Pixel(320, 240), 0x123456u);
}

TEST_F(TransitionTest, WithReducedFlashingTheWhiteFadeIsAGreyVeilThatDarkensToBlackWithoutACut) {
    options.flashing = Flashing::Reduced;
    StartWhiteFade();
    // The first step is measured from the picture under the veil, so a jump at the very start
    // would fail too.
    int previous = 0x80;
    for (int count = 0; count <= 100; ++count) {
        FillScreen(0x808080);
        EXPECT_EQ(IsTransitionRunning(), count < 100) << count;  // the game waits for it just as long
        DrawTransition();
        const int grey = static_cast<int>(Pixel(320, 240) & 0xff);
        // The picture is 128 grey; the cap of 150 keeps the veil from ever turning white, and the
        // limit of 4 a frame rules out a sudden cut.
        EXPECT_LE(grey, 150) << "count " << count;
        EXPECT_LE(std::abs(grey - previous), 4) << "count " << count;
        EXPECT_EQ(Pixel(0, 0), Pixel(639, 479));
        previous = grey;
    }
    EXPECT_LE(previous, 2);  // black, as the staff roll begins
    EXPECT_EQ(screenTransition.kind, TransitionKind::None);
}

TEST_F(TransitionTest, ClosingBarsGrowLeftwardOneAfterAnother) {
    StartClosingBars();
    // Frame on which each of the 16 bars starts, from the right: k * 4 / 5 in whole numbers.
    const int starts[16] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12};
    for (int count = 0; count <= 33; ++count) {
        FillScreen(0x808080);
        DrawTransition();
        for (int x = 0; x < 640; ++x) {
            int k = (639 - x) / 40;  // the bar whose column holds x
            int right = 640 - 40 * k;
            // A bar grows 2 pixels a frame up to 40. At count 10, bar 2 (start 1) is 18 wide with
            // its right edge at 560, so it covers x 542 to 559. Bar 15 starts at 12 and is full at
            // 32.
            int width = count < starts[k] ? 0 : count > starts[k] + 20 ? 40 : 2 * (count - starts[k]);
            bool covered = x >= right - width;
            ASSERT_EQ(Pixel(x, 100) == 0, covered) << "count " << count << " x " << x;
            ASSERT_EQ(Pixel(x, 0), Pixel(x, 479));
        }
        if (count >= 32) {
            ASSERT_EQ(Pixel(0, 240), 0u) << "fully covered from frame 32 on";
        }
    }
    EXPECT_EQ(screenTransition.kind, TransitionKind::None);
}

TEST_F(TransitionTest, StandsStillWhileThePauseMenuIsOpen) {
    StartWhiteFade();
    // These draws use counts 0 to 49 and leave the count at 50.
    for (int i = 0; i < 50; ++i) DrawTransition();
    pauseActive = 1;
    FillScreen(0);
    for (int i = 0; i < 200; ++i) DrawTransition();
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(screenTransition.count, 50);
    EXPECT_TRUE(IsTransitionRunning());
    pauseActive = 0;
    DrawTransition();
    // The first draw after the pause still uses count 50: 127.5, cut to 127.
    EXPECT_EQ(static_cast<int>(Pixel(10, 10) & 0xff), static_cast<int>(255.0 / 100 * 50));
}

TEST_F(TransitionTest, AStartDuringARunningTransitionRestartsIt) {
    StartWhiteFade();
    for (int i = 0; i < 70; ++i) DrawTransition();
    StartWhiteFade();
    EXPECT_EQ(screenTransition.count, 0);
    int frames = 0;
    while (IsTransitionRunning()) {
        DrawTransition();
        ++frames;
    }
    // The draw at count 100 is not among these, because the transition already reports itself
    // finished by then.
    EXPECT_EQ(frames, 100);
}
