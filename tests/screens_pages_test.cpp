// screens_pages_test.cpp -- the two explanatory pages: their fades, the
// presses that leave each page, and the return to the title.
#include "screens/explanatory_pages.h"
#include "screens_fixture.h"

namespace {

struct ScreensPages : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/title/howto.jpg", 640, 480, kYellow, {});
        WritePicture("data/res/title/purpose.jpg", 640, 480, kCyan, {});
    }
};

}  // namespace

TEST_F(ScreensPages, EachPageWaitsForANewPress) {
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> script;
        uint32_t frames;  // 0: still waiting after 200 frames
    } cases[] = {
        {"Shot, then Second", {{20, "Z"}, {21, "-"}, {40, "X"}, {41, "-"}}, 41 + 10},
        {"a Shot held from the title menu does not skip the first page",
         {{0, "Z"}, {20, "-"}, {25, "Z"}, {26, "-"}, {40, "Z"}, {41, "-"}},
         41 + 10},
        {"presses during the fades and the cross-fade are not remembered",
         {{3, "Z"}, {4, "-"}, {20, "Z"}, {21, "-"}, {25, "X"}, {26, "-"}},
         0},
        {"the first press in the cross-fade's last frame is not seen, the next one is",
         {{20, "Z"}, {21, "-"}, {30, "Z"}, {31, "-"}, {31 + 5, "X"}, {31 + 6, "-"}},
         36 + 1 + 10},
        {"both buttons together leave once", {{12, "Z X"}, {13, "-"}, {30, "Z X"}, {31, "-"}}, 31 + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& s : pressState) s = 0;
        start = frameCounter;
        std::vector<std::pair<uint32_t, std::string>> script = c.script;
        // A test that expects the screen to wait ends it through the pause menu.
        if (c.frames == 0)
            script.insert(script.end(), {{200, "ESC"}, {201, "-"}, {203, "DOWN"}, {204, "-"}, {205, "Z"}, {206, "-"}});
        Script(script);
        const uint64_t before = LatestPlay();
        RunExplanatoryPages();
        if (c.frames == 0) {
            EXPECT_EQ(FramesRun(), 207u);
            EXPECT_EQ(PlaysSince(systemSounds.ok, before), 1 + 2);  // the first page, the menu's two
        } else {
            EXPECT_EQ(FramesRun(), c.frames);
            EXPECT_EQ(PlaysSince(systemSounds.ok, before), 2);  // Second plays the ok sound too
            EXPECT_EQ(PlaysSince(systemSounds.cancel, before), 0);
        }
        returnToTitle = 0;
    }
}

TEST_F(ScreensPages, FadesAndCrossFade) {
    // The first page is left in frame 20: the cross-fade runs in frames 21-30;
    // the second page in frame 40: the fade-out runs in frames 41-50.
    Script({{20, "Z"}, {21, "-"}, {40, "X"}, {41, "-"}});
    CaptureFrames({0, 1, 9, 10, 21, 22, 26, 30, 31, 41, 42, 49});
    RunExplanatoryPages();
    ASSERT_EQ(FramesRun(), 51u);
    // Fade-in at level 25.5 i: 0, 25, ... 229.
    EXPECT_EQ(At(Captured(0), 10, 10), kBlack);
    EXPECT_EQ(At(Captured(1), 10, 10), (Rgb{25, 25, 0}));
    EXPECT_EQ(At(Captured(9), 10, 10), (Rgb{229, 229, 0}));
    EXPECT_EQ(At(Captured(10), 10, 10), kYellow);
    // Cross-fade j, c = 25.5 j: the how-to page at opacity 255 - c over the
    // previous frame's picture, then the purpose page over it at opacity c.
    auto blend = [](int src, int dst, int a) { return (src * a + dst * (255 - a) + 127) / 255; };
    Rgb picture = kYellow;
    for (uint32_t j = 0; j < 10; ++j) {
        const int c = static_cast<int>(25.5 * j);
        picture = Rgb{blend(kYellow.r, picture.r, 255 - c), blend(kYellow.g, picture.g, 255 - c),
                      blend(kYellow.b, picture.b, 255 - c)};
        picture = Rgb{blend(kCyan.r, picture.r, c), blend(kCyan.g, picture.g, c), blend(kCyan.b, picture.b, c)};
        if (j == 0 || j == 1 || j == 5 || j == 9) {
            EXPECT_EQ(At(Captured(21 + j), 10, 10), picture) << "cross-fade " << j;
        }
    }
    EXPECT_EQ(At(Captured(31), 10, 10), kCyan);  // the second page at full level
    // Fade-out at level 25.5 k, k = 9 down to 0.
    EXPECT_EQ(At(Captured(41), 10, 10), (Rgb{0, 229, 229}));
    EXPECT_EQ(At(Captured(42), 10, 10), (Rgb{0, 204, 204}));
    EXPECT_EQ(At(Captured(49), 10, 10), (Rgb{0, 25, 25}));
}
