// replay_browser.h -- the five rows of the high-score table, the start time of
// the row under the cursor, and the replay of the chosen row.
#pragma once

// Runs the browser until the player cancels or the screens unwind.
void RunReplayBrowser();
