// export_formats.cpp -- ExportFormatForPath and SupportedExportExtensions.
#include "export/export_formats.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// Recognises an export format by the end of a path and lists the supported endings for messages.
// Both functions read kFormatNames, so a new row there reaches the check and the message together.
struct FormatName {
    ExportFormat format;
    const char* extension;
};

constexpr FormatName kFormatNames[] = {
    {ExportFormat::Mp4, ".mp4"},
    {ExportFormat::Webm, ".webm"},
    {ExportFormat::Mkv, ".mkv"},
    {ExportFormat::Wav, ".wav"},
};

}  // namespace

bool ExportFormatForPath(const std::string& path, ExportFormat& format) {
    std::string lower = path;
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold in a non-ASCII path.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const FormatName& name : kFormatNames) {
        const std::string extension = name.extension;
        // The size test also keeps the subtractions below from wrapping. "a.MP4" passes, while
        // ".mp4" and "out/.mp4" are refused for having no name.
        if (lower.size() > extension.size() &&
            lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0 &&
            lower[lower.size() - extension.size() - 1] != '/') {
            format = name.format;
            return true;
        }
    }
    return false;
}

std::string SupportedExportExtensions() {
    std::string text;
    const size_t count = std::size(kFormatNames);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += i + 1 == count ? " or " : ", ";
        text += std::string("OUT") + kFormatNames[i].extension;
    }
    return text;
}
