// screens_roll_test.cpp -- the staff roll: its timing file, the lengths of
// its phases, the credits' path up the screen, and the wait for its music.
#include "screens/staff_roll.h"
#include "screens_fixture.h"

namespace {

struct ScreensRoll : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/game/backs.png", 640, 480, kWhite, {});
        // The left column red, the right one green: on screen the green half follows the red one below it.
        WritePicture("data/res/roll/roll.png", 512, 1000, kMagenta,
                     {{0, 0, 256, 1000, kRed}, {256, 0, 256, 1000, kGreen}});
    }
};

constexpr uint32_t kFade = 66;

}  // namespace

TEST_F(ScreensRoll, TimingFile) {
    const struct {
        const char* text;  // nullptr: no file
        RollTimings expected;
    } cases[] = {
        {"600 300 99", {600, 300, 99}},
        {"  10,\r\n20 ,, 30\n40 50", {10, 20, 30}},  // any run of separators; later tokens ignored
        {"-5,0", {-5, 0, 0}},                        // a token that is not there reads 0
        {"x 12y +7", {0, 12, 7}},                    // leading digits only, 0 without any
        {"", {0, 0, 0}},
        {nullptr, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        std::remove(kRollTimingPath);
        if (c.text) WriteText(kRollTimingPath, c.text);
        RollTimings got = ReadRollTimings(kRollTimingPath);
        EXPECT_EQ(got.holdFrames, c.expected.holdFrames);
        EXPECT_EQ(got.scrollFrames, c.expected.scrollFrames);
        EXPECT_EQ(got.distanceSteps, c.expected.distanceSteps);
    }
}

TEST_F(ScreensRoll, ScrollOffsets) {
    // 99 steps: 2,480 pixels, the screen and the whole strip.
    const RollTimings full{0, 124, 99};
    EXPECT_FLOAT_EQ(RollOffset(full, 0), 0.0f);
    EXPECT_FLOAT_EQ(RollOffset(full, 1), 20.0f);
    EXPECT_FLOAT_EQ(RollOffset(full, 123), 2460.0f);
    EXPECT_FLOAT_EQ(RollOffset(RollTimings{0, 3, 0}, 2), 500.0f / 3.0f * 2.0f);
    EXPECT_FLOAT_EQ(RollOffset(RollTimings{0, 0, 99}, 5), 0.0f);  // no scroll, no division
    // A huge step count stays a finite distance.
    EXPECT_FLOAT_EQ(RollOffset(RollTimings{0, 1, 2000000000}, 1), 40000000500.0f);
}

TEST_F(ScreensRoll, PhaseLengthsWithoutMusic) {
    const struct {
        const char* timings;
        uint32_t frames;
    } cases[] = {
        {"3 4 0", kFade + 3 + 4 + kFade},
        {"0 0 0", kFade + kFade},
        {"-5 -1 10", kFade + kFade},  // nothing negative runs
        {"0 7 99", kFade + 7 + kFade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timings);
        WriteText(kRollTimingPath, c.timings);
        start = frameCounter;
        RunStaffRoll();  // no roll music: the black wait takes no frame
        EXPECT_EQ(FramesRun(), c.frames);
    }
}

TEST_F(ScreensRoll, PicturesOfEachPhase) {
    WriteText(kRollTimingPath, "2 124 99");
    const uint32_t scroll = kFade + 2, fadeOut = scroll + 124;
    CaptureFrames(
        {0, 33, 65, kFade, scroll, scroll + 10, scroll + 60, scroll + 123, fadeOut, fadeOut + 33, fadeOut + 64});
    RunStaffRoll();
    ASSERT_EQ(FramesRun(), fadeOut + kFade);

    EXPECT_EQ(At(Captured(0), 300, 300), kBlack);
    EXPECT_EQ(At(Captured(33), 300, 300), (Rgb{127, 127, 127}));
    EXPECT_EQ(At(Captured(65), 300, 300), (Rgb{251, 251, 251}));
    EXPECT_EQ(At(Captured(kFade), 300, 300), kWhite);  // the hold: background alone

    // Scroll frame j: the strip's top at 480 - 20 j, 256 wide at x = 192.
    const PixelSheet first = Captured(scroll);
    EXPECT_EQ(At(first, 300, 479), kWhite);  // just below the screen
    const PixelSheet tenth = Captured(scroll + 10);
    EXPECT_EQ(At(tenth, 200, 279), kWhite);
    EXPECT_EQ(At(tenth, 200, 280), kRed);
    EXPECT_EQ(At(tenth, 192, 400), kRed);
    EXPECT_EQ(At(tenth, 447, 400), kRed);
    EXPECT_EQ(At(tenth, 191, 400), kWhite);
    EXPECT_EQ(At(tenth, 448, 400), kWhite);
    // Frame 60: 1,200 pixels up, the upper column ends and the lower one starts at 280.
    const PixelSheet sixtieth = Captured(scroll + 60);
    EXPECT_EQ(At(sixtieth, 300, 279), kRed);
    EXPECT_EQ(At(sixtieth, 300, 280), kGreen);
    // The last scroll frame: only the strip's last 20 pixels show.
    const PixelSheet last = Captured(scroll + 123);
    EXPECT_EQ(At(last, 300, 19), kGreen);
    EXPECT_EQ(At(last, 300, 20), kWhite);
    // Fade-out: the background alone, 255 - 255 i / 66.
    EXPECT_EQ(At(Captured(fadeOut), 300, 10), kWhite);
    EXPECT_EQ(At(Captured(fadeOut + 33), 300, 10), (Rgb{128, 128, 128}));
    EXPECT_EQ(At(Captured(fadeOut + 64), 300, 300), (Rgb{8, 8, 8}));
}

TEST_F(ScreensRoll, WaitsInBlackForItsMusicAndFadesTheGameMusic) {
    WriteTone("data/res/game/stage.ogg", 10000);
    PlayMusic("data/res/game/stage.ogg");
    // The roll music starts after the 66-frame fade-in and plays 6 seconds:
    // 194 frames of 31 ms, of which hold and fade-out take 10 + 66.
    WriteTone("data/res/roll/roll.ogg", 6000);
    WriteText(kRollTimingPath, "10 0 0");
    const size_t soundsBefore = LoadedSounds();
    CaptureFrames({kFade + 10 + kFade + 5});
    RunStaffRoll();
    EXPECT_NEAR(static_cast<double>(FramesRun()), kFade + 194.0, 2.0);
    EXPECT_EQ(At(Captured(kFade + 10 + kFade + 5), 300, 300), kBlack);
    EXPECT_EQ(LoadedSounds(), soundsBefore - 1);  // the stage music faded out and ended; the roll music is released
    EXPECT_EQ(music.state, MusicState::None);
}

TEST_F(ScreensRoll, ReturnToTitleEndsTheRollAndItsMusic) {
    WriteTone("data/res/roll/roll.ogg", 20000);
    WriteText(kRollTimingPath, "0 500 99");
    const size_t soundsBefore = LoadedSounds();
    Script({{100, "ESC"}, {101, "-"}, {103, "DOWN"}, {104, "-"}, {105, "Z"}, {106, "-"}});
    RunStaffRoll();
    EXPECT_EQ(FramesRun(), 107u);
    EXPECT_EQ(LoadedSounds(), soundsBefore);
    returnToTitle = 0;
}
