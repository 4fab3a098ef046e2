// export_panel.h -- the replay browser's video export: a panel over the
// table that starts exporting a row's replay to the player's videos folder,
// shows how far it has come, cancels it on Second, and says where the video
// went (or why it did not). The export runs beside the game (export_job.h),
// so the browser keeps its frame rate and the pause menu still opens.
#pragma once

// Starts exporting the replay of the table row stamped `stamp` to
// VIDEOS/zorvatto-STAMP.mp4 and opens the panel.
void OpenExportPanel(const char* stamp);
bool IsExportPanelOpen();
// One frame of the open panel: progress, and Second to cancel (while the
// export runs) or Shot or Second to close (once it has ended).
void StepExportPanel();
void DrawExportPanel();
// Cancels an export still running, waits for it and closes the panel.
void CloseExportPanel();
