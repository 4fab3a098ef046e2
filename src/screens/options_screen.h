// options_screen.h -- the OPTIONS screen of the title menu: volumes, display, window size,
// scaling, the keyboard keys and a return to the defaults.
#pragma once

// Runs the screen from its fade-in until BACK or Second on the main list, or
// until the frame pump says to leave. Every change is applied and saved at once.
void RunOptionsScreen();
