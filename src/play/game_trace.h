// game_trace.h -- one line of game state per game frame, for checking that a
// replay or another build plays a game exactly the same.
#pragma once

// Starts writing to `path`; false when it cannot be created.
bool OpenGameTrace(const char* path);
// Stops writing (a copy of the program that only counts frames must not write).
void CloseGameTrace();
// Writes this frame's line, if a trace is open.
void WriteGameTrace();
