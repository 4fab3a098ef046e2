// main.cpp -- the program's entry point: reads the command line, chooses the
// game's folders and hands over to the shell.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/game_trace.h"
#include "paths/game_paths.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input_devices.h"
#include "shell/command_line.h"
#include "shell/frame_pump.h"
#include "shell/run_stats.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "zorvatto: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) return Fail(2, error);
    // Performance options: frame-time figures at exit, and runs without drawing.
    if (options.stats) {
        StartRunStats();
        std::atexit([] { PrintRunStats(stderr); });
    }
    drawingSkipped = options.noDraw;
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    // Paths given on the command line are relative to where the game was started.
    std::error_code fsError;
    fs::path captureDir = fs::absolute(options.captureDir, fsError);
    if (!options.inputScript.empty()) {
        std::ifstream in(options.inputScript, std::ios::binary);
        if (!in) return Fail(2, "cannot read the input script " + options.inputScript);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<InputScriptLine> lines;
        if (!ParseInputScript(text.str(), lines, error)) return Fail(2, options.inputScript + ": " + error);
        UseInputScript(std::move(lines));
    }
    if (!options.captures.empty()) {
        fs::create_directories(captureDir, fsError);
        if (fsError) return Fail(1, "cannot create the capture folder " + captureDir.string());
    }

    if (!options.traceFile.empty()) {
        fs::path tracePath = fs::absolute(options.traceFile, fsError);
        if (!OpenGameTrace(tracePath.c_str())) return Fail(1, "cannot write the trace file " + tracePath.string());
    }

    gamePaths = ResolveGamePaths(RequestFromEnvironment(options.root, options.saveDir));
    // Paths of the command line are the player's, relative to where the game was started.
    const std::string replayPath =
        options.replayFile.empty() ? std::string() : fs::absolute(options.replayFile, fsError).string();
    // The game reads its resources by paths relative to the folder that holds data/res.
    if (chdir(gamePaths.resourceRoot.c_str()) != 0)
        return Fail(1, "cannot enter the game folder " + gamePaths.resourceRoot);

    if (options.headless) UseVirtualClock(0);
    if (options.clockSet) PinCalendar(options.clockSeconds);

    PumpRunOptions pumpOptions;
    pumpOptions.captures = options.captures;
    pumpOptions.captureDir = captureDir.string();
    pumpOptions.frameLimitSet = options.frameLimitSet;
    pumpOptions.frameLimit = options.frameLimit;
    SetPumpRunOptions(pumpOptions);

    StartSettings settings;
    settings.headless = options.headless;
    settings.fullScreen = !options.windowed;
    settings.windowScale = options.scale;
    settings.gameOnly = options.gameOnly;
    settings.autopilot = options.autopilot;
    settings.startStage = options.startStage;
    settings.replayFile = replayPath;
    RunShell(settings);
}
