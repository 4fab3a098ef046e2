// high_scores.cpp -- the table: loading, entering a finished game and saving.
#include "records/high_scores.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "archive/byte_order.h"
#include "frame/shutdown.h"
#include "paths/game_paths.h"
#include "platform/files.h"
#include "records/protected_file.h"
#include "records/replay_log.h"

HighScoreTable highScores;

namespace {

constexpr uint32_t kRowBytes = 28;
constexpr uint32_t kTableBytes = 5 * kRowBytes;
static_assert(kTableBytes == kHighScorePayloadBytes);

// A stamp names a replay file, so it must be empty or exactly "DDDD_DD_DD_DD_DD_DD".
bool IsValidStamp(const char stamp[20]) {
    bool allZero = true;
    for (int i = 0; i < 20; ++i) allZero = allZero && stamp[i] == 0;
    if (allZero) return true;
    static const char kPattern[] = "dddd_dd_dd_dd_dd_dd";
    for (int i = 0; i < 19; ++i) {
        if (kPattern[i] == 'd' ? (stamp[i] < '0' || stamp[i] > '9') : stamp[i] != '_') return false;
    }
    return stamp[19] == 0;
}

void Serialise(uint8_t payload[kTableBytes]) {
    for (int r = 0; r < 5; ++r) {
        uint8_t* row = payload + r * kRowBytes;
        PutLe32(row, ReadMasked(highScores.rows[r].score));
        std::memcpy(row + 4, highScores.rows[r].stamp, 20);
        PutLe32(row + 24, static_cast<uint32_t>(highScores.rows[r].recordCount));
    }
}

// A clock set back could give the new game the stamp of a row still in the
// table, whose replay file would then be overwritten; step it a second on.
void MakeStampUnique(char stamp[20]) {
    for (int guard = 0; guard < 10; ++guard) {
        bool taken = false;
        for (const HighScoreEntry& row : highScores.rows) taken = taken || std::memcmp(row.stamp, stamp, 20) == 0;
        if (!taken) return;
        std::tm parts{};
        if (std::sscanf(stamp, "%4d_%2d_%2d_%2d_%2d_%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                        &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
            return;
        parts.tm_year -= 1900;
        parts.tm_mon -= 1;
        std::time_t next = timegm(&parts) + 1;
        gmtime_r(&next, &parts);
        // Past the year 9999 a stamp would not fit its 19 characters: keep the old one.
        char text[64];
        int length = std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d_%02d_%02d", parts.tm_year + 1900,
                                   parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
        if (length != 19) return;
        std::memcpy(stamp, text, 20);
    }
}

// Nine characters, right-aligned.
}  // namespace

std::string ReplayPathOf(const char stamp[20]) {
    char safeStamp[20];
    std::memcpy(safeStamp, stamp, 19);
    safeStamp[19] = 0;
    return SaveFilePath(std::string("r") + safeStamp + ".am");
}

std::string HighScoreTablePath() { return SaveFilePath("sd.am"); }

int DecodeHighScoreRows(const uint8_t payload[kHighScorePayloadBytes], HighScoreEntry rows[5]) {
    for (int r = 0; r < 5; ++r) {
        const uint8_t* row = payload + r * kRowBytes;
        WriteMasked(rows[r].score, GetLe32(row));
        std::memcpy(rows[r].stamp, row + 4, 20);
        rows[r].recordCount = static_cast<int32_t>(GetLe32(row + 24));
        if (!IsValidStamp(rows[r].stamp) || rows[r].recordCount < 0) return r;
    }
    return -1;
}

void LoadHighScores() {
    for (HighScoreEntry& row : highScores.rows) row = HighScoreEntry{};
    const std::string tablePath = HighScoreTablePath();
    if (PathExists(tablePath)) {
        uint8_t payload[kTableBytes];
        ReadProtectedFile(tablePath.c_str(), payload, kTableBytes);
        const int bad = DecodeHighScoreRows(payload, highScores.rows);
        if (bad >= 0)
            FailAndShutdown(tablePath + " is damaged (row " + std::to_string(bad + 1) +
                            " is not a valid entry)");
    }
    highScores.current = HighScoreEntry{};
}

int32_t EnterCurrentGame() {
    HighScoreEntry& current = highScores.current;
    MakeStampUnique(current.stamp);
    SaveReplayAs(current.stamp);

    // The evicted row's replay is deleted only once the new table is safely written.
    const std::string evictedPath = ReplayPathOf(highScores.rows[4].stamp);
    const bool evict = highScores.rows[4].stamp[0] != 0;

    HighScoreEntry& last = highScores.rows[4];
    WriteMasked(last.score, ReadMasked(current.score));
    std::memcpy(last.stamp, current.stamp, 20);
    last.recordCount = current.recordCount;
    int32_t i = 4;
    while (i > 0 && ReadMasked(highScores.rows[i - 1].score) <= ReadMasked(highScores.rows[i].score)) {
        HighScoreEntry swap = highScores.rows[i - 1];
        highScores.rows[i - 1] = highScores.rows[i];
        highScores.rows[i] = swap;
        --i;
    }
    if (!gamePaths.savesEnabled) return i;
    uint8_t payload[kTableBytes];
    Serialise(payload);
    std::string error;
    if (!WriteProtectedFile(HighScoreTablePath().c_str(), payload, kTableBytes, error)) {
        std::fprintf(stderr, "zorvatto: %s; the high scores were not saved\n", error.c_str());
        return i;
    }
    // A row still holding the same stamp (two rows of one second) keeps the file.
    if (evict && PathExists(evictedPath)) {
        bool kept = false;
        for (const HighScoreEntry& row : highScores.rows)
            kept = kept || (row.stamp[0] != 0 && ReplayPathOf(row.stamp) == evictedPath);
        if (!kept) RemoveFile(evictedPath);
    }
    return i;
}
