// options.cpp -- settings.ini: reading, writing back, and the options in force.
#include "options/options.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/sound.h"

// Keeps the options in force and carries them between the settings text and the platform. Loading
// parses the file over the defaults and prints a warning for each line it rejects; saving puts
// current values into the existing text, so other lines survive. ApplyOptions hands keys, volumes
// and display mode to the platform, and the loading and override functions leave that call to
// their caller. SetOptionsFile has to come before LoadOptions, and OverrideDisplayForRun after it,
// since loading replaces all the options.
Options options;

// windowScale is passed to SetDisplayMode unconverted, so the automatic value and the upper limit
// have to mean the same on both sides.
static_assert(kAutoWindowScale == kLargestWindowScale && kMaxWindowScale == kMaxWindowMultiple,
              "the settings' window sizes are the display's");

namespace {

struct ActionNames {
    const char* setting;
    const char* label;
    const char* defaultKey;  // SDL's name
    int gameKey;             // the game key code it drives
};
// Indexed by KeyAction, so the rows must stay in the order of that enum; Options::keys uses the
// same index.
constexpr ActionNames kActions[kActionCount] = {
    {"key_up", "Up", "Up", kKeyUp},
    {"key_down", "Down", "Down", kKeyDown},
    {"key_left", "Left", "Left", kKeyLeft},
    {"key_right", "Right", "Right", kKeyRight},
    {"key_shot", "Shot", "Z", kKeyZ},
    {"key_second", "Second", "X", kKeyX},
    {"key_pause", "Pause", "Escape", kKeyEscape},
};

// While this is empty, LoadOptions leaves the defaults in place and SaveOptions returns false
// without writing.
std::string optionsFile;
bool displayOverridden = false;
Options fileDisplay;  // the display values the file holds, kept while the command line overrides them

// The carriage return is stripped as well because the file is read in binary mode, where CRLF line
// ends leave one behind. Text of blanks alone becomes empty.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ParseWholeNumber(const std::string& text, int low, int high, int& value) {
    // Three digits at most keep std::stoi from overflowing, and the digit test refuses signs and
    // spaces. "007" passes as 7. A number outside the range has already been stored when false is
    // returned, so callers pass a scratch variable.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

std::string LowerCase(const std::string& text) {
    std::string word;
    // Folds only A to Z, so the result does not depend on the locale and other bytes pass
    // unchanged.
    for (char c : text) word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return word;
}

// Leaves the value untouched when the word is unknown, so a rejected line keeps the earlier
// setting.
bool ParseYesNo(const std::string& text, bool& value) {
    const std::string word = LowerCase(text);
    if (word == "yes" || word == "true" || word == "on" || word == "1") value = true;
    else if (word == "no" || word == "false" || word == "off" || word == "0") value = false;
    else return false;
    return true;
}

// The value text of every known setting.
std::string ValueOf(const Options& values, const std::string& key) {
    if (key == "fullscreen") return values.fullscreen ? "yes" : "no";
    if (key == "window_scale")
        return values.windowScale == kAutoWindowScale ? "auto" : std::to_string(values.windowScale);
    if (key == "scaling") return ScalingName(values.scaling);
    if (key == "music_volume") return std::to_string(values.musicVolume);
    if (key == "effects_volume") return std::to_string(values.effectsVolume);
    if (key == "flashing") return FlashingName(values.flashing);
    if (key == "board_url") return values.boardUrl;
    if (key == "board_name") return values.boardName;
    for (int a = 0; a < kActionCount; ++a)
        if (key == kActions[a].setting) return KeyNameOf(values.keys[a]);
    return "";
}

// The names FormatOptions recognises, in the order it appends missing ones. A new setting needs an
// entry here, a case in ValueOf and a branch in ParseOptions; without the case in ValueOf its
// value would be written empty.
constexpr const char* kSettingOrder[] = {"fullscreen", "window_scale", "scaling", "music_volume", "effects_volume",
                                         "key_up", "key_down", "key_left", "key_right", "key_shot", "key_second",
                                         "key_pause", "flashing", "board_url", "board_name"};

constexpr char kHeader[] =
    "# Zorvatto settings. The game writes this file when you change an option;\n"
    "# your comments stay. The joypad buttons are set on the CONFIGURATION screen.\n"
    "#   fullscreen = yes | no\n"
    "#   window_scale = auto (the largest that fits the screen) | 1 ... 8 (times 640x480)\n"
    "#   scaling = sharp (the largest 4:3 picture, every pixel as wide as the next)\n"
    "#           | integer (whole multiples, black bars) | fit (the largest 4:3 picture, nearest pixel)\n"
    "#   music_volume, effects_volume = 0 (silence) ... 10\n"
    "#   key_... = a key name as SDL names keys: Up, Z, Space, Left Shift, Return ...\n"
    "#   flashing = full | reduced (gentler flashes and fades)\n"
    "#   board_url = the world leaderboard runs are sent to, e.g. https://board.example.org\n"
    "#               (empty: none; the game then uses no network)\n"
    "#   board_name = your name on it: up to 16 letters, digits, spaces or punctuation\n";

// The gain of a volume step: 4 dB a step below 10, and 0 exactly silent.
float GainForStep(int step) {
    // Silence needs its own case: ten rounds of the loop would still leave a gain of about 0.01.
    if (step <= 0) return 0.0f;
    float gain = 1.0f;
    // Step 10 skips the loop and stays at 1.0; step 8 runs it twice and gives about 0.4, which is
    // 8 dB down.
    for (int i = step; i < kMaxVolume; ++i) gain *= 0.63095734f;  // -4 dB
    return gain;
}

}  // namespace

bool IsBoardUrl(const std::string& text) {
    const bool scheme = text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
    // The index of the first character after the scheme: 7 for http and 8 for https. Without a
    // separator the sum wraps to a meaningless index, but the scheme test below returns before it
    // is used.
    const size_t host = text.find("://") + 3;
    if (!scheme || text.size() > kMaxBoardUrl || text.size() <= host || text[host] == '/') return false;
    // Unsigned, so that bytes of non-ASCII text compare as 0x80 and above instead of negative.
    // Spaces and control characters are refused too.
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

bool IsBoardName(const std::string& text) {
    // Spaces at either end are refused because Trim would drop them when the file is read back.
    // The limit counts bytes, which equal characters here since only ASCII passes.
    if (text.empty() || text.size() > kMaxBoardName || text.front() == ' ' || text.back() == ' ') return false;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f) return false;
    return true;
}

Options DefaultOptions() {
    Options values;
    for (int a = 0; a < kActionCount; ++a) values.keys[a] = KeyIdFromName(kActions[a].defaultKey);
    return values;
}

const char* ActionLabel(KeyAction action) { return kActions[action].label; }

const char* ScalingName(Scaling scaling) {
    // Sharp leaves the switch for the final return, which also answers for a value outside the
    // enum.
    switch (scaling) {
        case Scaling::Integer:
            return "integer";
        case Scaling::Fit:
            return "fit";
        case Scaling::Sharp:
            break;
    }
    return "sharp";
}

const char* FlashingName(Flashing flashing) { return flashing == Flashing::Reduced ? "reduced" : "full"; }

void BindActionKey(Options& values, KeyAction action, int keyId) {
    // The action that held this key receives the old key of the one being bound, so no action is
    // left without a key. With Shot on Z and Second on X, binding Second to Z moves Shot to X.
    // This must run before the assignment below, which overwrites the old key.
    for (int a = 0; a < kActionCount; ++a)
        if (a != action && values.keys[a] == keyId) values.keys[a] = values.keys[action];
    values.keys[action] = keyId;
}

// A rejected line adds a warning and leaves its setting as it was, at the default or at what an
// earlier line gave. For settings other than keys, the last valid line wins.
Options ParseOptions(const std::string& text, const std::string& fileName, std::vector<std::string>& warnings) {
    Options values = DefaultOptions();
    // Tells keys the file chose from defaults, since only the former can make a later line clash.
    bool setByFile[kActionCount] = {};
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        // A '#' starts a comment only at the beginning of a line; later in a line it belongs to
        // the value.
        if (line.empty() || line[0] == '#') continue;
        auto warn = [&](const std::string& why) {
            warnings.push_back(fileName + ": line " + std::to_string(lineNumber) + ": " + why);
        };
        // Splits at the first '=', so a board address may contain more of them.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            warn("no '=' (write: name = value)");
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        int number = 0;
        if (key == "fullscreen") {
            if (!ParseYesNo(value, values.fullscreen)) warn("fullscreen wants yes or no, not '" + value + "'");
        } else if (key == "window_scale") {
            if (LowerCase(value) == "auto") values.windowScale = kAutoWindowScale;
            else if (ParseWholeNumber(value, kMinWindowScale, kMaxWindowScale, number)) values.windowScale = number;
            else warn("window_scale wants auto or a whole number from 1 to 8, not '" + value + "'");
        } else if (key == "scaling") {
            const std::string word = LowerCase(value);
            if (word == ScalingName(Scaling::Sharp)) values.scaling = Scaling::Sharp;
            else if (word == ScalingName(Scaling::Integer)) values.scaling = Scaling::Integer;
            else if (word == ScalingName(Scaling::Fit)) values.scaling = Scaling::Fit;
            else warn("scaling wants sharp, integer or fit, not '" + value + "'");
        } else if (key == "music_volume" || key == "effects_volume") {
            int& volume = key == "music_volume" ? values.musicVolume : values.effectsVolume;
            if (ParseWholeNumber(value, 0, kMaxVolume, number)) volume = number;
            else warn(key + " wants a whole number from 0 to 10, not '" + value + "'");
        } else if (key == "flashing") {
            const std::string word = LowerCase(value);
            if (word == FlashingName(Flashing::Full)) values.flashing = Flashing::Full;
            else if (word == FlashingName(Flashing::Reduced)) values.flashing = Flashing::Reduced;
            else warn("flashing wants full or reduced, not '" + value + "'");
        } else if (key == "board_url") {
            // An empty value is accepted and clears the address, which IsBoardUrl alone would
            // refuse.
            if (value.empty() || IsBoardUrl(value)) values.boardUrl = value;
            else warn("board_url wants an address starting http:// or https://, not '" + value + "'");
        } else if (key == "board_name") {
            if (value.empty() || IsBoardName(value)) values.boardName = value;
            else warn("board_name wants up to 16 letters, digits, spaces or punctuation, not '" + value + "'");
        } else {
            int action = 0;
            while (action < kActionCount && key != kActions[action].setting) ++action;
            if (action == kActionCount) {
                warn("unknown setting '" + key + "'");
                continue;
            }
            const int id = KeyIdFromName(value);
            // Zero is the id for an unknown name; it must not be bound.
            if (id == 0) {
                warn(key + ": unknown key name '" + value + "'");
                continue;
            }
            // Looks for another action to which an earlier line gave this key. If "key_shot = X"
            // comes first, Second holds X only by default, so Shot takes X and Second gets Z. A
            // later "key_second = X" is then refused. Since clashes with file-set keys stop here,
            // the binding below can displace only defaults.
            int owner = 0;
            while (owner < kActionCount && !(owner != action && setByFile[owner] && values.keys[owner] == id)) ++owner;
            if (owner < kActionCount) {
                warn(key + ": '" + value + "' is already the key of " + kActions[owner].setting);
                continue;
            }
            // A default that clashes gives way: it takes this action's old key.
            BindActionKey(values, static_cast<KeyAction>(action), id);
            setByFile[action] = true;
        }
    }
    return values;
}

// Goes through the previous text line by line and replaces only lines that assign a known setting.
// Comments, blank lines and unknown names are copied, and each line ends with a newline even if
// the last one had none.
std::string FormatOptions(const Options& values, const std::string& previous) {
    std::string out;
    bool written[std::size(kSettingOrder)] = {};
    std::istringstream in(previous);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = Trim(raw);
        const size_t equals = line.find('=');
        if (!line.empty() && line[0] != '#' && equals != std::string::npos) {
            const std::string key = Trim(line.substr(0, equals));
            // Every line of a known setting gets the value, so a repeated line never
            // brings an old value back at the next start.
            for (size_t k = 0; k < std::size(kSettingOrder); ++k) {
                if (key != kSettingOrder[k]) continue;
                raw = key + " = " + ValueOf(values, key);
                written[k] = true;
            }
        }
        out += raw + "\n";
    }
    // The explanatory header goes only into a new or empty file, so it is not repeated at each
    // save.
    if (previous.empty()) out += kHeader;
    // Settings the text lacked are appended, so a file with only some of them becomes complete at
    // the first save.
    for (size_t k = 0; k < std::size(kSettingOrder); ++k)
        if (!written[k]) out += std::string(kSettingOrder[k]) + " = " + ValueOf(values, kSettingOrder[k]) + "\n";
    return out;
}

void SetOptionsFile(const std::string& path) { optionsFile = path; }

void LoadOptions() {
    options = DefaultOptions();
    // Set before the early returns, so the saved display values are defined even when there is no
    // file.
    fileDisplay = options;
    if (optionsFile.empty()) return;
    std::ifstream in(optionsFile, std::ios::binary);
    if (!in) return;  // no file yet: the defaults
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> warnings;
    options = ParseOptions(text.str(), optionsFile, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "zorvatto: %s\n", warning.c_str());
    fileDisplay = options;
}

bool SaveOptions() {
    if (optionsFile.empty()) return false;
    Options values = options;
    // Display values given for this run only are replaced by the remembered ones in a local copy.
    // The other options are saved as they stand, and the window in use is unaffected.
    if (displayOverridden) {
        values.fullscreen = fileDisplay.fullscreen;
        values.windowScale = fileDisplay.windowScale;
    }
    // The file is read again at each save, so comments and unknown lines added since loading are
    // kept. If it cannot be opened, the text stays empty and a full file with its header is
    // written.
    std::string previous;
    if (std::ifstream in(optionsFile, std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        previous = text.str();
    }
    const std::string text = FormatOptions(values, previous);
    std::string error;
    // On failure the options in memory stay in force, and false tells the caller they were not
    // stored.
    if (!WriteFileAtomically(optionsFile, text.data(), text.size(), error)) {
        std::fprintf(stderr, "zorvatto: %s; the options apply until the game ends\n", error.c_str());
        return false;
    }
    return true;
}

// F11 or Alt+Enter: the player's choice, kept.
void OnDisplayToggled(bool fullscreen) {
    options.fullscreen = fullscreen;
    // Must come before the save: while the override is marked, SaveOptions would write the
    // remembered fullscreen value instead of the one just chosen.
    NoteDisplayChosen();
    SaveOptions();
}

void ApplyOptions() {
    SetDisplayModeHook(OnDisplayToggled);
    // Volumes are stored as steps from 0 to 10 and turned into gains only here.
    SetMixVolumes(GainForStep(options.musicVolume), GainForStep(options.effectsVolume));
    for (int a = 0; a < kActionCount; ++a) BindGameKey(kActions[a].gameKey, options.keys[a]);
    const ScaleRule rule = options.scaling == Scaling::Integer ? ScaleRule::WholeMultiples
                           : options.scaling == Scaling::Fit   ? ScaleRule::Fill
                                                               : ScaleRule::Sharp;
    SetDisplayMode(options.fullscreen, options.windowScale, rule);
}

void OverrideDisplayForRun(bool fullscreenSet, bool fullscreen, bool scaleSet, int windowScale) {
    if (!fullscreenSet && !scaleSet) return;
    // The copy has to be taken before the assignments below, or the run's values would be saved as
    // the player's own. With neither value given, the early return leaves saving as it was.
    fileDisplay = options;
    displayOverridden = true;
    if (fullscreenSet) options.fullscreen = fullscreen;
    if (scaleSet) options.windowScale = windowScale;
}

// From here on SaveOptions writes both fullscreen and windowScale as they stand in options.
void NoteDisplayChosen() { displayOverridden = false; }
