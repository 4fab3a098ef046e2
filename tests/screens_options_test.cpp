// screens_options_test.cpp -- the options screen: its rows and their values,
// the keys chosen on the keyboard list (swapped, never doubled; Escape and the
// joypad's Second keep the old key, except that Pause takes Escape), the
// leaderboard's address and name typed by keyboard or joypad (a bad address
// refused, the old one kept), a return to the defaults, every change in force
// and saved at once, and key names that always fit their column.
#include <fstream>
#include <sstream>

#include "options/options.h"
#include "screens/options_screen.h"
#include "screens_fixture.h"

namespace {

// The screen fades in for 15 frames and takes keys from its frame 15 on.
constexpr uint32_t kFirstKeys = 15;
constexpr uint32_t kFadeOut = 15;

constexpr Rgb kLarge = kWhite, kSmall = kCyan;
// Value captions the fixture's sheet gives colours of their own.
constexpr Rgb kWholeCaption{0, 128, 128}, kFillCaption{128, 128, 0}, kSharpCaption{255, 128, 0},
    kLargestCaption{128, 0, 255}, kFlashFullCaption{0, 128, 255}, kFlashReducedCaption{128, 255, 128};
// The main list's rows: the middle of the first and the step to the next.
constexpr int kFirstRowY = 138, kRowStep = 28;
int RowY(int row) { return kFirstRowY + kRowStep * row; }

// Keys held together for some frames, then let go for one.
struct Tap {
    Tap(const char* keys, uint32_t held = 1) : keys(keys), held(held) {}
    std::string keys;
    uint32_t held;
};
using Taps = std::vector<Tap>;

struct ScreensOptions : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/options/back.jpg", 640, 480, kBlack, {});
        WritePicture("data/res/options/options.png", 640, 1056, kMagenta,
                     {{320, 60, 220, 30, kBlue},     // FULL SCREEN
                      {320, 92, 220, 30, kYellow},   // WINDOW
                      {320, 124, 220, 30, kWholeCaption},
                      {320, 156, 220, 30, kFillCaption},
                      {0, 316, 220, 30, kSharpCaption},
                      {0, 348, 220, 30, kLargestCaption},
                      {320, 800, 220, 30, kFlashFullCaption},
                      {320, 832, 220, 30, kFlashReducedCaption},
                      {540, 192, 14, 20, kRed},      // a lit volume pip
                      {560, 192, 14, 20, kGreen}});  // an empty one
        // Every character of the large lettering is a white block 24 wide,
        // of the small one a cyan block 19 wide.
        std::vector<Patch> glyphs;
        for (int i = 0; i < 94; ++i) {
            glyphs.push_back({26 * i + 1, 5, 24, 20, kLarge});
            glyphs.push_back({21 * i + 1, 36, 19, 16, kSmall});
        }
        WritePicture("data/res/options/glyphs.png", 2444, 58, kMagenta, glyphs);
        SetOptionsFile("");
        options = DefaultOptions();
        ApplyOptions();
    }
    void TearDown() override {
        SetOptionsFile("");
        NoteDisplayChosen();  // drops a display given for the run
        options = DefaultOptions();
        ApplyOptions();
        pauseKeyTaken = 0;
        ScreensFixture::TearDown();
    }

    // The taps one after another from the screen's first frame that takes
    // keys. Returns the frame in which the last one starts.
    uint32_t Press(const Taps& taps) {
        std::vector<std::pair<uint32_t, std::string>> lines;
        uint32_t frame = kFirstKeys, last = frame;
        for (const Tap& tap : taps) {
            lines.push_back({frame, tap.keys});
            lines.push_back({frame + tap.held, ""});
            last = frame;
            frame += tap.held + 1;
        }
        // Long after the screen should have left, the joypad's Second (which
        // leaves, goes back or keeps the old key), at first with Escape (which
        // keeps the old key too; a pause menu it opens, a later Second
        // closes): a screen that fails to leave fails its frame count
        // instead of hanging the test.
        for (uint32_t k = 0; k < 8; ++k) {
            lines.push_back({frame + kFadeOut + 5 + 2 * k, k < 4 ? "ESC PAD5" : "PAD5"});
            lines.push_back({frame + kFadeOut + 6 + 2 * k, ""});
        }
        Script(lines);
        return last;
    }
};

Taps Repeat(const char* keys, int times) { return Taps(static_cast<size_t>(times), Tap(keys)); }

Taps Join(std::initializer_list<Taps> parts) {
    Taps all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

int Key(const char* name) { return KeyIdFromName(name); }

std::string FileText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// From the main list's first row: the keyboard list, its cursor on the action.
Taps ToAction(KeyAction action) {
    return Join({Repeat("DOWN", 6), {"Z"}, Repeat("DOWN", action)});
}

// From the main list's first row: the leaderboard list, the address or the
// name (field 0 or 1) open for typing.
Taps ToField(int field) { return Join({Repeat("DOWN", 7), {"Z"}, Repeat("DOWN", field), {"Z"}}); }

// The taps that type `text` on a US keyboard, as an input script names keys.
Taps Typed(const std::string& text) {
    Taps taps;
    for (char c : text) {
        std::string key;
        if (c >= 'a' && c <= 'z') key = std::string(1, static_cast<char>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'Z') key = std::string("LEFT_SHIFT ") + c;
        else if (c == ':') key = "LEFT_SHIFT ;";
        else if (c == ' ') key = "SPACE";
        else key = std::string(1, c);  // digits and . / - ;
        taps.push_back(Tap(key.c_str()));
    }
    return taps;
}

}  // namespace

TEST_F(ScreensOptions, RowsChangeTheirValuesAndTheLastTapLeaves) {
    const struct {
        const char* name;
        Taps taps;  // the last one leaves the screen
        int music, effects;
        bool fullscreen;
        int windowScale;
        Scaling scaling;
        Flashing flashing = Flashing::Full;
    } cases[] = {
        {"Second leaves at once", {"X"}, 10, 10, true, kAutoWindowScale, Scaling::Sharp},
        {"Left lowers the music volume", {"LEFT", "X"}, 9, 10, true, kAutoWindowScale, Scaling::Sharp},
        {"the volumes stop at 10 and at 0", Join({{"RIGHT", "DOWN"}, Repeat("LEFT", 11), {"X"}}), 10, 0, true,
         kAutoWindowScale, Scaling::Sharp},
        {"Up on the first row wraps to BACK", {"UP", "Z"}, 10, 10, true, kAutoWindowScale, Scaling::Sharp},
        {"Down on BACK wraps to the first row", Join({Repeat("DOWN", 10), {"LEFT", "X"}}), 9, 10, true,
         kAutoWindowScale, Scaling::Sharp},
        {"Right, Left and Shot each toggle the display", {"DOWN", "DOWN", "RIGHT", "LEFT", "Z", "X"}, 10, 10, false,
         kAutoWindowScale, Scaling::Sharp},
        {"Right from the largest that fits is 1x", Join({Repeat("DOWN", 3), {"RIGHT", "X"}}), 10, 10, true, 1,
         Scaling::Sharp},
        {"Left below 1x is the largest that fits, and stops there",
         Join({Repeat("DOWN", 3), Repeat("RIGHT", 2), Repeat("LEFT", 3), {"X"}}), 10, 10, true, kAutoWindowScale,
         Scaling::Sharp},
        {"the window size stops at 8", Join({Repeat("DOWN", 3), Repeat("RIGHT", 9), {"X"}}), 10, 10, true, 8,
         Scaling::Sharp},
        {"Right steps the scaling from sharp to whole multiples", Join({Repeat("DOWN", 4), {"RIGHT", "X"}}), 10, 10,
         true, kAutoWindowScale, Scaling::Integer},
        {"... then to fill, then round to sharp", Join({Repeat("DOWN", 4), Repeat("RIGHT", 3), {"LEFT", "X"}}), 10,
         10, true, kAutoWindowScale, Scaling::Fit},
        {"Left steps back and Shot on", Join({Repeat("DOWN", 4), {"LEFT", "Z", "Z", "X"}}), 10, 10, true,
         kAutoWindowScale, Scaling::Integer},
        {"Right makes flashing reduced", Join({Repeat("DOWN", 5), {"RIGHT", "X"}}), 10, 10, true, kAutoWindowScale,
         Scaling::Sharp, Flashing::Reduced},
        {"Right, Left and Shot each toggle flashing", Join({Repeat("DOWN", 5), {"RIGHT", "LEFT", "Z", "X"}}), 10, 10,
         true, kAutoWindowScale, Scaling::Sharp, Flashing::Reduced},
        {"Second on the keyboard list goes back to the main list, on KEYBOARD",
         Join({ToAction(kActionUp), {"X", "DOWN", "DOWN", "DOWN", "DOWN", "LEFT", "X"}}), 9, 10, true, kAutoWindowScale,
         Scaling::Sharp},
        {"Second on the leaderboard list goes back to the main list, on LEADERBOARD",
         Join({Repeat("DOWN", 7), {"Z", "X", "DOWN", "DOWN", "DOWN", "LEFT", "X"}}), 9, 10, true, kAutoWindowScale,
         Scaling::Sharp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options = DefaultOptions();
        ApplyOptions();
        start = frameCounter;
        const uint32_t last = Press(c.taps);
        RunOptionsScreen();
        EXPECT_EQ(FramesRun(), last + 1 + kFadeOut);
        EXPECT_EQ(options.musicVolume, c.music);
        EXPECT_EQ(options.effectsVolume, c.effects);
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_EQ(options.windowScale, c.windowScale);
        EXPECT_EQ(options.scaling, c.scaling);
        EXPECT_EQ(options.flashing, c.flashing);
    }
}

TEST_F(ScreensOptions, KeysAreSwappedNeverDoubledAndEscapeCannotLockThePlayerOut) {
    const struct {
        const char* name;
        Taps taps;
        const char* keys[kActionCount];  // Up, Down, Left, Right, Shot, Second, Pause afterwards
    } cases[] = {
        {"a free key for Shot, held: it asks nothing more until let go",
         Join({ToAction(kActionShot), {"Z", {"SPACE", 4}, "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Space", "X", "Escape"}},
        {"Second's key for Shot swaps the two, in force at once",
         Join({ToAction(kActionShot), {"Z", "X", "Z", "Z"}}),
         {"Up", "Down", "Left", "Right", "X", "Z", "Escape"}},
        {"Escape keeps Shot's key, and opens no pause menu while held",
         Join({ToAction(kActionShot), {"Z", {"ESC", 4}, "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Z", "X", "Escape"}},
        {"the joypad's Second keeps Shot's key",
         Join({ToAction(kActionShot), {"Z", "PAD5", "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Z", "X", "Escape"}},
        {"Up on the first action wraps to Pause, which takes Q, then Escape again",
         Join({ToAction(kActionUp), {"UP", "Z", {"Q", 3}, "Z", {"ESC", 4}, "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Z", "X", "Escape"}},
        {"with Pause on Q, Escape still keeps Shot's key",
         Join({ToAction(kActionPause), {"Z", "Q", "UP", "UP", "Z", "ESC", "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Z", "X", "Q"}},
        {"the joypad's Second keeps Pause's key",
         Join({ToAction(kActionPause), {"Z", "PAD5", "X", "X"}}),
         {"Up", "Down", "Left", "Right", "Z", "X", "Escape"}},
        {"a key for Down moves the cursor from then on",
         Join({ToAction(kActionDown), {"Z", "S", "S", "Z", "Q", "X", "X"}}),
         {"Up", "S", "Q", "Right", "Z", "X", "Escape"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options = DefaultOptions();
        ApplyOptions();
        start = frameCounter;
        const uint32_t last = Press(c.taps);
        RunOptionsScreen();
        // A pause menu opened by the way would have eaten taps and frames.
        EXPECT_EQ(FramesRun(), last + 1 + kFadeOut);
        for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(options.keys[a], Key(c.keys[a])) << ActionLabel(KeyAction(a));
        EXPECT_EQ(pauseKeyTaken, 0);
    }
}

TEST_F(ScreensOptions, TheLeaderboardsAddressAndNameAreTypedAndOnlyGoodOnesKept) {
    const struct {
        const char* name;
        const char* url;      // before
        const char* player;
        Taps taps;            // the last one leaves the screen
        const char* urlAfter;
        const char* playerAfter;
    } cases[] = {
        {"an address typed and kept with Enter", "", "", Join({ToField(0), Typed("http://b.io:80"), {"RETURN", "X", "X"}}),
         "http://b.io:80", ""},
        {"a name with capitals and a space, on the second field", "", "",
         Join({ToField(1), Typed("Ace 7"), {"RETURN", "X", "X"}}), "", "Ace 7"},
        {"spaces at the ends are left out", "", "", Join({ToField(1), Typed(" ace "), {"KEYPAD_ENTER", "X", "X"}}), "",
         "ace"},
        {"Escape keeps the old address, and opens no pause menu", "http://old.io", "",
         Join({ToField(0), Repeat("BACKSPACE", 3), {{"ESC", 3}, "X", "X"}}), "http://old.io", ""},
        {"a bad address is refused and typing goes on; Escape then keeps the old one", "http://old.io", "",
         Join({ToField(0), {"HOME"}, Typed("x"), {"RETURN", "ESC", "X", "X"}}), "http://old.io", ""},
        {"... or the address is put right and kept", "http://old.io", "",
         Join({ToField(0), {"HOME"}, Typed("x"), {"RETURN", "BACKSPACE", "END"}, Typed("/z"), {"RETURN", "X", "X"}}),
         "http://old.io/z", ""},
        {"an emptied address means no board", "http://old.io", "ace",
         Join({ToField(0), Repeat("BACKSPACE", 13), {"RETURN", "X", "X"}}), "", "ace"},
        {"nothing is typed beyond 16 letters of a name", "", "",
         Join({ToField(1), Typed("abcdefghijklmnopq"), {"RETURN", "X", "X"}}), "", "abcdefghijklmnop"},
        {"the joypad: Up puts in a letter and steps it, Right moves on, Shot keeps", "", "",
         Join({ToField(1), {"PAD3", "PAD3", "PAD2", "PAD3", "PAD4", "X", "X"}}), "", "ba"},
        {"... Down from the first letter takes it away", "", "ace",
         Join({ToField(1), {"PAD1", "PAD1", "PAD1", "PAD0", "PAD4", "X", "X"}}), "", "ce"},
        {"... a held Up steps on by itself after a while", "", "",
         Join({ToField(1), {{"PAD3", 19}, "PAD4", "X", "X"}}), "", "d"},
        {"... and its Second keeps the old name", "", "ace", Join({ToField(1), {"PAD3", "PAD5", "X", "X"}}), "", "ace"},
        {"Shot's and Second's keys type their letters", "", "", Join({ToField(1), Typed("zx"), {"RETURN", "X", "X"}}),
         "", "zx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options = DefaultOptions();
        options.boardUrl = c.url;
        options.boardName = c.player;
        ApplyOptions();
        start = frameCounter;
        const uint32_t last = Press(c.taps);
        RunOptionsScreen();
        // A pause menu opened by the way would have eaten taps and frames.
        EXPECT_EQ(FramesRun(), last + 1 + kFadeOut);
        EXPECT_EQ(options.boardUrl, c.urlAfter);
        EXPECT_EQ(options.boardName, c.playerAfter);
        EXPECT_EQ(pauseKeyTaken, 0);
    }
}

TEST_F(ScreensOptions, TheLeaderboardIsSavedAndARefusalShows) {
    SetOptionsFile("settings.ini");
    BindActionKey(options, kActionPause, Key("P"));  // a letter of the name: it types, it does not pause
    ApplyOptions();
    const Taps typing = Join({ToField(0), Typed("http://board.example.org"), {"RETURN", "DOWN", "Z"}, Typed("pilot"),
                              {"RETURN", "UP", "Z", "HOME"}, Typed("x"), {"RETURN"}});
    // The refusal shows in the frame of the last Enter; Escape then gives up.
    const uint32_t refused = Press(Join({typing, {"ESC", "X", "X"}})) - 6;
    CaptureFrames({refused - 1, refused});
    RunOptionsScreen();
    EXPECT_EQ(options.boardUrl, "http://board.example.org");
    EXPECT_EQ(options.boardName, "pilot");
    const std::string text = FileText("settings.ini");
    EXPECT_NE(text.find("board_url = http://board.example.org\n"), std::string::npos) << text;
    EXPECT_NE(text.find("board_name = pilot\n"), std::string::npos) << text;
    // The refusal's band, red under the message, below the notes.
    EXPECT_EQ(At(Captured(refused - 1), 66, 375), kBlack);
    const Rgb band = At(Captured(refused), 66, 375);
    EXPECT_GT(band.r, 3 * band.g) << band;
}

TEST_F(ScreensOptions, EscapeOpensThePauseMenuAgainOnceTheKeyIsChosen) {
    Press(Join({ToAction(kActionShot), {"Z", {"SPACE", 3}, "ESC", "DOWN", "SPACE"}}));  // Space is Shot now
    RunOptionsScreen();
    EXPECT_EQ(options.keys[kActionShot], Key("Space"));
    EXPECT_EQ(returnToTitle, 1);  // "to title" chosen in the pause menu
    returnToTitle = 0;
}

TEST_F(ScreensOptions, EveryChangeIsSavedAtOnce) {
    SetOptionsFile("settings.ini");
    // A window for this run from the command line: not saved, until the
    // player changes the display on the screen.
    OverrideDisplayForRun(true, false, false, 0);
    Press(Join({{"LEFT"}, Repeat("DOWN", 5), {"RIGHT", "X"}}));
    RunOptionsScreen();
    std::string text = FileText("settings.ini");
    EXPECT_NE(text.find("music_volume = 9\n"), std::string::npos);
    EXPECT_NE(text.find("flashing = reduced\n"), std::string::npos);
    EXPECT_NE(text.find("fullscreen = yes\n"), std::string::npos);

    start = frameCounter;
    Press({"DOWN", "DOWN", "DOWN", "RIGHT", "X"});
    RunOptionsScreen();
    text = FileText("settings.ini");
    EXPECT_NE(text.find("window_scale = 1\n"), std::string::npos);
    EXPECT_NE(text.find("fullscreen = no\n"), std::string::npos);
}

TEST_F(ScreensOptions, ResetToDefaults) {
    SetOptionsFile("settings.ini");
    options.musicVolume = 3;
    options.effectsVolume = 4;
    options.fullscreen = false;
    options.windowScale = 5;
    options.scaling = Scaling::Fit;
    options.flashing = Flashing::Reduced;
    BindActionKey(options, kActionShot, Key("X"));  // and Second on Z
    ApplyOptions();

    // Shot (X) held on RESET TO DEFAULTS: X is Second again, and leaves only when pressed anew.
    const uint32_t last = Press({"UP", "UP", {"X", 3}, "X"});
    RunOptionsScreen();
    EXPECT_EQ(FramesRun(), last + 1 + kFadeOut);
    const Options defaults = DefaultOptions();
    EXPECT_EQ(options.musicVolume, defaults.musicVolume);
    EXPECT_EQ(options.effectsVolume, defaults.effectsVolume);
    EXPECT_EQ(options.fullscreen, defaults.fullscreen);
    EXPECT_EQ(options.windowScale, defaults.windowScale);
    EXPECT_EQ(options.scaling, defaults.scaling);
    EXPECT_EQ(options.flashing, Flashing::Full);
    for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(options.keys[a], defaults.keys[a]);
    const std::string text = FileText("settings.ini");
    for (const char* line : {"music_volume = 10\n", "fullscreen = yes\n", "window_scale = auto\n", "scaling = sharp\n",
                             "flashing = full\n", "key_shot = Z\n", "key_second = X\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(ScreensOptions, EffectsVolumeSoundsASampleOnEachChange) {
    // Down, Right at the top (no change, no sound), Left, Second.
    Press({"DOWN", "RIGHT", "LEFT", "X"});
    const uint64_t before = LatestPlay();
    RunOptionsScreen();
    EXPECT_EQ(options.effectsVolume, 9);
    EXPECT_EQ(PlaysSince(systemSounds.select, before), 2);  // the move and the change
    EXPECT_EQ(PlaysSince(systemSounds.cancel, before), 1);
}

TEST_F(ScreensOptions, ValuesShowAndKeyNamesFitTheirColumn) {
    options.musicVolume = 7;
    BindActionKey(options, kActionPause, Key("Keypad MemSubtract"));
    ApplyOptions();
    // Toggle the display, then open the keyboard list.
    const uint32_t toggled = kFirstKeys + 4;
    // The frame after the Shot that opens the list (the last two taps leave).
    const uint32_t keyboard = Press(Join({{"DOWN", "DOWN", "RIGHT", "UP", "UP"}, ToAction(kActionUp), {"X", "X"}})) - 3;
    CaptureFrames({kFirstKeys, toggled, keyboard});

    RunOptionsScreen();
    const PixelSheet first = Captured(kFirstKeys), windowed = Captured(toggled), keys = Captured(keyboard);
    // Music volume 7: seven lit pips and three empty ones on the first row.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(At(first, 364 + 15 * k + 7, RowY(0)), k < 7 ? kRed : kGreen) << "pip " << k;
    // The display row shows FULL SCREEN, then WINDOW.
    EXPECT_EQ(At(first, 452, RowY(2)), kBlue);
    EXPECT_EQ(At(windowed, 452, RowY(2)), kYellow);

    // A short name in the large lettering, centred on the value column.
    EXPECT_EQ(At(keys, 452, 156), kLarge);
    // An 18-letter name takes the small lettering and stays within 340 ... 564.
    int shown = 0;
    for (int x = 0; x < 640; ++x) {
        const Rgb c = At(keys, x, 372);
        EXPECT_NE(c, kLarge) << x;
        if (c != kSmall) continue;
        ++shown;
        EXPECT_GE(x, 340);
        EXPECT_LE(x, 564);
    }
    EXPECT_GT(shown, 150);
}

TEST_F(ScreensOptions, TheSizeScalingAndFlashingRowsShowEveryValue) {
    const int kSizeY = RowY(3), kScalingY = RowY(4), kFlashingY = RowY(5);
    // Down to WINDOW SIZE, Right (1x), Down to SCALING, Right (whole multiples), Right (fill),
    // Down to FLASHING, Right (reduced), Up three times (to BACK, the last row), leave.
    Press({"DOWN", "DOWN", "DOWN", "RIGHT", "DOWN", "RIGHT", "RIGHT", "DOWN", "RIGHT", "UP", "UP", "UP", "UP", "UP",
           "UP", "X"});
    const uint32_t oneX = kFirstKeys + 6, whole = kFirstKeys + 10, fill = kFirstKeys + 12, reduced = kFirstKeys + 16,
                   back = kFirstKeys + 28;
    CaptureFrames({kFirstKeys, oneX, whole, fill, reduced, back});
    RunOptionsScreen();
    const PixelSheet first = Captured(kFirstKeys);
    EXPECT_EQ(At(first, 452, kSizeY), kLargestCaption);
    EXPECT_EQ(At(first, 452, kScalingY), kSharpCaption);
    EXPECT_EQ(At(first, 452, kFlashingY), kFlashFullCaption);
    EXPECT_EQ(At(Captured(reduced), 452, kFlashingY), kFlashReducedCaption);
    // The last row's light stays inside the backdrop's panel (124 to 404), above the footer.
    const PixelSheet last = Captured(back);
    EXPECT_NE(At(last, 300, RowY(9)), kBlack);
    EXPECT_NE(At(last, 300, RowY(9) + 12), kBlack);
    EXPECT_EQ(At(last, 300, 404), kBlack);
    EXPECT_EQ(At(last, 300, RowY(8)), kBlack);
    // 1x is told in the lettering ("1x   640 x 480"), within the value column.
    const PixelSheet sized = Captured(oneX);
    int lettered = 0;
    for (int x = 0; x < 640; ++x) {
        const Rgb c = At(sized, x, kSizeY);
        if (c != kLarge && c != kSmall) continue;
        ++lettered;
        EXPECT_GE(x, 340);
        EXPECT_LE(x, 564);
    }
    EXPECT_GT(lettered, 100);
    EXPECT_EQ(At(Captured(whole), 452, kScalingY), kWholeCaption);
    EXPECT_EQ(At(Captured(fill), 452, kScalingY), kFillCaption);
}

TEST_F(ScreensOptions, LetsGoOfEverythingOnEveryWayOut) {
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> script;
    } cases[] = {
        {"Second", {{kFirstKeys, "X"}, {kFirstKeys + 1, "-"}}},
        {"return to the title from the pause menu, which Escape opens on the lists",
         {{kFirstKeys, "ESC"}, {kFirstKeys + 1, "-"}, {kFirstKeys + 3, "DOWN"}, {kFirstKeys + 4, "-"},
          {kFirstKeys + 5, "Z"}, {kFirstKeys + 6, "-"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runOnce = [&] {
            returnToTitle = 0;
            start = frameCounter;
            Script(c.script);
            RunOptionsScreen();
            EXPECT_LT(FramesRun(), kFirstKeys + 30);  // ended by the script, not by the safety taps
        };
        runOnce();  // first loads may fill caches that stay
        const size_t heapBefore = HeapInUse();
        runOnce();
        const long long grown = static_cast<long long>(HeapInUse()) - static_cast<long long>(heapBefore);
        EXPECT_LT(grown, 300 * 1024) << "bytes still held after the screen";
    }
    returnToTitle = 0;
}
