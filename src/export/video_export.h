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
#include <string>

#include "export/video_encoder.h"

struct ExportRequest {
    std::string replayPath;  // absolute
    std::string outPath;     // absolute
    ExportFormat format = ExportFormat::Mp4;
    int scale = 1;
    bool replaySign = false;  // keep the blinking "REPLAY" sign
    bool quiet = false;       // no progress and no closing line
    int progressFd = -1;      // plain progress lines for a front end; -1: none
    bool frameLimitSet = false;
    uint32_t frameLimit = 0;  // end the file after this many frames
};

// Mix samples (stereo frames at 44100 Hz) that play during frame `index`.
int SamplesForFrame(uint64_t index);
// Exports the replay and ends the program: status 0 with the file in place,
// 1 with one line on stderr and no file.
[[noreturn]] void RunVideoExport(const ExportRequest& request);
