// placeholder_screen.h -- a plain screen that keeps the program running until
// the title screen exists.
#pragma once

void RunPlaceholderScreen();
