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
#include "frame/input.h"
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

// Every wait below is for something the game does, bounded generously: on a
// busy machine a frame may take many times its 32 ms.
constexpr int kWaitSeconds = 120;

template <typename Done>
void WaitUntil(const char* step, Done done) {
    for (int waited = 0; waited < kWaitSeconds * 100; ++waited) {
        if (done()) return;
        Pause(10);
    }
    Fail(step);
}

void WaitFor(ScreenId screen, const char* step) {
    WaitUntil(step, [&] { return activeScreen.load() == screen; });
    Say("%s", step);
}

uint32_t Steps() { return inputWatch.steps.load(std::memory_order_acquire); }

// Until the game has run `count` more input steps.
void WaitSteps(uint32_t count, const char* step) {
    const uint32_t from = Steps();
    WaitUntil(step, [&] { return Steps() - from >= count; });
}

// Until the screen in front reads the buttons (its fade-in or opening done).
void WaitTakesInput(const char* step) {
    const uint32_t from = Steps();
    WaitUntil(step, [&] {
        const uint32_t steps = Steps();
        return steps != from && inputWatch.readAfter.load(std::memory_order_relaxed) == steps;
    });
}

// Until a step has seen `button` as `down`, and a screen has read the buttons
// after the step that followed it (so with the button so for a whole frame).
void WaitButton(int button, bool down, const char* step) {
    uint32_t seenAt = 0;
    WaitUntil(step, [&] {
        const bool isDown = (inputWatch.mask.load(std::memory_order_acquire) >> button) & 1u;
        seenAt = Steps();
        return isDown == down;
    });
    WaitUntil(step, [&] {
        const uint32_t readAfter = inputWatch.readAfter.load(std::memory_order_relaxed);
        return static_cast<int32_t>(readAfter - (seenAt + 1)) >= 0;
    });
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) Say("(command failed: %s)", command.c_str());
}

// The button each key the player uses stands for.
int ButtonOfKey(const std::string& key) {
    if (key == "z") return kButtonShot;
    if (key == "x") return kButtonSecond;
    if (key == "Up") return kButtonUp;
    if (key == "Down") return kButtonDown;
    if (key == "Left") return kButtonLeft;
    if (key == "Right") return kButtonRight;
    return -1;
}

// A key pressed once the screen takes input, held until a frame that read the
// buttons has seen it, and let go until the game has seen that too.
void Tap(const char* key) {
    const int button = ButtonOfKey(key);
    WaitTakesInput(key);
    Shell(std::string("xdotool keydown ") + key);
    if (button >= 0) WaitButton(button, true, key);
    else WaitSteps(3, key);  // a key of the pump's own (Escape): three steps have sampled it
    Shell(std::string("xdotool keyup ") + key);
    if (button >= 0) WaitButton(button, false, key);
    else WaitSteps(3, key);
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

// A joypad button pressed and let go as Tap does. `button` is the game's
// button it stands for, or -1 where the screen reads the joypad itself (the
// configuration screen, learning a new bit): then it is held, and let go, for
// three input steps each, every one of which has sampled the joypad.
void PadTap(const VirtualPad& pad, int bit, int button) {
    const int padButton = ButtonForBit(pad, bit);
    if (button >= 0) WaitTakesInput("joypad");
    SDL_JoystickSetVirtualButton(pad.joystick, padButton, 1);
    if (button >= 0) WaitButton(button, true, "joypad");
    else WaitSteps(3, "joypad");
    SDL_JoystickSetVirtualButton(pad.joystick, padButton, 0);
    if (button >= 0) WaitButton(button, false, "joypad");
    else WaitSteps(3, "joypad");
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

// The player: waits for each screen and presses what that screen wants, each
// press once the screen takes input.
void Player() {
    WaitFor(ScreenId::Splash, "splash");
    Shell("xdotool search --sync --name '^Zorvatto$' windowactivate --sync >/dev/null 2>&1 || "
          "xdotool search --name '^Zorvatto$' windowfocus >/dev/null 2>&1");
    const VirtualPad pad = AttachPad();
    WaitSteps(20, "the splash showing");
    Screenshot("splash");

    WaitFor(ScreenId::Title, "title");
    WaitTakesInput("the title's attract phase");
    Screenshot("title");
    Tap("z");  // the menu opens
    WaitTakesInput("the title menu");
    Screenshot("title-menu");
    Tap("z");  // the first item: the pages, then a game
    WaitFor(ScreenId::Pages, "pages");
    WaitTakesInput("the first page");
    Screenshot("howto");
    Tap("z");
    WaitTakesInput("the second page");
    Screenshot("purpose");
    Tap("x");  // Second leaves the page too

    WaitFor(ScreenId::Game, "game");
    WaitTakesInput("the game");
    Shell("xdotool keydown Right keydown z");
    WaitButton(kButtonRight, true, "Right and Shot held in the game");
    WaitSteps(30, "the ship moving");
    Screenshot("game");
    Shell("xdotool keyup Right keyup z");
    WaitButton(kButtonRight, false, "Right let go");
    Tap("Escape");
    WaitFor(ScreenId::Pause, "pause menu");
    Tap("Down");
    Screenshot("pause");
    Tap("z");  // return to the title

    WaitFor(ScreenId::Title, "title after the game");
    Tap("z");
    Tap("Down");
    Tap("Down");
    Tap("z");  // the third item: configuration
    WaitFor(ScreenId::Config, "configuration");
    WaitSteps(3, "the configuration screen");
    Screenshot("config-shot");
    PadTap(pad, 6, -1);  // Shot becomes joypad bit 6
    Screenshot("config-second");
    PadTap(pad, 7, -1);  // Second becomes joypad bit 7

    WaitFor(ScreenId::Title, "title after the configuration");
    if (access("data/sd/cfg.am", F_OK) != 0) Fail("the settings file was not written");
    Say("settings file written");
    PadTap(pad, 6, kButtonShot);  // the new Shot opens the menu
    Tap("Up");
    Tap("Up");
    Tap("Up");
    PadTap(pad, 6, kButtonShot);  // the fourth of six items: the music room
    WaitFor(ScreenId::MusicRoom, "music room");
    Tap("Down");
    WaitSteps(25, "the music room's next piece");
    Screenshot("music-room");
    PadTap(pad, 7, kButtonSecond);  // the new Second leaves

    WaitFor(ScreenId::Title, "title after the music room");
    Tap("z");
    Tap("Up");
    Screenshot("exit-item");
    Say("exit chosen");
    Tap("z");  // the sixth item: the program ends
    WaitSteps(kWaitSeconds * 33, "the program ending after the exit item");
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
