// settings.h -- the player's one setting: the joypad bits of Shot and Second ("data/sd/cfg.am").
#pragma once

// Loads the settings at start-up into the joypad bit table; a damaged file ends the program.
void LoadSettings();
