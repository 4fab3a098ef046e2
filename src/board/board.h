// board.h -- zorvatto-board, the world leaderboard: it takes replay files over
// HTTP, proves each score by playing the replay in a game process of its own,
// and shows the verified runs best first, as JSON and as a page.
//
//   submission   what an upload must be: the name, the version, the size
//   run_store    the runs, in SQLite: one table, versioned migrations, WAL
//   verifier     the workers that play pending replays and store the verdicts
//   board_page   the board as HTML, escaped, for browsers without script
//   board_http   the API and the page over cpp-httplib, with size and rate limits
//   board_main   the command line
//
// The score is never taken from the client: only what the game prints at the
// end of the replay's playback is stored.
#pragma once
