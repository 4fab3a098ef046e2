// command_line.cpp -- reads the game's command-line options.
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Reads a plain decimal number no larger than limit. The digit check comes first because strtoull
// alone would take leading spaces and signs, and would turn -1 into a huge value. Nineteen digits
// are at most 9999999999999999999, which still fits in 64 bits; leading zeros count towards the
// nineteen. On failure value is left as it was.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for a new one.
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed > limit) return false;
    value = parsed;
    return true;
}

}  // namespace

// Turns a comma-separated list into inclusive ranges, in the order given: 10,20,100-120 becomes
// {10,10}, {20,20} and {100,120}. Ranges may overlap and need not be sorted. When it returns
// false, out may still hold the items read before the bad one, so callers must not use it then.
bool ParseFrameList(const std::string& text, std::vector<FrameRange>& out) {
    out.clear();
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        uint64_t first = 0, last = 0;
        // Only the first dash splits the item. For 1-2-3 the second half is 2-3, which
        // ParseUnsigned refuses because of its dash; -5 and 5- fail on an empty half, and 20-10
        // fails because it runs backwards.
        size_t dash = item.find('-');
        if (dash == std::string::npos) {
            if (!ParseUnsigned(item, 0xffffffffu, first)) return false;
            last = first;
        } else if (!ParseUnsigned(item.substr(0, dash), 0xffffffffu, first) ||
                   !ParseUnsigned(item.substr(dash + 1), 0xffffffffu, last) || last < first) {
            return false;
        }
        out.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
    }
    // getline yields no item after a final comma, so 10, would pass without this test, while the
    // gap in 10,,20 does arrive as an empty item and is refused in the loop. An empty text gives
    // no items, and out.empty() being tested first keeps back() from being called on it.
    return !out.empty() && text.back() != ',';
}

// Both ends of a range count, so 100-120 matches 121 frames. With no captures the answer is false.
// The list is searched from the start on each call.
bool IsCaptureFrame(const CommandLine& commandLine, uint32_t frame) {
    for (const FrameRange& range : commandLine.captures)
        if (frame >= range.first && frame <= range.last) return true;
    return false;
}

namespace {

// One option: a flag sets a member, a text is kept as it is, and the others
// are read (and checked) by their own reader; --export-video takes two values.
struct OptionRule {
    const char* name;
    const char* alias = nullptr;
    // ParseCommandLine looks at flag first, then text, then pair, and calls read without a null
    // check when the others are unset. Each rule must therefore set exactly one of flag, text,
    // read and pair.
    bool CommandLine::*flag = nullptr;
    std::string CommandLine::*text = nullptr;
    // A reader checks the value and stores it in out, or returns false with error filled in;
    // ParseCommandLine passes that message on unchanged.
    bool (*read)(const std::string& value, CommandLine& out, std::string& error) = nullptr;
    bool (*pair)(const std::string& first, const std::string& second, CommandLine& out, std::string& error) = nullptr;
    // Completes the message "--export-video needs ..." when values are missing, so a rule with
    // pair must set it too: a null here would be appended to a string.
    const char* pairNeeds = nullptr;
};

// The word auto skips the number parsing and leaves number at 0, so a stored scale of 0 means
// auto. A typed 0 is refused, which keeps that value unambiguous. scaleSet lets an explicit auto
// be told from an option that was not given.
bool ReadScale(const std::string& text, CommandLine& out, std::string& error) {
    uint64_t number = 0;
    if (text != "auto" && (!ParseUnsigned(text, 8, number) || number < 1)) {
        error = "--scale wants auto or a whole number from 1 to 8, not '" + text + "'";
        return false;
    }
    out.scale = static_cast<int>(number);
    out.scaleSet = true;
    return true;
}

// The list is parsed straight into out.captures, and ParseFrameList clears it first, so a second
// --capture replaces the earlier one and does not add to it.
bool ReadCaptures(const std::string& text, CommandLine& out, std::string& error) {
    if (ParseFrameList(text, out.captures)) return true;
    error = "--capture wants frames like 10,20,100-120, not '" + text + "'";
    return false;
}

// Zero is accepted as a count, so frameLimitSet, not the number, says whether there is a limit.
bool ReadFrameLimit(const std::string& text, CommandLine& out, std::string& error) {
    uint64_t number = 0;
    if (!ParseUnsigned(text, 0xffffffffu, number)) {
        error = "--frames wants a frame count, not '" + text + "'";
        return false;
    }
    out.frameLimitSet = true;
    out.frameLimit = static_cast<uint32_t>(number);
    return true;
}

// The limit is 2 to the power 40 less 1, about 1.1 million million seconds, so the cast to a
// signed 64-bit value cannot change the number. Zero is a valid start, hence the separate
// clockSet.
bool ReadClock(const std::string& text, CommandLine& out, std::string& error) {
    uint64_t number = 0;
    if (!ParseUnsigned(text, 0xffffffffffull, number)) {
        error = "--clock wants seconds since 1970, not '" + text + "'";
        return false;
    }
    out.clockSet = true;
    out.clockSeconds = static_cast<int64_t>(number);
    return true;
}

bool ReadVideoScale(const std::string& text, CommandLine& out, std::string& error) {
    uint64_t number = 0;
    if (!ParseUnsigned(text, 4, number) || number < 1) {
        error = "--video-scale wants a whole number from 1 to 4, not '" + text + "'";
        return false;
    }
    out.videoScale = static_cast<int>(number);
    return true;
}

// The words must match exactly, including case. soundSet is needed because all is also a value one
// can ask for: it lets ParseCommandLine refuse --sound all without an export.
bool ReadExportSound(const std::string& text, CommandLine& out, std::string& error) {
    const struct {
        const char* word;
        ExportSound sound;
    } kSounds[] = {{"all", ExportSound::All}, {"music", ExportSound::Music}, {"effects", ExportSound::Effects}};
    for (const auto& entry : kSounds) {
        if (text == entry.word) {
            out.exportSound = entry.sound;
            out.soundSet = true;
            return true;
        }
    }
    error = "--sound wants all, music or effects, not '" + text + "'";
    return false;
}

// Descriptors 0, 1 and 2 are standard input, output and error, so counting starts at 3. Only the
// number is checked here, up to 1048576; whether the descriptor is open is not tested.
// ParseCommandLine takes a progressFd of 0 or more as a sign that the option was given.
bool ReadProgressFd(const std::string& text, CommandLine& out, std::string& error) {
    uint64_t number = 0;
    if (!ParseUnsigned(text, 1 << 20, number) || number < 3) {
        error = "--progress-fd wants an open file descriptor from 3 up, not '" + text + "'";
        return false;
    }
    out.progressFd = static_cast<int>(number);
    return true;
}

// The length is tested before the letter, so sa is not accepted for its first character and an
// empty text is refused. Capitals are refused as well. The stored letter doubles as the mark that
// the option was given, since ParseCommandLine tests startStage for being nonzero.
bool ReadStartStage(const std::string& text, CommandLine& out, std::string& error) {
    if (text.size() != 1 || std::string("sanbcdefghil").find(text[0]) == std::string::npos) {
        error = "--start-stage wants a stage letter (s a n b c d e f g h i l), not '" + text + "'";
        return false;
    }
    out.startStage = text[0];
    return true;
}

// A non-empty exportReplay is how ParseCommandLine recognises an export, so an empty name must be
// refused here; otherwise the request would look as if it had never been made.
bool ReadExport(const std::string& replay, const std::string& outFile, CommandLine& out, std::string& error) {
    if (replay.empty() || outFile.empty()) {
        error = "--export-video needs a replay and an output file";
        return false;
    }
    out.exportReplay = replay;
    out.exportOut = outFile;
    return true;
}

// Both programs look options up in this one table. A new option needs a row here and a line in the
// usage texts, which are written by hand. The designated initialisers must follow the order of the
// members in OptionRule.
const OptionRule kOptions[] = {
    {.name = "--help", .alias = "-h", .flag = &CommandLine::help},
    {.name = "--version", .flag = &CommandLine::version},
    {.name = "--headless", .flag = &CommandLine::headless},
    {.name = "--window", .flag = &CommandLine::windowed},
    {.name = "--fullscreen", .flag = &CommandLine::fullscreen},
    {.name = "--scale", .read = ReadScale},
    {.name = "--input", .text = &CommandLine::inputScript},
    {.name = "--capture", .read = ReadCaptures},
    {.name = "--capture-dir", .text = &CommandLine::captureDir},
    {.name = "--frames", .read = ReadFrameLimit},
    {.name = "--clock", .read = ReadClock},
    {.name = "--root", .text = &CommandLine::root},
    {.name = "--save-dir", .text = &CommandLine::saveDir},
    {.name = "--game", .flag = &CommandLine::gameOnly},
    {.name = "--trace", .text = &CommandLine::traceFile},
    {.name = "--replay", .text = &CommandLine::replayFile},
    {.name = "--serve-replays", .flag = &CommandLine::serveReplays},
    {.name = "--autopilot", .flag = &CommandLine::autopilot},
    {.name = "--stats", .flag = &CommandLine::stats},
    {.name = "--no-draw", .flag = &CommandLine::noDraw},
    {.name = "--export-video", .pair = ReadExport, .pairNeeds = "a replay and an output file"},
    {.name = "--video-scale", .read = ReadVideoScale},
    {.name = "--replay-sign", .flag = &CommandLine::replaySign},
    {.name = "--sound", .read = ReadExportSound},
    {.name = "--quiet", .flag = &CommandLine::quiet},
    {.name = "--progress-fd", .read = ReadProgressFd},
    {.name = "--start-stage", .read = ReadStartStage},
    {.name = "--submit", .text = &CommandLine::submitReplay},
    {.name = "--board", .text = &CommandLine::boardUrl},
    {.name = "--name", .text = &CommandLine::boardName},
};

// Names are compared whole, so neither shortened names nor the form --scale=2 are found; a value
// is a separate argument. The result points into the constant table and stays valid, and is null
// for an unknown option.
const OptionRule* FindOption(const std::string& option) {
    for (const OptionRule& rule : kOptions)
        if (option == rule.name || (rule.alias && option == rule.alias)) return &rule;
    return nullptr;
}

}  // namespace

// Works in two stages: the loop stores each argument through its rule, then the checks below look
// at the combination. Since those run after the loop, the order of the options does not matter to
// them. The first problem found ends the parsing with one message in error, and out is then only
// partly filled. A repeated option with a value overwrites the earlier one.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error,
                      CommandLineOf program) {
    // The later checks tell whether an option was given by comparing members with their defaults,
    // so nothing from an earlier call may remain.
    out = CommandLine{};
    const bool exporter = program == CommandLineOf::Exporter;
    std::vector<std::string> files;  // the exporter's REPLAY and OUT
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // For the exporter, anything that does not look like an option is a file name, including a
        // lone dash and an empty argument; empty names are refused after the loop. Following --,
        // names starting with a dash work too, as in -- -a.am out.mp4. The game itself has no
        // plain arguments, so there a bare word ends up as an unknown option.
        if (exporter && (optionsEnded || option.empty() || option[0] != '-' || option == "-")) {
            files.push_back(option);
            continue;
        }
        if (exporter && option == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = FindOption(option);
        if (!rule) {
            error = "unknown option '" + option + "' (try --help)";
            return false;
        }
        if (rule->flag) {
            out.*rule->flag = true;
            continue;
        }
        // For --export-video r.am o.mp4, argc is 4 and i is 1: 1 + 2 is 3, below 4, so both values
        // exist. Without o.mp4, argc is 3 and the option is refused before argv is read too far.
        const int count = rule->pair ? 2 : 1;
        if (i + count >= argc) {
            error = rule->pair ? option + " needs " + rule->pairNeeds : option + " needs a value";
            return false;
        }
        // The value is taken whatever it looks like, even if it starts with a dash. i moves past
        // it here and past a pair's second value below, so the loop's own step lands on the next
        // option.
        const std::string text = argv[++i];
        if (rule->text) {
            out.*rule->text = text;
        } else if (rule->pair) {
            if (!rule->pair(text, argv[++i], out, error)) return false;
        } else if (!rule->read(text, out, error)) {
            return false;
        }
    }
    if (exporter && !files.empty()) {
        // An exportReplay already set means --export-video was used as well, which would name the
        // export twice, so that is refused along with a wrong number of files or an empty name.
        if (files.size() != 2 || !out.exportReplay.empty() || files[0].empty() || files[1].empty()) {
            error = "give one replay and one output file: zorvatto-export REPLAY OUT (try --help)";
            return false;
        }
        out.exportReplay = files[0];
        out.exportOut = files[1];
    }
    // Asking for help or the version needs no files, so these two pass without them.
    if (exporter && out.exportReplay.empty() && !out.help && !out.version) {
        error = "give a replay and an output file: zorvatto-export REPLAY OUT (try --help)";
        return false;
    }
    if (out.windowed && out.fullscreen) {
        error = "--window and --fullscreen contradict each other";
        return false;
    }
    // Computed only after the exporter's files have been copied into out, so both programs and
    // both ways of asking for an export go through the same checks below.
    const bool exporting = !out.exportReplay.empty();
    // videoScale has no flag of its own: a value other than 1 counts as given. The others are seen
    // through their flags or a descriptor that is not negative.
    if (!exporting && (out.videoScale != 1 || out.replaySign || out.soundSet || out.quiet || out.progressFd >= 0)) {
        error = "--video-scale, --replay-sign, --sound, --quiet and --progress-fd go with --export-video";
        return false;
    }
    if (exporting && (out.gameOnly || !out.replayFile.empty() || out.noDraw)) {
        error = "--export-video plays its replay itself and draws every frame: drop --game, --replay and --no-draw";
        return false;
    }
    const bool submitting = !out.submitReplay.empty();
    // An empty text counts as not given, for --submit as well as for --board and --name.
    if (!submitting && (!out.boardUrl.empty() || !out.boardName.empty())) {
        error = "--board and --name go with --submit";
        return false;
    }
    if (submitting && (exporting || out.gameOnly || !out.replayFile.empty())) {
        error = "--submit sends a replay and plays nothing: drop --export-video, --game and --replay";
        return false;
    }
    if (out.serveReplays && (!out.headless || exporting || submitting || out.gameOnly || !out.replayFile.empty())) {
        error = "--serve-replays plays the replays named on its input headless: add --headless, and drop "
                "--export-video, --submit, --game and --replay";
        return false;
    }
    // This also keeps the two options away from exporting, submitting and serving replays: they
    // need --game, and the checks above have already refused --game together with any of those.
    if ((out.autopilot || out.startStage) && !out.gameOnly) {
        error = "--autopilot and --start-stage play a game: add --game";
        return false;
    }
    return true;
}

// Adjacent literals join into one constant string, so each line needs its own \n and the caller
// must not free the result. The ranges and stage letters quoted here repeat the limits in
// ReadScale, ReadVideoScale and ReadStartStage, and must be changed together with them.
const char* UsageText() {
    return "Usage: zorvatto [OPTION]...\n"
           "Zorvatto, an arcade shooter. By default the arrow keys steer, Z fires the beam, X is the\n"
           "second button and Escape pauses. Keys can be changed, as can volumes and the display, on\n"
           "the title's OPTIONS screen or in settings.ini (see the manual page); the game's hints then\n"
           "name the keys chosen. F11 or Alt+Enter switches full screen and window.\n"
           "\n"
           "  --window             play in a window for this run (the settings say full screen or not)\n"
           "  --fullscreen         play full screen for this run\n"
           "  --scale N            window size as N times 640x480 for this run (1-8), or auto: the\n"
           "                       largest that fits the screen; a size that does not fit is lowered\n"
           "  --root DIR           portable mode: resources from DIR/data/res, saves in DIR/data/sd\n"
           "  --save-dir DIR       keep the saves (high scores, replays, joypad settings) in DIR\n"
           "                       for this run (default: $XDG_DATA_HOME/zorvatto, that is\n"
           "                       ~/.local/share/zorvatto)\n"
           "  --headless           no window and no sound; a virtual clock runs frames as fast\n"
           "                       as the machine allows with unchanged game timing\n"
           "  --input FILE         keys and joypad from an input script: lines 'FRAME KEY...'\n"
           "                       (UP DOWN LEFT RIGHT Z X ESC PAD0...PAD15, '-' for none, '#' comment)\n"
           "  --capture LIST       save the frames presented at these frame counts, e.g. 10,20,100-120\n"
           "  --capture-dir DIR    where captures go (default: captures)\n"
           "  --frames N           quit normally when the frame counter reaches N\n"
           "  --clock SECONDS      the calendar starts at SECONDS since 1970\n"
           "  --game               play one game at once (no logo, no title), then quit\n"
           "  --replay FILE        play a replay file (r*.am in the save folder), print how it ended,\n"
           "                       then quit; hold X (Second) in a window to watch at four times the speed\n"
           "  --export-video REPLAY OUT\n"
           "                       export a replay to OUT.mp4 (H.264 + AAC), OUT.webm (VP9 + Opus),\n"
           "                       OUT.mkv (H.264 + Opus) or OUT.wav (the sound alone, the exact mix):\n"
           "                       one video frame per game frame at 31.25 frames a second, with the\n"
           "                       game's own sound at full volume; no window or sound device needed.\n"
           "                       Written as OUT.part and renamed when complete. Made by\n"
           "                       zorvatto-export, beside the game (man 6 zorvatto-export)\n"
           "  --video-scale N      with --export-video: pictures N times 640x480 (1-4, sharp pixels)\n"
           "  --replay-sign        with --export-video: keep the blinking REPLAY sign\n"
           "  --sound WHICH        with --export-video: all (the whole mix, the default), music or\n"
           "                       effects (that part of the mix alone, at the level it has in it)\n"
           "  --quiet              with --export-video: no progress line and no closing line\n"
           "  --progress-fd FD     with --export-video: 'progress FRAME ESTIMATE' lines on FD\n"
           "  --submit REPLAY      send a replay to a world leaderboard, which proves its score by\n"
           "                       playing it, and wait for the verdict (made by zorvatto-submit)\n"
           "  --board URL          with --submit: the board (default: board_url in settings.ini)\n"
           "  --name NAME          with --submit: your name on it, up to 16 characters (default:\n"
           "                       board_name in settings.ini; the OPTIONS screen sets both, and LEFT\n"
           "                       in the replay browser sends the chosen replay there too)\n"
           "  --serve-replays      with --headless: play the replay files named on standard input,\n"
           "                       one a line, each in a fresh copy of the game with the resources\n"
           "                       read once; after each its closing line, the game it played\n"
           "                       ('run: seed=S changes=N digest=D'), then 'played STATUS'\n"
           "                       (0 played, 1 not playable: the reason on stderr). For a\n"
           "                       leaderboard's verifiers (zorvatto-board)\n"
           "  --trace FILE         write the game state of every game frame to FILE (JSON lines)\n"
           "  --stats              print frame-interval percentiles, start-up time and peak memory at exit\n"
           "  --no-draw            skip all drawing (the game runs the same; for fast replays)\n"
           "  --autopilot          with --game: a bot plays (deterministic, recorded as a replay)\n"
           "  --start-stage L      with --game: start at stage L (s a n b c d e f g h i l); no replay,\n"
           "                       no high-score entry\n"
           "  --help               show this text\n"
           "  --version            print the name and version, then quit\n"
           "\n"
           "Resources are read from data/res beside the program, or once installed from the\n"
           "share folder (/usr/share/games/zorvatto). Exit status: 0 after a normal quit,\n"
           "1 when the game cannot start or finds a damaged file, 2 for a bad command line or\n"
           "input script. The manual page (man 6 zorvatto) says more.\n";
}

// Lists the options meant for the exporter, but does not limit them: ParseCommandLine uses the
// same table for both programs, so --window, for example, is accepted though it is not named here.
// Changes to the shared options have to be made in UsageText as well.
const char* ExporterUsageText() {
    return "Usage: zorvatto-export [OPTION]... REPLAY OUT\n"
           "Plays a Zorvatto replay headless into a video or sound file: OUT.mp4 (H.264 + AAC),\n"
           "OUT.webm (VP9 + Opus), OUT.mkv (H.264 + Opus) or OUT.wav (the sound alone, the exact mix).\n"
           "One video frame per game frame at 31.25 frames a second, with the game's own sound at\n"
           "full volume; no window or sound device needed. The file is written as OUT.part and\n"
           "renamed when complete; a failure or Ctrl-C leaves nothing. `zorvatto --export-video\n"
           "REPLAY OUT` and the game's replay browser run this program.\n"
           "\n"
           "  --video-scale N      pictures N times 640x480 (1-4, sharp pixels)\n"
           "  --replay-sign        keep the blinking REPLAY sign\n"
           "  --sound WHICH        all (the whole mix, the default), music or effects (that part\n"
           "                       of the mix alone, at the level it has in it)\n"
           "  --quiet              no progress line and no closing line\n"
           "  --progress-fd FD     'progress FRAME ESTIMATE' lines on descriptor FD\n"
           "  --frames N           end the file after N frames\n"
           "  --root DIR           portable mode: resources from DIR/data/res, the table from DIR/data/sd\n"
           "  --save-dir DIR       read the high-score table (its top score is shown) from DIR\n"
           "  --serve-replays      with --headless: play the replay files named on standard input,\n"
           "                       one a line, each in a fresh copy of the game with the resources\n"
           "                       read once; after each its closing line, the game it played\n"
           "                       ('run: seed=S changes=N digest=D'), then 'played STATUS'\n"
           "                       (0 played, 1 not playable: the reason on stderr). For a\n"
           "                       leaderboard's verifiers (zorvatto-board)\n"
           "  --trace FILE         write the game state of every game frame to FILE (JSON lines)\n"
           "  --stats              print start-up time and peak memory at exit\n"
           "  --help               show this text\n"
           "  --version            print the name and version, then quit\n"
           "\n"
           "Exit status: 0 with the file in place, 1 when the replay is missing or damaged or the\n"
           "file cannot be written (one line on stderr, no file), 2 for a bad command line.\n"
           "The manual page (man 6 zorvatto-export) says more.\n";
}
