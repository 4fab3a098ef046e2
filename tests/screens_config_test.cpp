// screens_config_test.cpp -- the settings file at start-up and the
// configuration screen's four steps: waiting for release, the Shot and
// Second answers, X to cancel, and the file written only on finishing.
#include <sys/stat.h>

#include "records/joypad_settings.h"
#include "records/protected_file.h"
#include "screens/config_screen.h"
#include "screens_fixture.h"

namespace {

// Adds the configuration screen's pictures to the shared fixture, with helpers that write and read
// the settings file directly. The tests can then check the file on disk and the joypadBits table
// separately.
struct ScreensConfig : ScreensFixture {
    void SetUp() override {
        // The base set-up runs first because it sets joypadBits[i] = i. The checks that the
        // directions keep 0 and 3 rest on that.
        ScreensFixture::SetUp();
        WritePicture("data/res/config/back.jpg", 640, 480, kGrey, {});
        // Each patch has its own colour so that one pixel tells what is on show: red the heading,
        // green the Shot request, blue the Second request. The magenta around them is transparent.
        WritePicture("data/res/config/config.png", 512, 512, kMagenta,
                     {{0, 0, 232, 45, kRed}, {0, 50, 491, 23, kGreen}, {0, 75, 491, 23, kBlue}});
        WriteSolidHints("data/res/config/confighints", {{"config.2", 491, 23, kYellow}, {"config.3", 491, 23, kCyan}});
    }
    static bool SettingsFileExists() {
        struct stat info;
        return stat(JoypadSettingsPath().c_str(), &info) == 0;
    }
    // The payload is two little-endian 32-bit numbers, shot in bytes 0 to 3 and second in bytes 4
    // to 7. Going through uint32_t keeps the shifts plain for negative values: -3 is stored as FD
    // FF FF FF.
    static void WriteSettingsFile(int32_t shot, int32_t second) {
        uint8_t payload[8];
        for (int i = 0; i < 4; ++i) {
            payload[i] = static_cast<uint8_t>(static_cast<uint32_t>(shot) >> (8 * i));
            payload[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(second) >> (8 * i));
        }
        std::string error;
        ASSERT_TRUE(WriteProtectedFile(JoypadSettingsPath().c_str(), payload, 8, error)) << error;
    }
    static std::pair<int32_t, int32_t> ReadSettingsFile() {
        uint8_t payload[8] = {};
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(TryReadProtectedFile(JoypadSettingsPath().c_str(), payload, 8, error)) << error;
        auto get = [&](int at) {
            // The top byte is shifted as unsigned, since a byte of 128 or more would reach the
            // sign bit of an int. FD FF FF FF thus comes back as -3.
            return static_cast<int32_t>(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16 |
                                        static_cast<uint32_t>(payload[at + 3]) << 24);
        };
        return {get(0), get(4)};
    }
};

}  // namespace

TEST_F(ScreensConfig, SettingsAtStartUpAreUsedAsTheyAre) {
    joypadBits[kButtonShot] = 11;
    joypadBits[kButtonSecond] = 12;
    LoadSettings();  // no file: the table keeps what it has
    EXPECT_EQ(joypadBits[kButtonShot], 11);
    EXPECT_EQ(joypadBits[kButtonSecond], 12);

    // Values outside the usual button numbers, such as -3 and 40, must arrive in the table
    // unchanged: neither clamped nor replaced by a default.
    const std::pair<int32_t, int32_t> stored[] = {{9, 14}, {4, 40}, {-3, 7}, {0, 31}};
    for (const auto& [shot, second] : stored) {
        WriteSettingsFile(shot, second);
        LoadSettings();
        EXPECT_EQ(joypadBits[kButtonShot], shot);
        EXPECT_EQ(joypadBits[kButtonSecond], second);
        EXPECT_EQ(joypadBits[kButtonDown], 0);  // the directions are never touched
        EXPECT_EQ(joypadBits[kButtonUp], 3);
    }
}

TEST_F(ScreensConfig, DamagedSettingsFileEndsTheProgram) {
    WriteSettingsFile(6, 7);
    std::vector<uint8_t> bytes = ReadBytes(JoypadSettingsPath().c_str());
    // Eight bytes of payload make a file of 84. The fatal check also guards the index into bytes
    // on the next line.
    ASSERT_EQ(bytes.size(), 84u);
    bytes[3] ^= 0x10;
    WriteBytes(JoypadSettingsPath().c_str(), bytes);
    // The statement runs in a child process, so its exit does not end the test run. The pattern is
    // matched against what the child writes to stderr.
    EXPECT_EXIT(LoadSettings(), testing::ExitedWithCode(1), "cfg\\.am");
}

TEST_F(ScreensConfig, FourStepsAndCancel) {
    // Each script entry holds its keys from that frame until the next entry, and "-" lets go of
    // everything. The shot and second values count only where stored is true; ok and cancel are
    // the numbers of sounds expected.
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> script;
        bool stored;
        int32_t shot, second;
        int ok, cancel;
    } cases[] = {
        {"a button then another", {{3, "PAD7"}, {4, "-"}, {8, "PAD8"}, {9, "-"}}, true, 7, 8, 2, 0},
        {"a button held at the opening waits for its release",
         {{0, "PAD6"}, {5, "-"}, {7, "PAD10"}, {8, "-"}, {10, "PAD11"}, {11, "-"}},
         true,
         10,
         11,
         2,
         0},
        {"the Shot button still held does not answer for Second",
         {{3, "PAD7"}, {12, "PAD7 PAD9"}, {13, "-"}, {15, "PAD9"}, {16, "-"}},
         true,
         7,
         9,
         2,
         0},
        {"X held at the opening waits for its release and does not cancel",
         {{0, "X"}, {4, "-"}, {6, "PAD12"}, {7, "-"}, {9, "PAD13"}, {10, "-"}},
         true,
         12,
         13,
         2,
         0},
        {"several buttons at once: the highest wins, an ok sound for each",
         {{3, "PAD9 PAD12"}, {4, "-"}, {8, "PAD4"}, {9, "-"}},
         true,
         12,
         4,
         3,
         0},
        {"the same button for both", {{3, "PAD6"}, {4, "-"}, {8, "PAD6"}, {9, "-"}}, true, 6, 6, 2, 0},
        {"the directions are no answer",
         {{3, "PAD0 PAD1 PAD2 PAD3"}, {6, "PAD15"}, {7, "PAD2"}, {9, "PAD2 PAD5"}, {10, "-"}},
         true,
         15,
         5,
         2,
         0},
        {"X while Shot is asked for cancels", {{3, "X"}, {4, "-"}}, false, 0, 0, 0, 1},
        {"X while Second is asked for drops the Shot answer too",
         {{3, "PAD7"}, {4, "-"}, {8, "X"}, {9, "-"}},
         false,
         0,
         0,
         1,
         1},
        {"X wins over a button pressed with it", {{3, "X PAD7"}, {4, "-"}}, false, 0, 0, 0, 1},
        {"return to the title from the pause menu stores nothing",
         {{3, "PAD7"}, {4, "-"}, {6, "ESC"}, {7, "-"}, {10, "DOWN"}, {11, "-"}, {12, "Z"}, {13, "-"}},
         false,
         0,
         0,
         3,  // the Shot answer, the menu's opening and its choice
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the old file gone, a file found after the run must have been written by this case.
        std::remove(JoypadSettingsPath().c_str());
        // No script answers with 20 or 21, so finding them afterwards proves that a cancelled run
        // left the table alone.
        joypadBits[kButtonShot] = 20;
        joypadBits[kButtonSecond] = 21;
        returnToTitle = 0;
        // Script adds start to its frame numbers, so start has to be moved to the present frame
        // before the script is built.
        start = frameCounter;
        Script(c.script);
        // Taken just before the run, so that sounds of earlier cases, which may still be playing,
        // are not counted.
        const uint64_t before = LatestPlay();
        RunConfigScreen();
        EXPECT_EQ(SettingsFileExists(), c.stored);
        if (c.stored) {
            EXPECT_EQ(ReadSettingsFile(), std::make_pair(c.shot, c.second));
            EXPECT_EQ(joypadBits[kButtonShot], c.shot);
            EXPECT_EQ(joypadBits[kButtonSecond], c.second);
        } else {
            EXPECT_EQ(joypadBits[kButtonShot], 20);
            EXPECT_EQ(joypadBits[kButtonSecond], 21);
        }
        EXPECT_EQ(PlaysSince(systemSounds.ok, before), c.ok);
        EXPECT_EQ(PlaysSince(systemSounds.cancel, before), c.cancel);
    }
    returnToTitle = 0;
}

TEST_F(ScreensConfig, StepsEndWhereTheyShould) {
    // The answer for Shot in frame 3; its release in frame 4 is seen by step C,
    // so the Second request shows from frame 5 and the answer in frame 8 finishes.
    Script({{3, "PAD7"}, {4, "-"}, {8, "PAD8"}, {9, "-"}});
    CaptureFrames({0, 3, 4, 5});
    RunConfigScreen();
    // The screen ends in the frame of the second answer: frames 0 to 8 make 9, and the release
    // scripted for frame 9 is not waited for.
    EXPECT_EQ(FramesRun(), 9u);

    // Frame 3 still shows the Shot request although the answer arrives in it; the lines are gone
    // only in frame 4.
    const PixelSheet waiting = Captured(0), askShot = Captured(3), waitAgain = Captured(4), askSecond = Captured(5);
    for (const PixelSheet* picture : {&waiting, &askShot, &waitAgain, &askSecond}) {
        EXPECT_EQ(At(*picture, 5, 5), kGrey);
        // The heading is 232 x 45 with its corner at (204, 40), so its last pixel is (435, 84),
        // and column 203 is still background.
        EXPECT_EQ(At(*picture, 204, 40), kRed);  // the heading
        EXPECT_EQ(At(*picture, 435, 84), kRed);
        EXPECT_EQ(At(*picture, 203, 40), kGrey);
    }
    // Step A: no lines. Steps B and D: the request at (74.5, 128), the help (hints) at 156 and 214.
    EXPECT_EQ(At(waiting, 100, 130), kGrey);
    EXPECT_EQ(At(waiting, 100, 160), kGrey);
    EXPECT_EQ(At(askShot, 74, 128), kGreen);
    EXPECT_EQ(At(askShot, 73, 128), kGrey);
    // The far corner of the 491 x 23 request: 74 + 491 - 1 = 564 and 128 + 23 - 1 = 150.
    EXPECT_EQ(At(askShot, 564, 150), kGreen);
    EXPECT_EQ(At(askShot, 74, 156), kYellow);
    EXPECT_EQ(At(askShot, 74, 214), kCyan);
    EXPECT_EQ(At(askShot, 74, 236), kCyan);
    EXPECT_EQ(At(askShot, 74, 237), kGrey);
    EXPECT_EQ(At(waitAgain, 100, 130), kGrey);
    EXPECT_EQ(At(askSecond, 74, 128), kBlue);
    EXPECT_EQ(At(askSecond, 74, 156), kYellow);
    EXPECT_EQ(At(askSecond, 74, 214), kCyan);
}
