// staff_roll.h -- the credits after a cleared game.
#pragma once

// Runs the roll inside the game loop of a cleared game.
void RunStaffRoll();
