// board_panel.h -- the replay browser's leaderboard panel: a panel over the
// table that sends a row's replay to the world leaderboard of the options
// (board_url, under board_name), shows how far it has come and then the
// board's verdict: the score its own play of the replay gave, or why it was
// refused. The sending runs beside the game (export/board_job.h), so the
// browser keeps its frame rate. Without a board or a name nothing is sent and
// the panel says where to set them.
#pragma once

// Starts sending the replay of the table row stamped `stamp` and opens the panel.
void OpenBoardPanel(const char* stamp);
bool IsBoardPanelOpen();
// One frame of the open panel: Second stops waiting (a run the board has
// taken stays there); once the verdict is in, Shot or Second closes it.
void StepBoardPanel();
void DrawBoardPanel();
// Stops a sending still running and closes the panel.
void CloseBoardPanel();
