// helper_program.h -- what the game's helper programs (zorvatto-export,
// zorvatto-submit) have in common as seen from the game: where they are, and
// how their pipes are read while they run.
#pragma once
#include <string>

// The helper `name` beside the running game (just `name` when the game's own path is unknown).
std::string HelperBesideGame(const char* name);
// Reads what the pipe holds now, keeping only the tail of a long story; closes `fd` at its end.
void ReadHelperPipe(int& fd, std::string& text);
// The helper's last line on stderr, without its "name: " prefix.
std::string LastHelperLine(const std::string& text, const char* name);
