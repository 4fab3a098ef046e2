// export_job.h -- handing exports to zorvatto-export, the program that encodes them.
//
// The game links none of the video libraries: `zorvatto --export-video ...`
// becomes zorvatto-export (the program beside the game) with the very same
// command line, and the replay browser runs it beside the game, at a lower
// priority so the game keeps its frame rate, reading its progress lines and
// its one-line failure message without ever waiting on it.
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

// Where zorvatto-export is: beside the running program.
std::string ExporterPath();
// Runs zorvatto-export in place of the game with the game's own arguments
// (argv[1]...). Returns only when it cannot, with `error`.
void HandOverToExporter(const std::vector<std::string>& arguments, std::string& error);

// Starts zorvatto-export with `arguments`; its descriptor 3 carries its
// progress. nullptr with `error` when it cannot be started.
ExportJob* StartExportJob(const std::vector<std::string>& arguments, std::string& error);
// Reads what the export has said since the last call; never blocks.
ExportJobStatus PollExportJob(ExportJob* job);
// Asks the export to stop; it removes its unfinished file. PollExportJob
// then reports Cancelled once the child has gone.
void CancelExportJob(ExportJob* job);
// Cancels a job still running, waits for it and frees it.
void EndExportJob(ExportJob* job);
