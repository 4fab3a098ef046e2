// video_export.h -- a replay played headless into a video or sound file.
//
// The replay runs exactly as it does when watched: the frame pump hands each
// shown frame to the encoder pipeline with the slice of the game's own mix
// that plays during it (1411.2 samples a frame at 44100 Hz, the mixer pulled
// offline at full volume whatever the player's settings). The file is
// written as OUT.part and renamed when complete; every way out before that
// (a failure, Ctrl-C, the program ending for any other reason) removes it.
#pragma once
#include <cstdint>

#include "export/export_request.h"

// Mix samples (stereo frames at 44100 Hz) that play during frame `index`.
int SamplesForFrame(uint64_t index);
// Exports the replay and ends the program: status 0 with the file in place,
// 1 with one line on stderr and no file.
[[noreturn]] void RunVideoExport(const ExportRequest& request);
