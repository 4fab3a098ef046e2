// screen_loop.cpp -- the note of which screen is in front of the player.
#include "screens/screen_loop.h"

std::atomic<ScreenId> activeScreen{ScreenId::None};
