// submit.h -- zorvatto-submit, the game's only program that speaks to the
// network: it sends one replay file to a world leaderboard (zorvatto-board),
// waits while the board plays it, and says what the board found. The game
// hands `zorvatto --submit` over to it, as it hands exports to zorvatto-export,
// so the game itself links no network library.
//
//   board_client   the two HTTP calls, over libcurl: send a replay, read a run
//   submit_main    the command line, the wait, the closing line
#pragma once
