// run_stats.h -- frame timing and memory figures of a whole run, printed at exit with --stats.
#pragma once
#include <cstdio>

// Starts recording: the moment the program started counts from here.
void StartRunStats();
bool RunStatsOn();
// Called once per pump right after the frame is presented.
void NoteFramePresented();
// Writes the frame-interval percentiles, the start-up time and the peak memory.
void PrintRunStats(std::FILE* out);
