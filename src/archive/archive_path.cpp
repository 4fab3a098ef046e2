// archive_path.cpp -- normalising resource paths for archive look-ups.
#include "archive/archive_path.h"


#include <filesystem>

#include "archive/archive_format.h"

std::vector<std::string_view> SplitPathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(path[i]);
        // '/' always separates (the file system says so); a '\' right after a
        // Shift-JIS lead byte is that character's second byte.
        if (IsShiftJisLeadByte(b) && i + 1 < path.size() && path[i + 1] != '/') {
            ++i;
            continue;
        }
        if (b == '/' || b == '\\') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(path.substr(start));
    return parts;
}

bool NormalisePath(std::string_view path, std::string_view currentDirectory, NormalisedPath& out) {
    out = NormalisedPath{};
    std::vector<std::string> rootParts;
    for (std::string_view part : SplitPathComponents(currentDirectory))
        if (!part.empty()) rootParts.emplace_back(part);

    // A path that starts with a separator starts at the top of the file
    // system; any other path, a "C:" one included, is relative to the
    // current directory.
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (!absolute) out.spelled = rootParts;
    for (std::string_view part : SplitPathComponents(path)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!out.spelled.empty()) out.spelled.pop_back();  // never above the top
            continue;
        }
        out.spelled.emplace_back(part);
    }

    for (const std::string& part : out.spelled) {
        out.text += '\\';
        out.text += FoldNameCase(part);
        out.componentEnds.push_back(out.text.size());
        if (out.text.size() > kMaxNormalisedPathLength) return false;
    }
    // Inside the game's root folder only when the path runs through it as
    // spelled on disk; a differently cased folder is another folder here.
    out.rootComponents = rootParts.size();
    out.underRoot = out.spelled.size() > rootParts.size();
    for (size_t i = 0; out.underRoot && i < rootParts.size(); ++i) out.underRoot = out.spelled[i] == rootParts[i];
    return true;
}

std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}
