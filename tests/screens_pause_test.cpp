// screens_pause_test.cpp -- the pause menu opened by the frame pump over a
// screen: its choices and sounds, its pictures, a held Escape, what stands
// still while it is open, and the unwinding of nested screens after a return
// to the title.
#include "screens/pause_menu.h"

#include "records/high_scores.h"
#include "records/protected_file.h"
#include "screens/staff_roll.h"
#include "screens_fixture.h"

namespace {

// A screen that only counts its frames: the frame counter after each of its
// pump calls, and whether the pump told it to leave.
struct CountingScreen {
    std::vector<uint32_t> frames;
    bool left = false;
};

void RunCountingScreen(CountingScreen& screen, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (FramePump()) {
            screen.left = true;
            return;
        }
        screen.frames.push_back(frameCounter);
    }
}

struct ScreensPause : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/pause/pause.png", 512, 512, kMagenta,
                     {{0, 0, 389, 57, kRed}, {0, 60, 230, 160, kGreen}, {0, 240, 30, 33, kBlue}});
    }
    // Escape in frame 2 opens the menu in the pump of frame 3; `keys` are
    // then held one per menu frame from frame 5 on, each let go in the next.
    void OpenWith(const std::vector<std::string>& keys) {
        std::vector<std::pair<uint32_t, std::string>> script = {{2, "ESC"}, {3, "-"}};
        uint32_t k = 5;
        for (const std::string& key : keys) {
            script.push_back({k, key});
            script.push_back({k + 1, "-"});
            k += 2;
        }
        Script(script);
    }
};

}  // namespace

TEST_F(ScreensPause, ChoicesAndTheirSounds) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        bool toTitle;
        int select, ok, cancel;
    } cases[] = {
        {"Shot on the first item goes on", {"Z"}, false, 0, 2, 0},
        {"Down, Shot returns to the title", {"DOWN", "Z"}, true, 1, 2, 0},
        {"Down three times wraps back to go on", {"DOWN", "DOWN", "DOWN", "Z"}, false, 3, 2, 0},
        {"Up from go on wraps to quit, Up again to return to the title", {"UP", "UP", "Z"}, true, 2, 2, 0},
        {"Second goes on whatever is highlighted", {"DOWN", "X"}, false, 1, 1, 1},
        {"Second with quit highlighted goes on too", {"UP", "X"}, false, 1, 1, 1},
        {"Shot wins over Second", {"DOWN", "Z X"}, true, 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start = frameCounter;
        returnToTitle = 0;
        OpenWith(c.keys);
        const uint64_t before = LatestPlay();
        CountingScreen screen;
        RunCountingScreen(screen, 40);
        EXPECT_EQ(pauseActive, 0);
        EXPECT_EQ(returnToTitle, c.toTitle ? 1 : 0);
        EXPECT_EQ(PlaysSince(systemSounds.select, before), c.select);
        EXPECT_EQ(PlaysSince(systemSounds.ok, before), c.ok);
        EXPECT_EQ(PlaysSince(systemSounds.cancel, before), c.cancel);
        // The menu closes in the pump of frame 5 + 2 (keys - 1). The screen
        // underneath stood still meanwhile; after a return to the title it
        // finishes the frame that opened the menu and leaves at the next.
        const uint32_t closed = 5 + 2 * static_cast<uint32_t>(c.keys.size() - 1);
        ASSERT_GE(screen.frames.size(), 4u);
        EXPECT_EQ(screen.frames[2], start + 3);
        EXPECT_EQ(screen.frames[3], start + closed + 2);
        EXPECT_EQ(screen.left, c.toTitle);
        EXPECT_EQ(screen.frames.size(), c.toTitle ? 4u : 40u);
    }
    returnToTitle = 0;
}

TEST_F(ScreensPause, QuitEndsTheProgramAtOnce) {
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"UP", "Z"}, {"DOWN", "DOWN", "Z"}}) {
        start = frameCounter;
        OpenWith(keys);
        EXPECT_EXIT(
            {
                CountingScreen screen;
                RunCountingScreen(screen, 40);
                std::fprintf(stderr, "the screen went on after quit\n");
                std::_Exit(3);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(ScreensPause, HeldEscapeReopensTheMenuAfterGoOn) {
    // Escape stays down through two Shots on "go on"; only its release ends the pausing.
    Script({{2, "ESC"}, {6, "ESC Z"}, {7, "ESC"}, {12, "ESC Z"}, {13, "-"}});
    const uint64_t before = LatestPlay();
    CountingScreen screen;
    RunCountingScreen(screen, 6);
    // The menu runs in the pumps of frames 3-6 and, reopened at once, 8-12;
    // between them the screen underneath runs exactly one frame.
    const std::vector<uint32_t> expected = {start + 1, start + 2, start + 3, start + 8, start + 14, start + 15};
    EXPECT_EQ(screen.frames, expected);
    EXPECT_EQ(PlaysSince(systemSounds.ok, before), 3);  // two openings, each closed by Shot: 4 plays on 3 buffers
    EXPECT_FALSE(screen.left);
    EXPECT_EQ(pauseActive, 0);
    EXPECT_EQ(returnToTitle, 0);
}

TEST_F(ScreensPause, TransitionAndRecordingStandStillWhileTheMusicFadeGoesOn) {
    WriteTone("data/res/title/title.ogg", 3000);
    PlayMusic("data/res/title/title.ogg");
    FadeOutMusic();
    StartTransition(TransitionKind::Fade, 100, 255, 255, 255);
    StartRecording("data/sd/rpause.am");
    highScores.current.recordCount = 0;
    // The menu is open for the pumps of frames 3-22; Down and Shot are pressed only there.
    Script({{2, "ESC"}, {3, "-"}, {10, "DOWN"}, {11, "-"}, {14, "UP"}, {15, "-"}, {22, "Z"}, {23, "-"}});
    CountingScreen screen;
    RunCountingScreen(screen, 10);
    EXPECT_EQ(FramesRun(), 10u + 20u);
    // Only the screen's own ten frames moved the fade and the recording on.
    EXPECT_EQ(screenTransition.count, 10);
    EXPECT_EQ(replayLog.frameCounter, 10u);
    EXPECT_EQ(replayLog.lastLoggedMask, 0);
    EXPECT_EQ(highScores.current.recordCount, 0);
    // The music fade counts every frame, the menu's included.
    EXPECT_EQ(music.fadeCount, 30);
    DiscardReplay();
    screenTransition = {};
}

TEST_F(ScreensPause, Pictures) {
    OpenWith({"DOWN", "Z"});
    CaptureFrames({3, 5});
    CountingScreen screen;
    RunCountingScreen(screen, 20);
    const PixelSheet first = Captured(3), moved = Captured(5);
    EXPECT_EQ(At(first, 5, 5), kGrey);  // the system background behind the menu
    // The heading at (125.5, 90) lands on whole pixel 125.
    EXPECT_EQ(At(first, 125, 90), kRed);
    EXPECT_EQ(At(first, 124, 90), kGrey);
    EXPECT_EQ(At(first, 513, 146), kRed);
    EXPECT_EQ(At(first, 514, 146), kGrey);
    EXPECT_EQ(At(first, 278, 245), kGreen);
    EXPECT_EQ(At(first, 507, 404), kGreen);
    EXPECT_EQ(At(first, 232, 249), kBlue);
    EXPECT_EQ(At(first, 261, 281), kBlue);
    EXPECT_EQ(At(first, 231, 249), kGrey);
    EXPECT_EQ(At(moved, 232, 249), kGrey);
    EXPECT_EQ(At(moved, 232, 249 + 58), kBlue);
    returnToTitle = 0;
}

TEST_F(ScreensPause, ReturnToTitleUnwindsNestedScreensInOneFrame) {
    WriteText("data/res/roll/roll.txt", "5000 0 0");
    WritePicture("data/res/game/backs.png", 640, 480, kWhite, {});
    WriteTone("data/res/roll/roll.ogg", 20000);
    // A game-like screen runs the staff roll inside one of its frames; the
    // player returns to the title from the roll's hold.
    const uint32_t escape = 100;
    Script({{escape, "ESC"}, {escape + 1, "-"}, {escape + 4, "DOWN"}, {escape + 5, "-"}, {escape + 6, "Z"},
            {escape + 7, "-"}});
    const size_t soundsBefore = LoadedSounds();
    ASSERT_FALSE(FramePump());  // the outer screen's frame 0, in which the roll runs
    RunStaffRoll();
    // The menu closed in the pump of frame escape + 6, the roll finished that
    // frame and left at the top of the next.
    EXPECT_EQ(FramesRun(), escape + 8);
    EXPECT_EQ(LoadedSounds(), soundsBefore);
    // Every screen around it leaves at its next pump without another frame.
    EXPECT_TRUE(FramePump());
    EXPECT_TRUE(FramePump());
    EXPECT_EQ(FramesRun(), escape + 8);
    returnToTitle = 0;
}

TEST_F(ScreensPause, DuringPlaybackTheMenuTakesTheRealKeysAndHidesTheIndicator) {
    // A replay whose buttons never change (one record, far ahead, of no
    // buttons), and its indicator picture.
    const uint8_t payload[12] = {1, 2, 3, 4, 0xe8, 0x03, 0, 0, 0, 0, 0, 0};
    std::string error;
    ASSERT_TRUE(WriteProtectedFile("data/sd/rplay.am", payload, 12, error)) << error;
    WritePicture("data/res/replay/replay.png", 512, 256, kMagenta, {{0, 0, 505, 173, kYellow}});
    LoadReplay("data/sd/rplay.am", 1, false);
    // The menu is open for the pumps of frames 41-60; the replay gives no
    // buttons, so Down and Up can only come from the keyboard.
    Script({{40, "ESC"}, {41, "-"}, {55, "DOWN"}, {56, "-"}, {57, "UP"}, {58, "-"}, {60, "Z"}, {61, "-"}});
    std::vector<uint32_t> frames;
    for (uint32_t k = 41; k < 111; ++k) frames.push_back(k);
    CaptureFrames(frames);
    CountingScreen screen;
    RunCountingScreen(screen, 100);
    EXPECT_EQ(returnToTitle, 0);
    EXPECT_EQ(replayAbort, 0);  // the Shot that closed the menu does not cut the replay short
    EXPECT_EQ(replayLog.frameCounter, 100u);  // the screen's frames, none of the menu's
    // The indicator is never drawn over the menu ...
    for (uint32_t k = 41; k < 60; ++k) EXPECT_EQ(At(Captured(k), 100, 200), kGrey) << "menu frame " << k;
    EXPECT_EQ(At(Captured(55), 232, 249 + 58), kBlue);
    EXPECT_EQ(At(Captured(57), 232, 249), kBlue);
    // ... and shows again over the screen once the menu has gone.
    int shown = 0;
    for (uint32_t k = 61; k < 111; ++k) shown += At(Captured(k), 100, 200) == kGrey ? 0 : 1;
    EXPECT_GT(shown, 0);
    EndPlayback();
}
