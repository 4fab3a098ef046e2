// command_line_test.cpp -- options, capture lists and input scripts.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "export/export_formats.h"
#include "platform/input_devices.h"

namespace {

// Puts the program's name in front, since the parser takes a main-style argument list whose first
// entry is not an option. The list is passed by value, so the insertion leaves the caller's table
// unchanged.
bool Parse(std::vector<const char*> args, CommandLine& out, std::string& error,
           CommandLineOf program = CommandLineOf::Game) {
    args.insert(args.begin(), program == CommandLineOf::Game ? "zorvatto" : "zorvatto-export");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error, program);
}

}  // namespace

TEST(CommandLine, ReadsEveryOption) {
    CommandLine options;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--window", "--scale", "3", "--input", "in.txt", "--capture", "10,20,100-120",
                       "--capture-dir", "shots", "--frames", "500", "--clock", "1234567890", "--root", "/games"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.windowed);
    EXPECT_EQ(options.scale, 3);
    EXPECT_EQ(options.inputScript, "in.txt");
    EXPECT_EQ(options.captureDir, "shots");
    EXPECT_TRUE(options.frameLimitSet);
    EXPECT_EQ(options.frameLimit, 500u);
    EXPECT_TRUE(options.clockSet);
    EXPECT_EQ(options.clockSeconds, 1234567890);
    EXPECT_EQ(options.root, "/games");
    // A range includes both its ends: 100-120 takes 100 and 120, but neither 99 nor 121.
    for (uint32_t frame : {10u, 20u, 100u, 110u, 120u}) EXPECT_TRUE(IsCaptureFrame(options, frame)) << frame;
    for (uint32_t frame : {0u, 11u, 99u, 121u}) EXPECT_FALSE(IsCaptureFrame(options, frame)) << frame;

    // auto: the largest window that fits the screen, even when the settings file names a number.
    ASSERT_TRUE(Parse({"--scale", "auto"}, options, error)) << error;
    // Zero is how "auto" is stored. A typed "--scale 0" is refused, as the next test shows, so the
    // two cannot be confused.
    EXPECT_TRUE(options.scaleSet);
    EXPECT_EQ(options.scale, 0);
}

TEST(CommandLine, RejectsBadOptionsWithAMessage) {
    // The first rows are bad by themselves: unknown names, missing values, numbers with trailing
    // letters or too large, backward ranges and empty list entries. The later ones are options
    // that are well formed but lack a partner they need, or clash with another.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},          {"--frames"},        {"--frames", "-3"},  {"--frames", "12x"},
        {"--scale", "0"},     {"--scale", "99"},   {"--capture", ""},   {"--capture", "5-2"},
        {"--capture", "1,,2"}, {"--capture", "3,"}, {"--clock", "soon"}, {"--frames", "99999999999"},
        {"--scale", "Auto"},  {"--scale"},
        {"--sound", "music"},  // only an export has a mix to choose from
        {"--export-video", "r.am", "o.wav", "--sound", "Music"},
        {"--export-video", "r.am", "o.wav", "--sound"},
        {"--board", "http://b"},  // a board needs a replay to send
        {"--name", "ace"},
        {"--submit", "r.am", "--game"},
        {"--submit", "r.am", "--export-video", "r.am", "o.mp4"},
        {"--submit"},
        {"--serve-replays"},  // the replays play headless
        {"--headless", "--serve-replays", "--replay", "r.am"},
        {"--headless", "--serve-replays", "--game"},
    };
    for (const auto& args : cases) {
        // New for each row, so that an option or a message left by an earlier row cannot decide
        // this one.
        CommandLine options;
        std::string error;
        EXPECT_FALSE(Parse(args, options, error)) << args[0] << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

// zorvatto-export names its files as plain arguments, and takes the game's
// --export-video command line unchanged, for the game hands it over.
TEST(CommandLine, TheExporterTakesItsFilesEitherWay) {
    struct Case {
        std::vector<const char*> args;
        const char* replay;  // nullptr: refused
        const char* out;
    };
    // Exactly two files are needed, the replay first, and options may stand between them. After
    // "--" everything is a file name, even with a leading dash. --export-video already supplies
    // both files, so a plain argument after its pair is one too many.
    const std::vector<Case> cases = {
        {{"r.am", "run.mp4"}, "r.am", "run.mp4"},
        {{"--quiet", "r.am", "--video-scale", "2", "run.mp4"}, "r.am", "run.mp4"},
        {{"--export-video", "r.am", "run.mp4", "--quiet", "--window"}, "r.am", "run.mp4"},
        {{"--quiet", "--", "-r.am", "--run.mp4"}, "-r.am", "--run.mp4"},
        {{"r.am"}, nullptr, nullptr},
        {{}, nullptr, nullptr},
        {{"r.am", "a.mp4", "b.mp4"}, nullptr, nullptr},
        {{"--export-video", "r.am", "run.mp4", "other.am"}, nullptr, nullptr},
        {{"r.am", "run.mp4", "--game"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CommandLine options;
        std::string error;
        const bool ok = Parse(c.args, options, error, CommandLineOf::Exporter);
        std::string shown;
        for (const char* arg : c.args) shown += std::string(arg) + " ";
        if (!c.replay) {
            EXPECT_FALSE(ok) << shown;
            EXPECT_FALSE(error.empty()) << shown;
            // A refused row has no file names to compare.
            continue;
        }
        ASSERT_TRUE(ok) << shown << error;
        EXPECT_EQ(options.exportReplay, c.replay) << shown;
        EXPECT_EQ(options.exportOut, c.out) << shown;
    }
    // --sound picks the part of the mix an export keeps.
    const std::pair<const char*, ExportSound> sounds[] = {
        {nullptr, ExportSound::All}, {"all", ExportSound::All}, {"music", ExportSound::Music},
        {"effects", ExportSound::Effects}};
    // A null word means the option is left out, which must give the same whole mix as "all".
    for (const auto& [word, sound] : sounds) {
        CommandLine options;
        std::string error;
        std::vector<const char*> args = {"r.am", "mix.wav"};
        if (word) args.insert(args.end(), {"--sound", word});
        ASSERT_TRUE(Parse(args, options, error, CommandLineOf::Exporter)) << error;
        EXPECT_EQ(options.exportSound, sound) << (word ? word : "(none)");
    }
    // The game itself takes no plain arguments.
    CommandLine options;
    std::string error;
    // The same two words that the exporter accepts above.
    EXPECT_FALSE(Parse({"r.am", "run.mp4"}, options, error));
    // --help and --version need no files.
    EXPECT_TRUE(Parse({"--help"}, options, error, CommandLineOf::Exporter)) << error;
}

TEST(ExportFormats, NamesAreCaseInsensitiveAndNeedSomethingBeforeTheDot) {
    // The number is the format's value in the enum, or -1 for a refused path. Only the last
    // extension counts, so "run.mp4.part" is refused, and "dir/.mp4" fails because nothing stands
    // between the slash and the dot.
    const std::vector<std::pair<const char*, int>> cases = {
        {"run.mp4", 0}, {"RUN.MP4", 0}, {"a/b.WebM", 1}, {"x.mkv", 2}, {"x.Wav", 3},
        {".mp4", -1},   {"dir/.mp4", -1}, {"run.avi", -1}, {"run.mp4.part", -1}, {"mp4", -1},
    };
    for (const auto& [path, expected] : cases) {
        // On a refused path this starting value is ignored, as -1 is compared instead.
        ExportFormat format = ExportFormat::Wav;
        const bool known = ExportFormatForPath(path, format);
        EXPECT_EQ(known ? static_cast<int>(format) : -1, expected) << path;
    }
    EXPECT_EQ(SupportedExportExtensions(), "OUT.mp4, OUT.webm, OUT.mkv or OUT.wav");
}

TEST(InputScript, ParsesKeysPadBitsAndComments) {
    std::vector<InputScriptLine> lines;
    std::string error;
    // Each line is a frame number and then the names held from that frame on. Blank lines and
    // anything after # are dropped, which leaves three entries of the five lines.
    ASSERT_TRUE(ParseInputScript("# a comment\n"
                                 "0 -\n"
                                 "5 LEFT Z   # fire while turning\n"
                                 "\n"
                                 "9 UP DOWN RIGHT X ESC PAD0 PAD15\n",
                                 lines, error))
        << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].frame, 0u);
    // Turns SDL's key names into ids for comparison, so the script's LEFT and ESC must give the
    // same ids as "Left" and "Escape".
    auto ids = [](std::vector<const char*> names) {
        std::vector<int> keys;
        for (const char* name : names) keys.push_back(KeyIdFromName(name));
        return keys;
    };
    // A dash still makes an entry, one with no keys; that is how a script lets go of everything.
    EXPECT_TRUE(lines[0].keys.empty());
    EXPECT_EQ(lines[1].frame, 5u);
    EXPECT_EQ(lines[1].keys, ids({"Left", "Z"}));
    EXPECT_EQ(lines[2].keys, ids({"Up", "Down", "Right", "X", "Escape"}));
    // PADn sets bit n and adds no key: PAD0 gives 0x0001 and PAD15 gives 0x8000, together 0x8001.
    EXPECT_EQ(lines[2].padBits, 0x8001u);
}

TEST(InputScript, NamesAnyKeyInUpperCaseWithUnderscores) {
    const struct {
        const char* word;
        const char* keyName;  // SDL's name, or nullptr: refused
    } cases[] = {
        {"SPACE", "Space"}, {"LEFT_SHIFT", "Left Shift"}, {"A", "A"},  {"RETURN", "Return"},
        {"KEYPAD_ENTER", "Keypad Enter"}, {"F11", "F11"}, {"ESC", "Escape"}, {"ESCAPE", "Escape"},
        {"space", nullptr}, {"LEFT SHIFT", nullptr}, {"JUMP", nullptr}, {"LEFT__SHIFT", nullptr},
    };
    // An underscore stands for the space in SDL's name, because spaces separate words in a script:
    // "LEFT SHIFT" reads as two words and SHIFT alone is no key. Lower case is refused, and ESC is
    // accepted as a short form of ESCAPE.
    for (const auto& c : cases) {
        std::vector<InputScriptLine> lines;
        std::string error;
        const bool parsed = ParseInputScript(std::string("0 ") + c.word + "\n", lines, error);
        EXPECT_EQ(parsed, c.keyName != nullptr) << c.word << ": " << error;
        if (parsed && c.keyName) {
            ASSERT_EQ(lines[0].keys.size(), 1u) << c.word;
            EXPECT_EQ(KeyNameOf(lines[0].keys[0]), c.keyName) << c.word;
        }
    }
}

TEST(InputScript, BadLinesAreNamed) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0 Z\n4 JUMP\n", "line 2: unknown key 'JUMP'"},
        {"5 Z\n5 X\n", "line 2: frame 5 does not come after frame 5"},
        {"7 Z\n3 X\n", "line 2: frame 3 does not come after frame 7"},
        {"x Z\n", "line 1: bad frame number 'x'"},
        {"-1 Z\n", "line 1: bad frame number '-1'"},
        {"\n\n4\n", "line 3: no keys after the frame number (write - for none)"},
        {"1 PAD16\n", "line 1: unknown key 'PAD16'"},
        {"1 PAD\n", "line 1: unknown key 'PAD'"},
        {"1 z\n", "line 1: unknown key 'z'"},
    };
    // The messages are compared in full, so a change of wording must be made here too. Blank lines
    // count towards the line number, and frames must strictly increase: a repeated frame is
    // refused like an earlier one.
    for (const auto& c : cases) {
        std::vector<InputScriptLine> lines;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, lines, error)) << c.text;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(InputScript, HoldsEachLineFromItsFrameOn) {
    std::vector<InputScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseInputScript("2 Z PAD4\n4 -\n6 ESC\n", lines, error));
    UseInputScript(lines);
    // Each script line replaces the one before it entirely and holds until the next. Z and PAD4 (1
    // << 4 = 16) are down in frames 2 and 3, the dash releases them at 4, and ESC from the last
    // line is still down at frame 100.
    const struct {
        uint32_t frame;
        bool z, escape;
        uint32_t pad;
    } expected[] = {{0, false, false, 0}, {1, false, false, 0}, {2, true, false, 16}, {3, true, false, 16},
                    {4, false, false, 0}, {5, false, false, 0}, {6, false, true, 0},  {100, false, true, 0}};
    for (const auto& e : expected) {
        // Must come before the checks, which read the state sampled here for this frame.
        SampleInput(e.frame);
        EXPECT_EQ(IsKeyDown(kKeyZ), e.z) << "frame " << e.frame;
        EXPECT_EQ(IsKeyDown(kKeyEscape), e.escape) << "frame " << e.frame;
        EXPECT_EQ(JoypadState(1), e.pad) << "frame " << e.frame;
        // The script's pad bits reach the first pad only.
        EXPECT_EQ(JoypadState(2), 0u);
    }
    // The script outlives the test, so it is emptied and sampled once more; otherwise ESC would
    // still be held for whatever runs next.
    UseInputScript({});
    SampleInput(0);
}

TEST(InputScript, RemappedKeysAndKeyPresses) {
    std::vector<InputScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseInputScript("0 Z\n2 SPACE Z\n4 -\n6 SPACE\n", lines, error)) << error;
    UseInputScript(lines);
    // From here on the game's Z action answers to the space bar, and the real Z key no longer
    // triggers it.
    BindGameKey(kKeyZ, KeyIdFromName("Space"));
    const struct {
        uint32_t frame;
        bool shot;
        const char* press;  // what TakeKeyPress gives after this frame
    } expected[] = {{0, false, "Z"}, {1, false, ""}, {2, true, "Space"}, {3, true, ""}, {4, false, ""},
                    {6, true, "Space"}};
    // IsKeyDown follows the binding, but TakeKeyPress names the actual key, and only when it goes
    // down. At frame 0 Z is reported though the action stays off; at frame 2 Space is new while Z
    // is merely held; at frame 3 nothing is new. Space counts again at 6 because frame 4 released
    // it.
    for (const auto& e : expected) {
        SampleInput(e.frame);
        EXPECT_EQ(IsKeyDown(kKeyZ), e.shot) << "frame " << e.frame;
        EXPECT_EQ(KeyNameOf(TakeKeyPress()), e.press) << "frame " << e.frame;
    }
    // The binding is shared by the whole program and has to be put back, or later tests that hold
    // Z would see no shot.
    BindGameKey(kKeyZ, KeyIdFromName("Z"));
    UseInputScript({});
    SampleInput(0);
}
