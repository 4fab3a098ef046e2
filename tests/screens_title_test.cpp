// screens_title_test.cpp -- the title screen's timeline (fade-in, attract,
// panel, menu and its time limit, fade-out), its six-item cursor, its pictures
// and its music across returns.
#include "screens/title_screen.h"

#include "screens_fixture.h"

namespace {

struct ScreensTitle : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        // A white title picture, so a drawing at level L shows (L, L, L).
        WritePicture("data/res/title/title.jpg", 640, 480, kWhite, {});
        // The prompt: its two marks on the sheet, its words a hint as wide as the old prompt.
        WritePicture("data/res/title/menu.png", 512, 512, kMagenta,
                     {{0, 0, 48, 40, kYellow}, {0, 80, 220, 222, kGreen}, {0, 480, 22, 25, kBlue}});
        WriteSolidHints("data/res/title/titlehints", {{"title.prompt", 480, 40, kRed}});
        WriteTone("data/res/title/title.ogg", 3000);
    }
};

// The dark panel over the white title picture.
constexpr Rgb kDark{105, 105, 105};

// Frames from the title's start: 15 of fade-in, then the attract phase. A
// Shot seen in attract frame n opens the panel (10 frames) and the menu.
constexpr uint32_t kFadeIn = 15;
constexpr uint32_t kPress = kFadeIn + 100;  // Shot in the attract phase's frame 100
constexpr uint32_t kMenu = kPress + 1 + 10;  // the menu's first frame

}  // namespace

TEST_F(ScreensTitle, TimelineAndChoices) {
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> script;
        int32_t choice;
        uint32_t frames;
    } cases[] = {
        {"left alone, the demonstration is asked for after 15 + 660 frames", {}, kTitleDemonstration, 15 + 660},
        {"Shot in the fade-in is not seen", {{3, "Z"}, {4, "-"}}, kTitleDemonstration, 675},
        {"an untouched menu closes after 330 frames and the attract count starts over",
         {{kPress, "Z"}, {kPress + 1, "-"}},
         kTitleDemonstration,
         kPress + 1 + 10 + 330 + 10 + 660},
        {"moving the cursor does not restart the menu's count",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 5, "DOWN"}, {kMenu + 6, "-"}, {kMenu + 100, "UP"},
          {kMenu + 101, "-"}, {kMenu + 329, "DOWN"}, {kMenu + 330, "-"}},
         kTitleDemonstration,
         kPress + 1 + 10 + 330 + 10 + 660},
        {"a Shot held from the attract phase chooses nothing", {{kPress, "Z"}}, kTitleDemonstration,
         kPress + 1 + 10 + 330 + 10 + 660},
        {"a press during the panel's opening is not remembered",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kPress + 4, "Z"}, {kPress + 5, "-"}},
         kTitleDemonstration,
         kPress + 1 + 10 + 330 + 10 + 660},
        {"Second closes the menu and goes back to the attract phase",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 5, "X"}, {kMenu + 6, "-"}},
         kTitleDemonstration,
         kMenu + 6 + 10 + 660},
        {"Shot chooses the first item, then the panel closes and the title fades out",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 5, "Z"}, {kMenu + 6, "-"}},
         kTitlePlay,
         kMenu + 6 + 10 + 15},
        {"Shot wins over Second in the same frame",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 5, "Z X"}, {kMenu + 6, "-"}},
         kTitlePlay,
         kMenu + 6 + 10 + 15},
        {"Up on the first item wraps to the sixth",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "UP"}, {kMenu + 2, "-"}, {kMenu + 3, "Z"}, {kMenu + 4, "-"}},
         kTitleExit,
         kMenu + 4 + 10 + 15},
        {"Down on the sixth wraps to the first",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "UP"}, {kMenu + 2, "-"}, {kMenu + 3, "DOWN"},
          {kMenu + 4, "-"}, {kMenu + 5, "Z"}, {kMenu + 6, "-"}},
         kTitlePlay,
         kMenu + 6 + 10 + 15},
        {"Up twice chooses OPTIONS, the item before EXIT",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "UP"}, {kMenu + 2, "-"}, {kMenu + 3, "UP"},
          {kMenu + 4, "-"}, {kMenu + 5, "Z"}, {kMenu + 6, "-"}},
         kTitleOptions,
         kMenu + 6 + 10 + 15},
        {"Down twice chooses the third item",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "DOWN"}, {kMenu + 2, "-"}, {kMenu + 3, "DOWN"},
          {kMenu + 4, "-"}, {kMenu + 5, "Z"}, {kMenu + 6, "-"}},
         kTitleConfiguration,
         kMenu + 6 + 10 + 15},
        {"a menu item chosen after a menu that closed by itself",
         {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 330 + 10 + 7, "Z"}, {kMenu + 330 + 10 + 8, "-"},
          {kMenu + 330 + 10 + 8 + 10 + 2, "DOWN"}, {kMenu + 330 + 10 + 8 + 10 + 3, "Z"},
          {kMenu + 330 + 10 + 8 + 10 + 4, "-"}},
         kTitleReplays,
         kMenu + 330 + 10 + 8 + 10 + 4 + 10 + 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& s : pressState) s = 0;
        start = frameCounter;
        Script(c.script);
        EXPECT_EQ(RunTitleScreen(), c.choice);
        EXPECT_EQ(FramesRun(), c.frames);
    }
}

TEST_F(ScreensTitle, SoundsOfTheMenu) {
    // Open the menu, move up and down, cancel; open it again and choose.
    Script({{kPress, "Z"},
            {kPress + 1, "-"},
            {kMenu + 2, "UP"},
            {kMenu + 3, "DOWN"},
            {kMenu + 4, "-"},
            {kMenu + 6, "X"},
            {kMenu + 7, "-"},
            {kMenu + 7 + 10 + 3, "Z"},
            {kMenu + 7 + 10 + 4, "-"},
            {kMenu + 7 + 10 + 4 + 10 + 1, "Z"},
            {kMenu + 7 + 10 + 4 + 10 + 2, "-"}});
    const uint64_t before = LatestPlay();
    EXPECT_EQ(RunTitleScreen(), kTitlePlay);
    EXPECT_EQ(PlaysSince(systemSounds.select, before), 2);  // Up, then Down
    EXPECT_EQ(PlaysSince(systemSounds.cancel, before), 1);
    EXPECT_EQ(PlaysSince(systemSounds.ok, before), 3);  // two openings and the choice
}

TEST_F(ScreensTitle, PicturesAtTheKeyFrames) {
    const uint32_t up = kMenu + 2, choose = kMenu + 4;
    const uint32_t closing = choose + 1, fadeOut = closing + 10;
    Script({{kPress, "Z"}, {kPress + 1, "-"}, {up, "UP"}, {up + 1, "-"}, {choose, "Z"}, {choose + 1, "-"}});
    std::vector<uint32_t> frames = {0, 1, 14, kPress + 1, kPress + 2, kPress + 6, kPress + 10, kMenu, up,
                                    closing, closing + 5, closing + 6, closing + 9, fadeOut, fadeOut + 13};
    for (uint32_t k = kFadeIn; k < kFadeIn + 30; ++k) frames.push_back(k);
    CaptureFrames(frames);
    ASSERT_EQ(RunTitleScreen(), kTitleExit);
    ASSERT_EQ(FramesRun(), fadeOut + 15);

    // Fade-in: the picture at level 17 i.
    EXPECT_EQ(At(Captured(0), 300, 100), kBlack);
    EXPECT_EQ(At(Captured(1), 300, 100), (Rgb{17, 17, 17}));
    EXPECT_EQ(At(Captured(14), 300, 100), (Rgb{238, 238, 238}));
    // Attract: the prompt at (80, 400) blinks with the program's frame counter, 10 on, 10 off.
    // Its words reach the old prompt's edges, so its marks make way: 36 pixels
    // left of its ink, and 12 right of it.
    int shown = 0, hidden = 0;
    for (uint32_t k = kFadeIn; k < kFadeIn + 30; ++k) {
        const PixelSheet picture = Captured(k);
        const bool on = (start + k + 1) / 10 % 2 == 0;  // the counter as the frame was drawn
        EXPECT_EQ(At(picture, 80, 400), on ? kRed : kWhite) << "attract frame " << k;
        EXPECT_EQ(At(picture, 559, 439), on ? kRed : kWhite);
        EXPECT_EQ(At(picture, 44, 400), on ? kYellow : kWhite);
        EXPECT_EQ(At(picture, 67, 439), on ? kYellow : kWhite);
        EXPECT_EQ(At(picture, 572, 400), on ? kYellow : kWhite);
        EXPECT_EQ(At(picture, 595, 439), on ? kYellow : kWhite);
        EXPECT_EQ(At(picture, 43, 400), kWhite);
        EXPECT_EQ(At(picture, 68, 400), kWhite);
        EXPECT_EQ(At(picture, 79, 400), kWhite);
        EXPECT_EQ(At(picture, 560, 400), kWhite);
        EXPECT_EQ(At(picture, 300, 100), kWhite);
        (on ? shown : hidden) += 1;
    }
    EXPECT_GE(shown, 10);
    EXPECT_GE(hidden, 10);

    // Panel opening: a bar of width 0, then 2 x 29 j wide, then the box growing by 23 j.
    const PixelSheet bar0 = Captured(kPress + 1), bar1 = Captured(kPress + 2);
    EXPECT_EQ(At(bar0, 320, 240), kWhite);
    EXPECT_EQ(At(bar1, 291, 238), kDark);
    EXPECT_EQ(At(bar1, 348, 241), kDark);
    EXPECT_EQ(At(bar1, 290, 240), kWhite);
    EXPECT_EQ(At(bar1, 349, 240), kWhite);
    EXPECT_EQ(At(bar1, 320, 242), kWhite);
    const PixelSheet box0 = Captured(kPress + 6), box4 = Captured(kPress + 10);
    EXPECT_EQ(At(box0, 175, 238), kDark);
    EXPECT_EQ(At(box0, 464, 241), kDark);
    EXPECT_EQ(At(box0, 174, 240), kWhite);
    EXPECT_EQ(At(box0, 320, 237), kWhite);
    EXPECT_EQ(At(box4, 175, 146), kDark);
    EXPECT_EQ(At(box4, 464, 333), kDark);
    EXPECT_EQ(At(box4, 175, 145), kWhite);
    EXPECT_EQ(At(box4, 320, 334), kWhite);

    // The menu: the panel, the item list at (245, 129), the cursor at (215, 135 + 37 index).
    const PixelSheet menu = Captured(kMenu);
    EXPECT_EQ(At(menu, 175, 124), kDark);
    EXPECT_EQ(At(menu, 464, 355), kDark);
    EXPECT_EQ(At(menu, 174, 124), kWhite);
    EXPECT_EQ(At(menu, 245, 129), kGreen);
    EXPECT_EQ(At(menu, 464, 350), kGreen);
    EXPECT_EQ(At(menu, 215, 135), kBlue);
    EXPECT_EQ(At(menu, 236, 159), kBlue);
    EXPECT_EQ(At(menu, 215, 135 + 37 * 5), kDark);
    EXPECT_EQ(At(menu, 80, 400), kWhite);  // no prompt while the menu is open
    const PixelSheet moved = Captured(up);  // the cursor as it stands after this frame's step
    EXPECT_EQ(At(moved, 215, 135), kDark);
    EXPECT_EQ(At(moved, 215, 135 + 37 * 5), kBlue);

    // Closing: the box shrinks back, then the bar; no items or cursor.
    const PixelSheet close0 = Captured(closing);
    EXPECT_EQ(At(close0, 175, 146), kDark);
    EXPECT_EQ(At(close0, 175, 145), kWhite);
    EXPECT_EQ(At(close0, 245, 200), kDark);
    EXPECT_EQ(At(Captured(closing + 5), 203, 238), kWhite);   // bar k = 4: 320 -/+ 116
    EXPECT_EQ(At(Captured(closing + 5), 204, 238), kDark);
    EXPECT_EQ(At(Captured(closing + 6), 204, 238), kWhite);   // bar k = 3
    EXPECT_EQ(At(Captured(closing + 6), 233, 238), kDark);
    EXPECT_EQ(At(Captured(closing + 9), 320, 240), kWhite);   // bar k = 0: nothing
    // Fade-out: 17 i for i = 14 down to 0 (the last, black, frame is
    // presented by whatever screen comes next).
    EXPECT_EQ(At(Captured(fadeOut), 300, 100), (Rgb{238, 238, 238}));
    EXPECT_EQ(At(Captured(fadeOut + 13), 300, 100), (Rgb{17, 17, 17}));
}

TEST_F(ScreensTitle, MusicIsKeptAcrossReturnsAndFadesForAnItem) {
    EXPECT_EQ(RunTitleScreen(), kTitleDemonstration);
    ASSERT_EQ(music.state, MusicState::Playing);
    EXPECT_STREQ(music.name, "data/res/title/title.ogg");
    SoundHandle piece = music.piece;
    ASSERT_NE(piece, nullptr);
    const uint64_t firstStart = piece->plays[0].startSerial;

    start = frameCounter;
    Script({{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "X"}, {kMenu + 2, "-"}});
    EXPECT_EQ(RunTitleScreen(), kTitleDemonstration);
    EXPECT_EQ(music.piece, piece);  // the same piece, never restarted
    EXPECT_EQ(piece->plays[0].startSerial, firstStart);
    EXPECT_EQ(music.state, MusicState::Playing);

    // OPTIONS keeps it playing, so its volume can be heard changing.
    start = frameCounter;
    Script({{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "UP"}, {kMenu + 2, "-"}, {kMenu + 3, "UP"},
            {kMenu + 4, "-"}, {kMenu + 5, "Z"}, {kMenu + 6, "-"}});
    EXPECT_EQ(RunTitleScreen(), kTitleOptions);
    EXPECT_EQ(music.piece, piece);
    EXPECT_EQ(music.state, MusicState::Playing);

    start = frameCounter;
    Script({{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 1, "Z"}, {kMenu + 2, "-"}});
    EXPECT_EQ(RunTitleScreen(), kTitlePlay);
    EXPECT_EQ(music.state, MusicState::Fading);
    EXPECT_EQ(music.fadeCount, 15);  // the fade began as the title's own fade-out did
}

TEST_F(ScreensTitle, ReturnToTitleFromThePauseMenuEndsTheTitleAtOnce) {
    // In each phase: Escape, Down to "return to title", Shot. The title draws
    // one more frame after the menu closes and returns 6 at the next.
    const struct {
        const char* name;
        uint32_t escape;  // screen frame in which Escape is held
        std::vector<std::pair<uint32_t, std::string>> before;
    } cases[] = {
        {"fade-in", 3, {}},
        {"attract", 40, {}},
        {"panel opening", kPress + 3, {{kPress, "Z"}, {kPress + 1, "-"}}},
        {"menu", kMenu + 20, {{kPress, "Z"}, {kPress + 1, "-"}}},
        {"panel closing", kMenu + 5, {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 2, "X"}, {kMenu + 3, "-"}}},
        {"fade-out", kMenu + 3 + 10 + 4, {{kPress, "Z"}, {kPress + 1, "-"}, {kMenu + 2, "Z"}, {kMenu + 3, "-"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start = frameCounter;
        returnToTitle = 0;
        std::vector<std::pair<uint32_t, std::string>> script = c.before;
        // Escape is seen by the pump after the frame it was sampled in; the
        // menu then takes Down and Shot in its own frames.
        script.push_back({c.escape, "ESC"});
        script.push_back({c.escape + 1, "-"});
        script.push_back({c.escape + 4, "DOWN"});
        script.push_back({c.escape + 5, "-"});
        script.push_back({c.escape + 6, "Z"});
        script.push_back({c.escape + 7, "-"});
        Script(script);
        EXPECT_EQ(RunTitleScreen(), kTitleInterrupted);
        EXPECT_EQ(returnToTitle, 1);
        // The menu's frames count as frames too: it closes in the pump of
        // frame escape + 6, the pump that opened it then completes its own
        // frame, and the title draws once more before it leaves.
        EXPECT_EQ(FramesRun(), c.escape + 8);
        EXPECT_EQ(pauseActive, 0);
    }
    returnToTitle = 0;
}
