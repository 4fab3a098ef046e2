// submission.cpp -- checks on an upload, its digest and the game's closing line.
#include "board/submission.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <sstream>

// Checks an upload's player name and size, hashes its bytes, and turns the game's printed output
// into a ReplayVerdict. The functions share no state and need no order of calls; results come back
// through reference parameters. The digest tells identical bytes apart from others, while the
// verdict's game field, read from the output, also matches copies whose bytes differ.
bool CleanPlayerName(const std::string& raw, std::string& name, std::string& error) {
    const size_t first = raw.find_first_not_of(' ');
    const size_t last = raw.find_last_not_of(' ');
    name = first == std::string::npos ? "" : raw.substr(first, last - first + 1);
    if (name.empty()) {
        error = "a run needs a player name";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7e) {
            error = "a player name is printable text (letters, digits, spaces and punctuation)";
            return false;
        }
    }
    // Tested after the ASCII check, so one byte is one character here and size() agrees with the
    // message.
    if (name.size() > kMaxNameLength) {
        error = "a player name has at most 16 characters";
        return false;
    }
    return true;
}

bool CheckReplaySize(size_t bytes, std::string& error) {
    if (bytes == 0) {
        error = "the upload holds no replay";
        return false;
    }
    if (bytes > kMaxReplayBytes) {
        error = "a replay file is at most 64 KiB";
        return false;
    }
    return true;
}

// Each byte becomes two lower-case digits, so the 32 bytes of SHA-256 give 64 characters.
std::string ReplayDigest(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool ParseReplayVerdict(const std::string& output, ReplayVerdict& verdict) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned frames = 0, score = 0;
        char stage = 0;
        char ending[16] = {};
        int used = 0;
        // %n is not counted among the 4 and records how far the match got. Comparing it with the
        // line's length refuses trailing text: "end=over!" stops one character short.
        if (std::sscanf(line.c_str(), "replay: frames=%u score=%u stage=%c end=%15[a-z]%n", &frames, &score, &stage,
                        ending, &used) != 4 ||
            static_cast<size_t>(used) != line.size())
            continue;
        const std::string end = ending;
        if (end != "over" && end != "cleared" && end != "aborted" && end != "left") continue;
        verdict = {frames, score, stage, end, ""};
        while (std::getline(lines, line)) {
            char seed[9] = {}, digest[17] = {};
            unsigned changes = 0;
            int length = 0;
            // The widths in the format are upper limits, so strlen makes sure of the full 8 and 16
            // digits. Without such a line the verdict still stands, with game empty.
            if (std::sscanf(line.c_str(), "run: seed=%8[0-9a-f] changes=%u digest=%16[0-9a-f]%n", seed, &changes, digest,
                            &length) == 3 &&
                static_cast<size_t>(length) == line.size() && std::strlen(seed) == 8 && std::strlen(digest) == 16) {
                verdict.game = std::string(seed) + "-" + digest;
                break;
            }
        }
        return true;
    }
    return false;
}
