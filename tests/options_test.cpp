// options_test.cpp -- settings.ini: what each line gives, bad lines keeping
// their defaults with one warning, writing back with comments kept, keys
// swapped rather than doubled, and the volumes reaching the mixer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "options/options.h"
#include "platform/input_devices.h"
#include "platform/mixer.h"
#include "support/temp_cwd.h"

namespace {

// One settings line and what it should leave behind. The warning is matched as a substring, so a
// case may quote only its telling part, such as "from 1 to 8".
struct LineCase {
    const char* line;
    const char* warning;  // part of the warning, or "" for none
    // What the line leaves, read back through FormatOptions' value text.
    const char* setting;
    const char* value;
};

// Returns the text after "key = " on the first line that starts with it, so a commented-out
// setting never matches and a repeated key gives its earliest line. A missing key gives "?", which
// keeps it apart from a setting present with an empty value.
std::string ValueIn(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
    return "?";
}

}  // namespace

TEST(OptionsTest, EachLineGivesItsValueOrKeepsTheDefaultWithOneWarning) {
    const LineCase cases[] = {
        {"fullscreen = no", "", "fullscreen", "no"},
        {"fullscreen=YES", "", "fullscreen", "yes"},
        {"  fullscreen   =   off  ", "", "fullscreen", "no"},
        {"fullscreen = maybe", "fullscreen wants yes or no", "fullscreen", "yes"},
        {"window_scale = 1", "", "window_scale", "1"},
        {"window_scale = 2", "", "window_scale", "2"},
        {"window_scale = 8", "", "window_scale", "8"},
        {"window_scale = auto", "", "window_scale", "auto"},
        {"window_scale = Auto", "", "window_scale", "auto"},
        {"window_scale = 0", "auto or a whole number from 1 to 8", "window_scale", "auto"},
        {"window_scale = 9", "auto or a whole number from 1 to 8", "window_scale", "auto"},
        {"window_scale = -3", "from 1 to 8", "window_scale", "auto"},
        {"window_scale = 2.5", "from 1 to 8", "window_scale", "auto"},
        {"window_scale =", "from 1 to 8", "window_scale", "auto"},
        {"scaling = sharp", "", "scaling", "sharp"},
        {"scaling = integer", "", "scaling", "integer"},
        {"scaling = fit", "", "scaling", "fit"},
        {"scaling = Integer", "", "scaling", "integer"},
        {"scaling = stretch", "scaling wants sharp, integer or fit, not 'stretch'", "scaling", "sharp"},
        {"scaling =", "sharp, integer or fit", "scaling", "sharp"},
        {"music_volume = 0", "", "music_volume", "0"},
        {"music_volume = 10", "", "music_volume", "10"},
        {"music_volume = 11", "from 0 to 10", "music_volume", "10"},
        {"effects_volume = 3", "", "effects_volume", "3"},
        {"effects_volume = loud", "from 0 to 10", "effects_volume", "10"},
        {"flashing = reduced", "", "flashing", "reduced"},
        {"flashing = Reduced", "", "flashing", "reduced"},
        {"flashing = full", "", "flashing", "full"},
        {"flashing = none", "flashing wants full or reduced, not 'none'", "flashing", "full"},
        {"flashing =", "full or reduced", "flashing", "full"},
        {"board_url = https://board.example.org", "", "board_url", "https://board.example.org"},
        {"board_url = http://127.0.0.1:8080/", "", "board_url", "http://127.0.0.1:8080/"},
        {"board_url =", "", "board_url", ""},
        {"board_url = ftp://x.org", "starting http:// or https://", "board_url", ""},
        {"board_url = https://", "starting http:// or https://", "board_url", ""},
        {"board_url = https://a b", "starting http:// or https://", "board_url", ""},
        {"board_name = Ace Pilot", "", "board_name", "Ace Pilot"},
        {"board_name = <b>&x", "", "board_name", "<b>&x"},
        {"board_name =", "", "board_name", ""},
        {"board_name = seventeen letters", "up to 16 letters", "board_name", ""},
        {"board_name = \xc3\xa9", "up to 16 letters", "board_name", ""},
        {"", "", "board_url", ""},
        {"key_shot = Space", "", "key_shot", "Space"},
        {"key_shot = left shift", "", "key_shot", "Left Shift"},
        {"key_pause = Return", "", "key_pause", "Return"},
        {"key_shot = Jump", "unknown key name 'Jump'", "key_shot", "Z"},
        {"key_shot =", "unknown key name ''", "key_shot", "Z"},
        {"key_jump = Space", "unknown setting 'key_jump'", "key_shot", "Z"},
        {"volume 5", "no '='", "music_volume", "10"},
        {"# fullscreen = no", "", "fullscreen", "yes"},
        {"", "", "fullscreen", "yes"},
        {"", "", "flashing", "full"},
    };
    for (const LineCase& c : cases) {
        std::vector<std::string> warnings;
        const Options values = ParseOptions(std::string("# settings\n") + c.line + "\n", "s.ini", warnings);
        if (*c.warning) {
            // Asserted rather than expected, because warnings[0] is read next.
            ASSERT_EQ(warnings.size(), 1u) << c.line;
            EXPECT_NE(warnings[0].find("s.ini: line 2: "), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << c.line << ": " << (warnings.empty() ? "" : warnings[0]);
        }
        // Formatting with no previous text writes the settings out afresh, so the value is read in
        // its standard spelling: "key_shot = left shift" comes back as "Left Shift", and the
        // refused "window_scale = 9" comes back as the default auto.
        EXPECT_EQ(ValueIn(FormatOptions(values, ""), c.setting), c.value) << c.line;
    }
}

TEST(OptionsTest, KeysNeverDoTwoThings) {
    // A default that clashes with a chosen key gives way and takes the old key.
    std::vector<std::string> warnings;
    // By default Shot is Z and Second is X. Giving Shot the X key would leave both on X, so Second
    // moves to the freed Z, without a warning since the file itself asks for no clash.
    Options values = ParseOptions("key_shot = X\n", "s.ini", warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(KeyNameOf(values.keys[kActionShot]), "X");
    EXPECT_EQ(KeyNameOf(values.keys[kActionSecond]), "Z");

    // A swap written out in full is fine in either order.
    values = ParseOptions("key_shot = X\nkey_second = Z\n", "s.ini", warnings);
    // The vector is shared by the three parses and not cleared between them here, so a stray
    // warning at this point could upset the count of 1 below.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(KeyNameOf(values.keys[kActionSecond]), "Z");

    // Two lines asking for one key: the later is refused.
    values = ParseOptions("key_shot = Space\nkey_pause = space\n", "s.ini", warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // Key names match whatever their case, while the warning quotes the player's spelling.
    EXPECT_NE(warnings[0].find("line 2: key_pause: 'space' is already the key of key_shot"), std::string::npos);
    EXPECT_EQ(KeyNameOf(values.keys[kActionPause]), "Escape");

    // Binding on screen swaps.
    values = DefaultOptions();
    // Escape belongs to Pause by default, so Up takes it and Pause gets Up's former key.
    BindActionKey(values, kActionUp, KeyIdFromName("Escape"));
    EXPECT_EQ(KeyNameOf(values.keys[kActionUp]), "Escape");
    EXPECT_EQ(KeyNameOf(values.keys[kActionPause]), "Up");
    BindActionKey(values, kActionUp, KeyIdFromName("Escape"));  // the same key again changes nothing
    EXPECT_EQ(KeyNameOf(values.keys[kActionPause]), "Up");
}

TEST(OptionsTest, WritingBackKeepsThePlayersLinesAndAddsTheRest) {
    const std::string previous =
        "# my settings\n"
        "music_volume = 10   \n"
        "\n"
        "# keys for my left hand\n"
        "key_shot = Z\n"
        "mystery = 4\n"
        "key_shot = X\n"  // a repeated line must not bring an old key back
        "flashing = full\n";
    Options values = DefaultOptions();
    values.musicVolume = 4;
    values.flashing = Flashing::Reduced;
    BindActionKey(values, kActionShot, KeyIdFromName("Left Shift"));
    const std::string text = FormatOptions(values, previous);
    // Known settings are rewritten in place, losing trailing spaces, while comments, blank lines
    // and the unknown mystery line stay as they were. Both key_shot lines get the new key, so it
    // does not matter which of them a reader lets win.
    const std::string kept =
        "# my settings\nmusic_volume = 4\n\n# keys for my left hand\nkey_shot = Left Shift\nmystery = 4\n"
        "key_shot = Left Shift\nflashing = reduced\n";
    // Only the front is compared, since settings that the old text lacked are added after it; the
    // two checks below look for some of them.
    EXPECT_EQ(text.substr(0, kept.size()), kept);
    EXPECT_EQ(ValueIn(text, "fullscreen"), "yes");
    EXPECT_EQ(ValueIn(text, "key_pause"), "Escape");
    // What is written reads back as the same options, with no warning but the player's unknown line.
    std::vector<std::string> warnings;
    const Options back = ParseOptions(text, "s.ini", warnings);
    // The one warning is for mystery. The two key_shot lines now agree, so the repeat draws none.
    EXPECT_EQ(warnings.size(), 1u);
    // Both sides are formatted without previous text, so the comparison covers the values alone
    // and not the player's comments.
    EXPECT_EQ(FormatOptions(back, ""), FormatOptions(values, ""));
}

TEST(OptionsTest, SavingIsAtomicAndTheCommandLineDisplayIsNeverWritten) {
    TempCwd cwd;
    SetOptionsFile("settings.ini");
    TempCwd::Write("settings.ini", "# mine\nfullscreen = yes\nwindow_scale = 3\n");
    LoadOptions();
    OverrideDisplayForRun(true, false, true, 1);  // --window --scale 1
    EXPECT_FALSE(options.fullscreen);
    EXPECT_EQ(options.windowScale, 1);
    options.musicVolume = 7;
    ASSERT_TRUE(SaveOptions());
    std::ifstream in("settings.ini");
    std::stringstream text;
    text << in.rdbuf();
    // The volume changed during the run reaches the file, while fullscreen and window_scale keep
    // the file's own yes and 3 although options holds false and 1.
    EXPECT_EQ(ValueIn(text.str(), "music_volume"), "7");
    EXPECT_EQ(ValueIn(text.str(), "fullscreen"), "yes");
    EXPECT_EQ(ValueIn(text.str(), "window_scale"), "3");
    EXPECT_EQ(text.str().rfind("# mine\n", 0), 0u);
    // A save must leave no settings.ini.new behind beside the finished file.
    EXPECT_FALSE(std::filesystem::exists("settings.ini.new"));

    NoteDisplayChosen();  // the player picks the window on screen: now it is theirs
    ASSERT_TRUE(SaveOptions());
    std::ifstream again("settings.ini");
    std::stringstream text2;
    text2 << again.rdbuf();
    EXPECT_EQ(ValueIn(text2.str(), "fullscreen"), "no");
    // The file name and the options are global, so both are put back for later tests.
    SetOptionsFile("");
    options = DefaultOptions();
}

TEST(OptionsTest, VolumesScaleMusicAndEffectsApartAndZeroIsSilence) {
    options = DefaultOptions();
    ApplyOptions();
    EXPECT_EQ(kindGains[0], 1.0f);
    EXPECT_EQ(kindGains[1], 1.0f);
    float previous = 0.0f;
    // Music climbs while effects fall, so swapped gains would fail at the very first step, where
    // music must be silent and effects must not.
    for (int step = 0; step <= kMaxVolume; ++step) {
        options.musicVolume = step;
        options.effectsVolume = kMaxVolume - step;
        ApplyOptions();
        const float music = kindGains[static_cast<int>(SoundKind::Music)];
        EXPECT_EQ(music == 0.0f, step == 0) << step;
        // Step 0 has a gain of zero, so step 1 has nothing to divide by. From there each step is 4
        // dB, a factor of 10^(4/20) = 1.585.
        if (step > 1) {
            EXPECT_NEAR(music / previous, 1.585f, 0.001f) << "even 4 dB steps at " << step;
        }
        previous = music;
        // Effects are set to kMaxVolume - step, so they fall silent at the last step and only
        // there.
        EXPECT_EQ(kindGains[static_cast<int>(SoundKind::Effect)] == 0.0f, step == kMaxVolume);
    }
    // Resetting options alone is not enough: kindGains is global too and would keep the last
    // step's gains without ApplyOptions.
    options = DefaultOptions();
    ApplyOptions();
}
