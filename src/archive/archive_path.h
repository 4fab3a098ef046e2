// archive_path.h -- the canonical form of a resource path used to find its archive.
//
// Owns path normalisation: every resource open turns the caller's path into
// an absolute, upper-case, backslash-joined form that archive look-ups and
// the look-up memory compare. On this platform file names are case-sensitive,
// so each component also keeps the spelling it had, and archive files are
// opened by that spelling, never by the upper-case form.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Longest normalised path handled; a longer one gets no archive look-up.
inline constexpr size_t kMaxNormalisedPathLength = 4095;

struct NormalisedPath {
    std::string text;                     // e.g. "\HOME\PAT\ZORVATTO\DATA\RES\TITLE\TITLE.JPG"
    std::vector<size_t> componentEnds;    // where each component ends in text
    std::vector<std::string> spelled;     // each component as the caller or the current directory spelled it
    size_t rootComponents = 0;            // how many leading components are the current directory
    bool underRoot = false;               // the path lies inside the current directory (the game's root folder)

    size_t Count() const { return spelled.size(); }
    // The normalised text of the first n components.
    std::string_view Prefix(size_t n) const {
        return std::string_view(text).substr(0, n ? componentEnds[n - 1] : 0);
    }
};

// Splits at '/' and '\', keeping a '\' that is the second byte of a
// Shift-JIS pair inside its component; empty components are kept.
std::vector<std::string_view> SplitPathComponents(std::string_view path);

// Normalises `path` against `currentDirectory` (an absolute path as getcwd
// gives it). False when the result would be longer than the limit.
bool NormalisePath(std::string_view path, std::string_view currentDirectory, NormalisedPath& out);

// The process's current directory, or "" when it cannot be had.
std::string CurrentDirectory();
