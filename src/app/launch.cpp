// launch.cpp -- Launch: the command line read, the game's folders chosen, the shell started.
#include "app/launch.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "build_settings.h"
#include "export/board_job.h"
#include "export/export_job.h"
#include "frame/frame_pump.h"
#include "frame/run_stats.h"
#include "frame/shutdown.h"
#include "options/options.h"
#include "paths/game_paths.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input_devices.h"
#include "play/game_trace.h"

namespace fs = std::filesystem;

namespace {

// Turns the argument list into a running program. Launch parses it, answers help and version,
// hands an export or a submission to its own program, then resolves folders and options, fills
// StartSettings and enters RunShell, which does not return. Relative paths from the command line
// have to be used or made absolute before ChangeFolder, since the working directory moves there.
// Failures found here go through Fail: one line on stderr, with status 2 for unusable arguments
// and 1 when a file, folder or program cannot be used.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    return status;
}

// Sends a replay to a leaderboard with zorvatto-submit beside the game (the game
// itself links no network library): the same process, so its output and exit
// status are the submission's. Returns only when it cannot.
int HandOverToSubmitter(const CommandLine& commandLine, const std::string& replayPath) {
    // The command line wins over the settings, so LoadOptions must have run before this call.
    const std::string url = commandLine.boardUrl.empty() ? options.boardUrl : commandLine.boardUrl;
    const std::string name = commandLine.boardName.empty() ? options.boardName : commandLine.boardName;
    if (url.empty()) return Fail(2, "no leaderboard to send to: give --board URL, or set board_url in settings.ini");
    if (name.empty()) return Fail(2, "no name to send with it: give --name NAME, or set board_name in settings.ini");
    const std::string submitter = SubmitterPath();
    std::string error = SubmitterMissing(submitter);
    if (!error.empty()) return Fail(1, error);
    // By the usual convention "--" ends the options, so a board address beginning with a dash is
    // not taken for one. Reaching the next line means the replacement failed.
    ReplaceProgram(submitter, {"zorvatto", "--name", name, "--", replayPath, url}, error);
    return Fail(1, "cannot start " + submitter + ": " + error);
}

// "zorvatto-export", or "zorvatto" when the game handed its command line over.
std::string NameFromArgument(const char* argument) {
    // A path such as bin/zorvatto-export gives "zorvatto-export". A null argument, or one ending
    // in a slash, leaves no file name and takes the fallback.
    const std::string name = fs::path(argument ? argument : "").filename().string();
    return name.empty() ? "zorvatto-export" : name;
}

}  // namespace

int Launch(int argc, char** argv, const Launcher& launcher) {
    const bool exporter = launcher.program == CommandLineOf::Exporter;
    // Set before parsing, so that even a parse error is printed under the exporter's name.
    if (exporter) programName = NameFromArgument(argc > 0 ? argv[0] : nullptr);
    CommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(argc, argv, commandLine, error, launcher.program)) return Fail(2, error);
    if (commandLine.help) {
        std::fputs(exporter ? ExporterUsageText() : UsageText(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("%s %s\n", exporter ? "zorvatto-export" : "zorvatto", kGameVersion);
        return 0;
    }
    const bool exporting = !commandLine.exportReplay.empty();
    ExportFormat exportFormat = ExportFormat::Mp4;
    // Checked before the handover, so a bad file ending is refused without starting the exporter.
    // The call also fills in exportFormat for the request built below.
    if (exporting && !ExportFormatForPath(commandLine.exportOut, exportFormat))
        return Fail(2, "cannot export to " + commandLine.exportOut + ": name it " + SupportedExportExtensions());
    // A null runExport marks the game. The arguments go over as they came, less the program name,
    // and control comes back only if the handover failed.
    if (exporting && !launcher.runExport) {
        HandOverToExporter(std::vector<std::string>(argv + 1, argv + argc), error);
        return Fail(1, error);
    }

    // Performance options: frame-time figures at exit, and runs without drawing.
    if (commandLine.stats) {
        StartRunStats();
        // A run ends inside RunShell, not by returning here, so the figures are printed from an
        // exit handler. It also runs when a later Fail ends main.
        std::atexit([] { PrintRunStats(stderr); });
    }
    drawingSkipped = commandLine.noDraw;

    // Paths given on the command line are relative to where the game was started.
    std::error_code fsError;
    // Remembered before ChangeFolder, because ServeReplays resolves the paths it reads from stdin
    // against it much later.
    const std::string startFolder = fs::current_path(fsError).string();
    fs::path captureDir = fs::absolute(commandLine.captureDir, fsError);
    if (!commandLine.inputScript.empty()) {
        // Opened by the name as given, which works only while the start folder is still current.
        std::ifstream in(commandLine.inputScript, std::ios::binary);
        if (!in) return Fail(2, "cannot read the input script " + commandLine.inputScript);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<InputScriptLine> lines;
        if (!ParseInputScript(text.str(), lines, error)) return Fail(2, commandLine.inputScript + ": " + error);
        UseInputScript(std::move(lines));
    }
    if (!commandLine.captures.empty()) {
        // A folder that already exists is no error, and success clears whatever an earlier call
        // left in fsError.
        fs::create_directories(captureDir, fsError);
        if (fsError) return Fail(1, "cannot create the capture folder " + captureDir.string());
    }

    if (!commandLine.traceFile.empty()) {
        fs::path tracePath = fs::absolute(commandLine.traceFile, fsError);
        if (!OpenGameTrace(tracePath.c_str())) return Fail(1, "cannot write the trace file " + tracePath.string());
    }

    gamePaths = ResolveGamePaths(RequestFromEnvironment(commandLine.root, commandLine.saveDir));
    // The player's options; the command line's display holds for this run only.
    if (!gamePaths.configDir.empty()) SetOptionsFile((fs::path(gamePaths.configDir) / "settings.ini").string());
    LoadOptions();
    // Runs after loading, so the command line wins. Windowed alone passes true, false; full screen
    // passes true, true; with neither, the first argument is false and the loaded choice stands.
    OverrideDisplayForRun(commandLine.windowed || commandLine.fullscreen, commandLine.fullscreen,
                          commandLine.scaleSet, commandLine.scale);
    // Placed after LoadOptions for the board settings, and before any display, clock or game
    // folder is set up.
    if (!commandLine.submitReplay.empty())
        return HandOverToSubmitter(commandLine, fs::absolute(commandLine.submitReplay, fsError).string());
    ApplyOptions();
    // Paths of the command line are the player's, relative to where the game was started.
    const std::string replayPath =
        commandLine.replayFile.empty() ? std::string() : fs::absolute(commandLine.replayFile, fsError).string();
    const std::string exportReplayPath = exporting ? fs::absolute(commandLine.exportReplay, fsError).string() : "";
    const std::string exportOutPath = exporting ? fs::absolute(commandLine.exportOut, fsError).string() : "";
    // The game reads its resources by paths relative to the folder that holds data/res.
    if (!ChangeFolder(gamePaths.resourceRoot))
        return Fail(1, "cannot enter the game folder " + gamePaths.resourceRoot);

    // An export counts as headless even without that option, here and in the settings below.
    if (commandLine.headless || exporting) UseVirtualClock(0);
    if (commandLine.clockSet) PinCalendar(commandLine.clockSeconds);

    PumpRunOptions pumpOptions;
    pumpOptions.captures = commandLine.captures;
    pumpOptions.captureDir = captureDir.string();
    // With a limit of 600, an ordinary run passes 600 to the pump; an export leaves the pump
    // unlimited and carries the 600 in its request.
    pumpOptions.frameLimitSet = commandLine.frameLimitSet && !exporting;  // an export ends its file there itself
    pumpOptions.frameLimit = commandLine.frameLimit;
    SetPumpRunOptions(pumpOptions);

    // RunShell tests the modes in a fixed order: single game, export, replay file, served replays,
    // then the title loop. The first one set wins.
    StartSettings settings;
    settings.headless = commandLine.headless || exporting;
    // Display values come from options, not commandLine, so this must follow the override above.
    settings.fullScreen = options.fullscreen;
    settings.windowScale = options.windowScale;
    settings.gameOnly = commandLine.gameOnly;
    settings.autopilot = commandLine.autopilot;
    settings.startStage = commandLine.startStage;
    settings.replayFile = replayPath;
    settings.serveReplays = commandLine.serveReplays;
    settings.startFolder = startFolder;
    if (exporting) {
        // Besides choosing the export, this makes StartUp turn saves off and skip the save
        // folder's lock.
        settings.exportVideo = true;
        settings.runExport = launcher.runExport;
        ExportRequest& request = settings.exportRequest;
        request.replayPath = exportReplayPath;
        request.outPath = exportOutPath;
        request.format = exportFormat;
        request.scale = commandLine.videoScale;
        request.replaySign = commandLine.replaySign;
        request.sound = commandLine.exportSound;
        request.quiet = commandLine.quiet;
        request.progressFd = commandLine.progressFd;
        request.frameLimitSet = commandLine.frameLimitSet;
        request.frameLimit = commandLine.frameLimit;
    }
    RunShell(settings);
}
