// export_formats.h -- the files a replay can be exported to, named by their extension.
//
// The game checks an export's file name with this table before it hands the
// export over to zorvatto-export, which encodes with it; the browser build
// answers from it too, so the three never disagree about a name.
#pragma once
#include <string>

enum class ExportFormat { Mp4, Webm, Mkv, Wav };

// The format named by the file's extension (case-insensitive); false when the
// extension is none of the supported ones, or when nothing comes before it.
bool ExportFormatForPath(const std::string& path, ExportFormat& format);
// "OUT.mp4, OUT.webm, OUT.mkv or OUT.wav", for messages.
std::string SupportedExportExtensions();
