// screens_session_test.cpp -- one whole session on a real (virtual) desktop:
// the program opens its window and runs its shell while a second thread plays
// the part of the player, with the keyboard through xdotool and a joypad
// attached as an SDL virtual joystick. It follows the screens through
// `activeScreen`: splash, title, pages, game, pause, title, configuration,
// music room, exit. Runs only when tests/xvfb_session.sh starts it; in a
// normal test run it is skipped.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/startup.h"
#include "screens/screen_loop.h"

namespace {

std::string shotsDir;
int shotCount = 0;

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("session: ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

[[noreturn]] void Fail(const char* step) {
    Say("FAIL: %s (screen %d)", step, static_cast<int>(activeScreen.load()));
    std::_Exit(4);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WaitFor(ScreenId screen, const char* step, int seconds = 30) {
    for (int waited = 0; waited < seconds * 50; ++waited) {
        if (activeScreen.load() == screen) {
            Say("%s", step);
            return;
        }
        Pause(20);
    }
    Fail(step);
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) Say("(command failed: %s)", command.c_str());
}

// A key held for about five frames, then let go for as long.
void Tap(const char* key) {
    Shell(std::string("xdotool keydown ") + key);
    Pause(160);
    Shell(std::string("xdotool keyup ") + key);
    Pause(160);
}

void Screenshot(const char* name) {
    if (shotsDir.empty()) return;
    char path[512];
    std::snprintf(path, sizeof path, "%s/%02d-%s.png", shotsDir.c_str(), ++shotCount, name);
    Shell(std::string("import -window root ") + path);
}

// The virtual joypad and the button that shows as each joypad bit.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
};

int ButtonForBit(const VirtualPad& pad, int bit) {
    if (!pad.controller) return bit - 4;  // a plain joystick: button i is bit 4 + i
    const SDL_GameControllerButton byBit[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(pad.controller, byBit[bit - 4]);
    return bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON ? bind.value.button : bit - 4;
}

void PadTap(const VirtualPad& pad, int bit) {
    const int button = ButtonForBit(pad, bit);
    SDL_JoystickSetVirtualButton(pad.joystick, button, 1);
    Pause(160);
    SDL_JoystickSetVirtualButton(pad.joystick, button, 0);
    Pause(200);
}

VirtualPad AttachPad() {
    VirtualPad pad;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index < 0) {
        Say("cannot attach a virtual joypad: %s", SDL_GetError());
        Fail("virtual joypad");
    }
    if (SDL_IsGameController(index)) pad.controller = SDL_GameControllerOpen(index);
    pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : SDL_JoystickOpen(index);
    if (!pad.joystick) Fail("opening the virtual joypad");
    Say("virtual joypad attached as %s", pad.controller ? "a game controller" : "a plain joystick");
    return pad;
}

// The player: waits for each screen and presses what that screen wants.
void Player() {
    WaitFor(ScreenId::Splash, "splash");
    Shell("xdotool search --sync --name '^Zorvatto$' windowactivate --sync >/dev/null 2>&1 || "
          "xdotool search --name '^Zorvatto$' windowfocus >/dev/null 2>&1");
    const VirtualPad pad = AttachPad();
    Pause(800);
    Screenshot("splash");

    WaitFor(ScreenId::Title, "title");
    Pause(1000);
    Screenshot("title");
    Tap("z");  // the menu opens
    Pause(600);
    Screenshot("title-menu");
    Tap("z");  // the first item: the pages, then a game
    WaitFor(ScreenId::Pages, "pages");
    Pause(700);
    Screenshot("howto");
    Tap("z");
    Pause(700);
    Screenshot("purpose");
    Tap("x");  // Second leaves the page too

    WaitFor(ScreenId::Game, "game");
    Pause(1500);
    Shell("xdotool keydown Right keydown z");
    Pause(1200);
    Screenshot("game");
    Shell("xdotool keyup Right keyup z");
    Tap("Escape");
    WaitFor(ScreenId::Pause, "pause menu");
    Pause(300);
    Tap("Down");
    Screenshot("pause");
    Tap("z");  // return to the title

    WaitFor(ScreenId::Title, "title after the game");
    Pause(1000);
    Tap("z");
    Pause(600);
    Tap("Down");
    Tap("Down");
    Tap("z");  // the third item: configuration
    WaitFor(ScreenId::Config, "configuration");
    Pause(500);
    Screenshot("config-shot");
    PadTap(pad, 6);  // Shot becomes joypad bit 6
    Pause(300);
    Screenshot("config-second");
    PadTap(pad, 7);  // Second becomes joypad bit 7

    WaitFor(ScreenId::Title, "title after the configuration");
    if (access("data/sd/cfg.am", F_OK) != 0) Fail("the settings file was not written");
    Say("settings file written");
    Pause(1000);
    PadTap(pad, 6);  // the new Shot opens the menu
    Pause(600);
    Tap("Up");
    Tap("Up");
    Tap("Up");
    PadTap(pad, 6);  // the fourth of six items: the music room
    WaitFor(ScreenId::MusicRoom, "music room");
    Pause(800);
    Tap("Down");
    Pause(800);
    Screenshot("music-room");
    PadTap(pad, 7);  // the new Second leaves

    WaitFor(ScreenId::Title, "title after the music room");
    Pause(1000);
    Tap("z");
    Pause(600);
    Tap("Up");
    Screenshot("exit-item");
    Say("exit chosen");
    Tap("z");  // the sixth item: the program ends
    Pause(30000);
    Fail("the program did not end after the exit item");
}

}  // namespace

TEST(ScreensDesktopSession, SplashTitlePagesGamePauseConfigMusicRoomExit) {
    const char* root = std::getenv("ZORVATTO_SESSION_ROOT");
    if (!root || !std::getenv("DISPLAY")) GTEST_SKIP() << "runs only inside tests/xvfb_session.sh";
    if (const char* shots = std::getenv("ZORVATTO_SESSION_SHOTS")) shotsDir = shots;
    ASSERT_EQ(chdir(root), 0) << root;
    std::thread(Player).detach();
    StartSettings settings;
    settings.fullScreen = false;
    settings.windowScale = 1;
    RunShell(settings);  // ends the process through Shutdown
}
