// export_request.h -- what an export is asked to make, as the command line gives it.
#pragma once
#include <cstdint>
#include <string>

#include "export/export_formats.h"

// Which of the game's sound goes into the file: the whole mix, or one part of it
// (the music alone, say, to hear how far the effects stand above it).
enum class ExportSound { All, Music, Effects };

struct ExportRequest {
    std::string replayPath;  // absolute
    std::string outPath;     // absolute
    ExportFormat format = ExportFormat::Mp4;
    int scale = 1;
    bool replaySign = false;  // keep the blinking "REPLAY" sign
    ExportSound sound = ExportSound::All;
    bool quiet = false;       // no progress and no closing line
    int progressFd = -1;      // plain progress lines for a front end; -1: none
    bool frameLimitSet = false;
    uint32_t frameLimit = 0;  // end the file after this many frames
};
