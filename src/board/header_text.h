// header_text.h -- the small text helpers of reading HTTP headers and their
// parameters: names compare without case, values without the spaces around them.
#pragma once
#include <cctype>
#include <string>

inline std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
