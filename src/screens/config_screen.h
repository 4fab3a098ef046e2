// config_screen.h -- the screen on which the player picks the joypad buttons of Shot and Second.
#pragma once

// Runs the four steps (wait for release, ask for Shot, wait for release, ask
// for Second). Only a finished run changes the settings and writes the file;
// X, or the frame pump saying to leave, ends it with nothing changed.
void RunConfigScreen();
