// submission.h -- the rules an upload must meet before it is stored: a replay of
// at most 64 KiB, a player name of printable text, the game version it was made
// with. Pure functions, so they can be fuzzed and tested without a server.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kMaxReplayBytes = 64 * 1024;
constexpr size_t kMaxNameLength = 16;

// The name as stored: spaces at either end trimmed. False with `error` when it is
// empty, longer than kMaxNameLength or holds anything but printable ASCII.
bool CleanPlayerName(const std::string& raw, std::string& name, std::string& error);
// False with `error` when the replay is empty or too large to be one.
bool CheckReplaySize(size_t bytes, std::string& error);
// The SHA-256 of the bytes in hex: identical replays are one run.
std::string ReplayDigest(const std::string& bytes);

// What the game prints when a replay has played back:
//   replay: frames=13538 score=1321676 stage=h end=over
struct ReplayVerdict {
    unsigned frames = 0;
    unsigned score = 0;
    char stage = 0;
    std::string ending;  // over, cleared, aborted or left
    // Which game it was, from the line after: "run: seed=2b93604a changes=1747
    // digest=f6d88733b866d179" -> "2b93604a-f6d88733b866d179"; empty when the
    // game printed none. Copies of one game (re-wrapped, padded) share it.
    std::string game;
};
// Reads that line out of `output`; false when it holds no well-formed one.
bool ParseReplayVerdict(const std::string& output, ReplayVerdict& verdict);
