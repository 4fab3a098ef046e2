// export_progress.h -- telling the player how far an export has come.
//
// On a terminal one line is rewritten in place; elsewhere (a log, a pipe) a
// line comes at every tenth of the way. A front end (the replay browser) may
// ask for plain "progress FRAME ESTIMATE" lines on a descriptor of its own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct ExportProgress {
    FILE* out = stderr;       // nullptr: quiet
    bool terminal = false;    // rewrite one line in place
    int machineFd = -1;       // plain lines for a front end; -1: none
    uint32_t estimate = 1;    // frames the export is expected to take (never 0)
    double startSeconds = 0;  // steady-clock seconds when the export began
    double lastShown = -1;    // when the terminal line was last written
    int lastTenth = 0;        // tenths already reported off a terminal
    double lastMachine = -1;
};

// Seconds of a steady clock (not the game's clock, which a headless run makes up).
double ProgressClockSeconds();
// "  42%  5690/13538 frames  11.3x real time  0:29 left"; the percentage stays
// below 100 until the export is done, however far past the estimate it runs.
std::string FormatProgressLine(uint32_t frames, uint32_t estimate, double elapsedSeconds);
// Called after every frame written.
void ReportProgress(ExportProgress& progress, uint32_t frames);
// Clears the terminal line before the closing message.
void EndProgress(ExportProgress& progress);
