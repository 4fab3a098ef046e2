// export_request.h -- what an export is asked to make, as the command line gives it.
#pragma once
#include <cstdint>
#include <string>

#include "export/export_formats.h"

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
