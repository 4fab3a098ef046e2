// replay_log.cpp -- the replay log: recording every change of the button mask.
#include "records/replay_log.h"

#include <cstdio>
#include <cstring>

#include "actors/blob_list.h"
#include "actors/game_math.h"
#include "platform/clock.h"
#include "platform/kit_random.h"
#include "records/high_scores.h"

ReplayLogState replayLog;

namespace {

struct ReplayRecord {
    uint32_t frame;
    uint32_t mask;
};

BlobList* records = nullptr;  // one ReplayRecord per change of the mask
uint32_t seed = 0;
char logPath[64] = {};

void FreeRecords() {
    if (!records) return;
    Clear(*records);
    delete records;
    records = nullptr;
}

}  // namespace

void BeginGameRecord() {
    HighScoreEntry& current = highScores.current;
    WriteMasked(current.score, 0);
    LocalDateTime now = LocalNow();
    std::snprintf(current.stamp, sizeof current.stamp, "%04d_%02d_%02d_%02d_%02d_%02d", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    current.recordCount = 0;
    if (!replayLog.playback) {
        char path[64];
        std::snprintf(path, sizeof path, "%sr%s.am", "data/sd/", current.stamp);
        StartRecording(path);
    }
}

void StartRecording(const char* path) {
    replayLog.frameCounter = 0;
    std::snprintf(logPath, sizeof logPath, "%s", path);
    FreeRecords();
    records = new BlobList{};
    replayLog.lastLoggedMask = 0;
    replayLog.recording = 1;
    KitSeed(static_cast<uint32_t>(CalendarSeconds()));
    seed = KitRandom(999999999u);
    gameSeed = seed;
}

void DiscardReplay() {
    FreeRecords();
    replayLog.recording = 0;
}

uint32_t ReplaySeed() { return seed; }

uint32_t NextReplayMask() { return static_cast<uint32_t>(replayLog.lastLoggedMask); }

void AppendReplayRecord(uint32_t frame, uint32_t mask) {
    if (!records) return;
    ReplayRecord record{frame, mask};
    Append(*records, &record, sizeof record);
    ++highScores.current.recordCount;
}

void DrawReplayIndicator() {}
