// startup.cpp -- StartUp and the shell loop.
#include "app/startup.h"

#include <cstdio>

#include "app/replay_service.h"
#include "app/run_identity.h"
#include "archive/byte_order.h"
#include "build_settings.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/shutdown.h"
#include "paths/game_paths.h"
#include "platform/display.h"
#include "platform/display_probe.h"
#include "platform/draw.h"
#include "platform/input_devices.h"
#include "platform/resource_file.h"
#include "platform/sound.h"
#include "play/autopilot.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "records/high_scores.h"
#include "records/joypad_settings.h"
#include "records/replay_file.h"
#include "records/replay_log.h"
#include "screens/config_screen.h"
#include "screens/explanatory_pages.h"
#include "screens/fps_display.h"
#include "screens/game_session.h"
#include "screens/logo_splash.h"
#include "screens/music_room.h"
#include "screens/options_screen.h"
#include "screens/pause_menu.h"
#include "screens/replay_browser.h"
#include "screens/replay_sign.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"
#include "screens/title_screen.h"

namespace {

constexpr char kCheckFile[] = "data/res/orvel.ovl";

// The data folder is the game's own when the check file starts with the check value.
void CheckDataFolder() {
    ResourceHandle file = OpenResource(kCheckFile);
    if (!file) FailAndShutdown(std::string("cannot open the data check file ") + kCheckFile);
    uint8_t bytes[4] = {};
    size_t got = ReadResource(bytes, 4, file);
    CloseResource(file);
    const uint32_t value = GetLe32(bytes);
    if (got != 4 || value != kCheckValue)
        FailAndShutdown(std::string("the data check file ") + kCheckFile + " does not belong to this build of the game");
}

// Plays a replay named on the command line and says how it went, for checking
// that a recorded game plays back exactly.
void RunReplayFile(const char* path) {
    std::string error;
    if (!LoadReplayFile(path, error)) FailAndShutdown(error);
    PlayGame();
    std::printf("replay: frames=%u score=%u stage=%c end=%s\n", gameFramesPlayed, ReadMasked(gameRun.score),
                gameRun.stageLetter, ReplayEnding());
    EndPlayback();
}

// What the layers above the frame loaded, released before the kit shuts down.
void ReleaseLoaded() {
    ReleaseFrameRateImages();
    ReleaseReplays();
    ReleaseReplaySign();
    ReleaseSystemAssets();
}

void ClearToBlack() {
    SetColourModulation(0, 0, 0);
    SetBlendOpacity(255);
    DrawRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, true);
}

}  // namespace

void ConnectPumpAndInput() {
    PumpHooks pump;
    pump.runPauseMenu = RunPauseMenu;
    pump.drawOverlays[0] = DrawReplaySign;
    pump.drawOverlays[1] = DrawFrameRate;
    SetPumpHooks(pump);
    InputHooks input;
    input.replayPlaying = [] { return replayLog.playback != 0; };
    input.nextReplayMask = [] {
        const uint32_t frame = replayLog.frameCounter;
        const uint32_t mask = NextReplayMask();
        NoteReplayedMask(frame, mask);
        return mask;
    };
    input.replayFrames = [] { return replayLog.frameCounter; };
    input.replayWatched = IsReplayWatched;
    input.pilotFlying = [] { return autopilotOn; };
    input.pilotMask = AutopilotMask;
    input.logMask = LogFrameMask;
    SetInputHooks(input);
    SetShutdownRelease(ReleaseLoaded);
}

void StartUp(const StartSettings& settings) {
    ConnectPumpAndInput();
    std::string error;
    // The save folder comes first: its lock refuses a second copy on the same saves.
    // An export only reads the high-score table (for the top score it shows)
    // and writes nothing there, so it runs beside a game without the lock.
    // Without a display there is nothing to play on: say so before taking the
    // lock, so that the next start is not refused.
    if (!settings.headless && !ProbeDisplay(error)) FailAndShutdown(error);
    if (settings.exportVideo) gamePaths.savesEnabled = false;
    else if (!OpenSaveFolder(error)) FailAndShutdown(error);
    DisplaySettings display;
    display.headless = settings.headless;
    display.fullScreen = settings.fullScreen;
    display.windowScale = settings.windowScale;
    if (!OpenDisplay(display, error)) FailAndShutdown(error);
    StartAudio(!settings.headless);
    if (!settings.headless) StartInputDevices();

    SetClipRect(0, 0, kScreenWidth, kScreenHeight);
    SetArchiveExtension("am");
    SetArchiveKey(kArchiveKey);
    CheckDataFolder();

    LoadSettings();
    LoadFrameRateImages();
    BuildSineTable();
    LoadHighScores();
    LoadSystemAssets();

    ClearToBlack();
    PresentFrame();
    ClearToBlack();
    if (PumpWindowMessages()) Shutdown();
}

void RunShell(const StartSettings& settings) {
    StartUp(settings);
    if (settings.gameOnly) {
        autopilotOn = settings.autopilot;
        gameStartStage = static_cast<uint8_t>(settings.startStage);
        PlayGame();
        Shutdown();
    }
    if (settings.exportVideo && settings.runExport) {
        settings.runExport(settings.exportRequest);
        Shutdown();
    }
    if (!settings.replayFile.empty()) {
        RunReplayFile(settings.replayFile.c_str());
        Shutdown();
    }
    if (settings.serveReplays) {
        ServeReplays(
            [](const char* path) {
                SkipReleaseOnShutdown();
                // The verifier is told which game the replay plays, to know a copy of a run.
                BeginRunIdentity();
                RunReplayFile(path);
                std::printf("%s\n", RunIdentityLine(ReplaySeed()).c_str());
                Shutdown();
            },
            settings.startFolder);
        Shutdown();
    }
    RunLogoSplash();
    for (;;) {
        // A return to the title costs exactly one interrupted screen.
        returnToTitle = 0;
        const int32_t choice = RunTitleScreen();
        switch (choice) {
            case kTitlePlay:
                RunExplanatoryPages();
                // After a return to the title on the pages, the game ends at its first frame.
                activeScreen = ScreenId::Game;
                PlayGame();
                break;
            case kTitleReplays:
                activeScreen = ScreenId::Browser;
                RunReplayBrowser();
                break;
            case kTitleConfiguration:
                RunConfigScreen();
                break;
            case kTitleMusicRoom:
                RunMusicRoom();
                break;
            case kTitleOptions:
                RunOptionsScreen();
                break;
            case kTitleExit:
                Shutdown();
            case kTitleDemonstration:
                activeScreen = ScreenId::Demonstration;
                PlayDemonstration();
                break;
            default:  // interrupted, or a value no title screen gives: the title again
                break;
        }
    }
}
