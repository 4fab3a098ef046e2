// startup.h -- start-up and the shell loop over the program's screens.
#pragma once
#include <string>

#include "app/command_line.h"
#include "export/export_request.h"

// How the kit is set up for this run, from the command line.
struct StartSettings {
    bool headless = false;
    bool fullScreen = true;
    int windowScale = 0;    // a multiple of 640 x 480; 0: the largest that fits the screen
    bool gameOnly = false;  // one game, then Shutdown
    std::string replayFile; // play this replay, then Shutdown
    bool serveReplays = false;  // play the replays named on stdin, then Shutdown
    std::string startFolder;    // where the program was started: relative replay paths start there
    bool autopilot = false; // with gameOnly: the autopilot plays
    char startStage = 0;    // with gameOnly: the first stage, unrecorded; 0 for the usual 's'
    bool exportVideo = false;     // export a replay (headless), then end
    ExportRequest exportRequest;  // what exportVideo exports
    void (*runExport)(const ExportRequest&) = nullptr;  // zorvatto-export's; never returns
};

// Opens the display and sound, checks the data folder and loads what every
// screen shares. On any failure it ends the program (status 1, one line on stderr).
void StartUp(const StartSettings& settings);
// Hangs the pause menu, the replay sign, the frame-rate gauge, the replays and
// the autopilot on the frame pump and the input step, and what they load on
// the way out. StartUp does it; tests
// that pump frames without starting up do it themselves.
void ConnectPumpAndInput();
// Start-up, then the screens, forever; leaves only through Shutdown.
[[noreturn]] void RunShell(const StartSettings& settings);
