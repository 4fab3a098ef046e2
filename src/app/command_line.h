// command_line.h -- the options the game is started with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "frame/frame_pump.h"

struct CommandLine {
    bool help = false;
    bool version = false;        // print the name and version, then quit
    bool headless = false;       // no window, no audio device, virtual clock
    bool windowed = false;       // a window instead of full screen
    bool fullscreen = false;     // full screen whatever the settings say
    bool scaleSet = false;
    int scale = 0;               // window size as a multiple of 640 x 480; 0: the largest that fits
    std::string inputScript;     // keys and joypad from this file
    std::vector<FrameRange> captures;
    std::string captureDir = "captures";
    bool frameLimitSet = false;
    uint32_t frameLimit = 0;     // shut down when the frame counter reaches it
    bool clockSet = false;
    int64_t clockSeconds = 0;    // the calendar starts here
    std::string root;            // portable: resources in root/data/res, saves in root/data/sd
    std::string saveDir;         // the saves and the lock in this folder for one run
    bool gameOnly = false;       // play one game at once, then quit
    std::string traceFile;       // one line of game state per game frame
    std::string replayFile;      // play this replay, then quit
    bool serveReplays = false;   // play the replays named on stdin, each in a fresh process copy
    bool autopilot = false;      // the autopilot plays the game (with --game)
    char startStage = 0;         // start the game at this stage, unrecorded (with --game); 0: 's'
    // Exporting a replay to a video or sound file.
    std::string exportReplay;    // the replay to export; empty: no export
    std::string exportOut;       // OUT.mp4, OUT.webm, OUT.mkv or OUT.wav
    int videoScale = 1;          // picture size as a multiple of 640 x 480 (1-4)
    bool replaySign = false;     // keep the blinking replay sign in the video
    bool soundSet = false;
    ExportSound exportSound = ExportSound::All;  // the whole mix, the music alone or the effects alone
    bool quiet = false;          // no progress and no closing line
    int progressFd = -1;         // plain progress lines on this descriptor (for the replay browser)
    // Sending a replay to a world leaderboard (through zorvatto-submit).
    std::string submitReplay;    // the replay to send; empty: none
    std::string boardUrl;        // the board; empty: board_url from the settings
    std::string boardName;       // the player's name; empty: board_name from the settings
    // Performance options: frame-time figures at exit, and runs without drawing.
    bool stats = false;          // print frame intervals, start-up time and peak memory at exit
    bool noDraw = false;         // skip all drawing; the game's course is unchanged
};

// Whose command line: the game's, or zorvatto-export's, which names its
// replay and output file as plain arguments (and takes the game's
// --export-video command line as it stands, for the game hands it over).
enum class CommandLineOf { Game, Exporter };

// Parses argv; on an error, returns false with a one-line `error`.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error,
                      CommandLineOf program = CommandLineOf::Game);
// Parses "10,20,100-120".
bool ParseFrameList(const std::string& text, std::vector<FrameRange>& out);
bool IsCaptureFrame(const CommandLine& commandLine, uint32_t frame);
const char* UsageText();
const char* ExporterUsageText();
