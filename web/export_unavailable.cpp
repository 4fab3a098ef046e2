// export_unavailable.cpp -- the browser build's video export: there is none.
//
// Exporting needs FFmpeg, an encoding thread and a second copy of the
// program, none of which a web page has; these stand in for src/export so
// that the same screens build, and say plainly that export is a desktop feature.
#include <cstdio>
#include <cstdlib>

#include "export/export_job.h"
#include "export/video_export.h"

namespace {
constexpr const char* kDesktopOnly = "video export is in the desktop version only";
}

bool ExportFormatForPath(const std::string& path, ExportFormat& format) {
    const auto ends = [&path](const char* ext) {
        const std::string e(ext);
        return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".mp4")) format = ExportFormat::Mp4;
    else if (ends(".webm")) format = ExportFormat::Webm;
    else if (ends(".mkv")) format = ExportFormat::Mkv;
    else if (ends(".wav")) format = ExportFormat::Wav;
    else return false;
    return true;
}

const char* SupportedExportExtensions() { return ".mp4, .webm, .mkv or .wav (in the desktop version)"; }

int SamplesForFrame(uint64_t index) {
    return static_cast<int>((index + 1) * 14112 / 10 - index * 14112 / 10);
}

void RunVideoExport(const ExportRequest&) {
    std::fprintf(stderr, "zorvatto: %s\n", kDesktopOnly);
    std::exit(1);
}

ExportJob* StartExportJob(const std::string&, const std::vector<std::string>&, std::string& error) {
    error = kDesktopOnly;
    return nullptr;
}

ExportJobStatus PollExportJob(ExportJob*) {
    ExportJobStatus status;
    status.state = ExportJobState::Failed;
    status.message = kDesktopOnly;
    return status;
}

void CancelExportJob(ExportJob*) {}
void EndExportJob(ExportJob*) {}
