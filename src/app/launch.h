// launch.h -- from the command line to the running program, for both of the
// game's programs: zorvatto, and zorvatto-export, which holds the video
// libraries and plays replays into files.
#pragma once
#include "app/command_line.h"
#include "export/export_request.h"

struct Launcher {
    CommandLineOf program = CommandLineOf::Game;
    // The exporter's; the game has none and hands --export-video over to zorvatto-export.
    void (*runExport)(const ExportRequest& request) = nullptr;
};

// Reads the command line and runs the program; returns an exit status only
// when it ends before starting up.
int Launch(int argc, char** argv, const Launcher& launcher);
