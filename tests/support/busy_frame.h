// busy_frame.h -- the busiest game frame, built directly: the boss in its
// second attack phase on its own stage background under the rapid modifier,
// `shots` shots of all three sizes spread over the screen, a hundred
// fragments, ten score pop-ups, a few stars, the ship and the head-up display.
// Shared by the frame benchmark and the allocation test.
#pragma once

// Opens a headless display (once) and loads the game's pictures and sounds
// from data/res/ under the current folder, then sets the frame up. False when
// the pictures are not there.
bool SetUpBusyFrame(int shots);
// Releases what SetUpBusyFrame loaded and closes the display.
void TearDownBusyFrame();
// One frame of play: background, stage step, actors, ship, head-up display.
void PlayBusyFrame();
