// export_job.h -- an export running beside the game, for the replay browser.
//
// The game's own state (one game at a time) cannot play a replay while the
// player browses, so the export runs in a second copy of the program
// (`zorvatto --export-video ... --progress-fd 3`), started at a lower
// priority so the game keeps its frame rate. The job reads its progress
// lines and its one-line failure message without ever waiting on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class ExportJobState { Running, Done, Failed, Cancelled };

struct ExportJob;

struct ExportJobStatus {
    ExportJobState state = ExportJobState::Running;
    uint32_t frames = 0;    // frames written so far
    uint32_t estimate = 1;  // frames expected in all
    std::string message;    // after a failure: the export's own one-line reason
};

// Starts `program` with `arguments` (argv[1]...); the child's descriptor 3
// carries its progress. nullptr with `error` when it cannot be started.
ExportJob* StartExportJob(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error);
// Reads what the export has said since the last call; never blocks.
ExportJobStatus PollExportJob(ExportJob* job);
// Asks the export to stop; it removes its unfinished file. PollExportJob
// then reports Cancelled once the child has gone.
void CancelExportJob(ExportJob* job);
// Cancels a job still running, waits for it and frees it.
void EndExportJob(ExportJob* job);
