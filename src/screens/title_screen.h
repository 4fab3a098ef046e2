// title_screen.h -- the title menu, hub of the program.
#pragma once
#include <cstdint>

// What the title screen asks the shell to do next.
enum TitleChoice : int32_t {
    kTitlePlay = 0,           // the explanatory pages, then a game
    kTitleReplays = 1,        // the replay and score browser
    kTitleConfiguration = 2,  // the joypad configuration
    kTitleMusicRoom = 3,
    kTitleExit = 4,
    kTitleInterrupted = 6,    // the pump said to leave (return to title, replay cut short)
    kTitleDemonstration = 7,  // left alone in the attract phase
    kTitleOptions = 8,        // the options screen (listed before EXIT)
};

// Frames of the attract phase before the demonstration, and of the open menu
// before it closes by itself.
constexpr int32_t kAttractFrames = 660;
constexpr int32_t kMenuFrames = 330;

// Runs the title screen once and returns its choice. The title music is left
// playing, except after a menu item, for which its fade-out has begun; OPTIONS
// keeps it, so the player hears the music volume change.
int32_t RunTitleScreen();
