// replay_log.cpp -- recording every change of the button mask, saving it,
// and feeding it back frame by frame when a replay is played.
#include "records/replay_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/shutdown.h"
#include "paths/game_paths.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit_random.h"
#include "play/blob_list.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "records/high_scores.h"
#include "records/protected_file.h"

// Recording and playback share this state and one record list. Recording notes a frame number and
// the new mask whenever the mask changes; playback holds each mask until the frame of the next
// record. Both count frames from 0 and start from mask 0, so they agree only if each is called
// once per frame. The seed is saved in front of the records and put back into gameSeed on loading.
ReplayLogState replayLog;

namespace {

// Two 32-bit fields, 8 bytes, matching the 8 bytes a record takes in the file.
struct ReplayRecord {
    uint32_t frame;
    uint32_t mask;
};

BlobList* records = nullptr;  // one ReplayRecord per change of the mask
uint32_t seed = 0;
std::string logPath;
std::set<std::string> missingReplaysReported;  // each unplayable replay is reported once
bool demoPlaying = false;       // the replay playing is the title's demonstration
uint32_t lastChangeFrame = 0;   // frame of the playing replay's last record

// Resets the pointer, so it may be called again or with nothing loaded.
void FreeRecords() {
    if (!records) return;
    Clear(*records);
    delete records;
    records = nullptr;
}

void WriteLog(const std::string& path) {
    if (!gamePaths.savesEnabled) return;
    // The buffer is sized from the list's count but filled by walking its nodes, so the two must
    // agree. Three records give 4 + 24 = 28 payload bytes; without records only the seed is
    // written.
    uint32_t count = records ? static_cast<uint32_t>(records->count) : 0;
    std::vector<uint8_t> payload(4 + 8 * static_cast<size_t>(count));
    PutLe32(payload.data(), seed);
    size_t at = 4;
    if (records) {
        for (BlobNode* n = records->head; n; n = n->next, at += 8) {
            ReplayRecord record;
            std::memcpy(&record, n->data, sizeof record);
            PutLe32(payload.data() + at, record.frame);
            PutLe32(payload.data() + at + 4, record.mask);
        }
    }
    std::string error;
    if (!WriteProtectedFile(path.c_str(), payload.data(), static_cast<uint32_t>(payload.size()), error))
        std::fprintf(stderr, "zorvatto: %s; the replay was not saved\n", error.c_str());
}

}  // namespace

void BeginGameRecord() {
    HighScoreEntry& current = highScores.current;
    // Zeroed without drawing a fresh key: a replay's fragments draw on the
    // same kit generator, and a draw here would scatter them differently.
    current.score = MaskedInt{};
    LocalDateTime now = LocalNow();
    std::snprintf(current.stamp, sizeof current.stamp, "%04d_%02d_%02d_%02d_%02d_%02d", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    current.recordCount = 0;
    // In playback the loaded records must survive, and StartRecording would free them. A replay
    // therefore has to be loaded before this is called.
    if (!replayLog.playback) StartRecording(ReplayPathOf(current.stamp).c_str());
}

void StartRecording(const char* path) {
    replayLog.frameCounter = 0;
    // Copied, because the caller's path may be a temporary string that ends with the call.
    logPath = path;
    FreeRecords();
    records = new BlobList{};
    // Buttons count as released at the start: a game begun with none pressed logs nothing until
    // the first press.
    replayLog.lastLoggedMask = 0;
    replayLog.recording = 1;
    KitSeed(static_cast<uint32_t>(CalendarSeconds()));
    // The same number drives the game and goes into the file, which is what lets playback repeat
    // the game's random events.
    seed = KitRandom(999999999u);
    gameSeed = seed;
}

void SaveReplay() {
    // Must come before the discard, which frees the records. They are dropped even when the write
    // fails or saving is off.
    WriteLog(logPath);
    DiscardReplay();
}

void SaveReplayAs(const char stamp[20]) {
    // Replaces the path chosen at the start of recording, since the stamp may have been changed to
    // keep it unique.
    logPath = ReplayPathOf(stamp);
    SaveReplay();
}

void DiscardReplay() {
    FreeRecords();
    replayLog.recording = 0;
}

uint32_t ReplaySeed() { return seed; }

bool TryLoadReplay(const char* path, int32_t recordCount, bool demo, std::string& error) {
    // The count comes from a file of ours that may be damaged: check that the
    // replay file really holds that many records before allocating for them.
    const uint64_t size = 4 + 8 * static_cast<uint64_t>(recordCount < 0 ? 0 : recordCount);
    const int64_t fileSize = RegularFileSize(path);
    if (recordCount < 0 || fileSize < 0 || static_cast<uint64_t>(fileSize) < size + kContainerOverhead ||
        size > 0x7fffffffu) {
        error = std::string("the replay ") + path + " is missing or does not match its high-score row";
        return false;
    }
    std::vector<uint8_t> payload(static_cast<size_t>(size));
    // Read into a separate buffer first: a file that fails its checks leaves the current records,
    // seed and flags as they were.
    if (!TryReadProtectedFile(path, payload.data(), static_cast<uint32_t>(size), error)) return false;
    FreeRecords();
    records = new BlobList{};
    seed = GetLe32(payload.data());
    for (int32_t k = 0; k < recordCount; ++k) {
        // Record k has its frame at 4 + 8 k and its mask four bytes later: for k = 2, at 20 and
        // 24.
        ReplayRecord record{GetLe32(payload.data() + 4 + 8 * k), GetLe32(payload.data() + 8 + 8 * k)};
        Append(*records, &record, sizeof record);
    }
    // NextReplayMask reads at the cursor, so it has to stand on the first record.
    Rewind(*records);
    lastChangeFrame = recordCount > 0 ? GetLe32(payload.data() + 4 + 8 * (recordCount - 1)) : 0;
    demoPlaying = demo;
    replayLog.frameCounter = 0;
    replayLog.lastLoggedMask = 0;
    replayLog.playback = 1;
    gameSeed = seed;
    return true;
}

void LoadReplay(const char* path, int32_t recordCount, bool demo) {
    std::string error;
    if (!TryLoadReplay(path, recordCount, demo, error)) FailAndShutdown(error);
}

bool LoadRowReplay(const HighScoreEntry& row, bool demo) {
    const std::string path = ReplayPathOf(row.stamp);
    std::string error;
    if (TryLoadReplay(path.c_str(), row.recordCount, demo, error)) return true;
    // The insert succeeds only for a path not yet in the set, which limits the message to once per
    // replay.
    if (missingReplaysReported.insert(path).second)
        std::fprintf(stderr, "zorvatto: %s; it cannot be watched\n", error.c_str());
    return false;
}

void EndPlayback() {
    FreeRecords();
    replayLog.playback = 0;
    replayAbort = 0;
    EndFastWatching();
}

bool IsReplayWatched() { return replayLog.playback && !demoPlaying; }

uint32_t ReplayLastChangeFrame() { return lastChangeFrame; }

// Returns the mask for the current frame and moves on one frame. With records (10, 4) and (25, 0)
// it gives 0 for frames 0 to 9, 4 for 10 to 24 and 0 from then on. Frames are compared for
// equality and one record is taken per call, so they must be strictly ascending. After the last
// record the mask stays and the frame counter stops.
uint32_t NextReplayMask() {
    if (!records || !records->cursor) return static_cast<uint32_t>(replayLog.lastLoggedMask);
    ReplayRecord record;
    std::memcpy(&record, records->cursor->data, sizeof record);
    if (record.frame == replayLog.frameCounter) {
        replayLog.lastLoggedMask = static_cast<int32_t>(record.mask);
        Step(*records);
    }
    ++replayLog.frameCounter;
    return static_cast<uint32_t>(replayLog.lastLoggedMask);
}

void LogFrameMask(uint32_t mask) {
    if (!replayLog.recording) return;
    if (static_cast<int32_t>(mask) != replayLog.lastLoggedMask) {
        // Logged under the number the frame has before the increment, the same number
        // NextReplayMask compares with.
        AppendReplayRecord(replayLog.frameCounter, mask);
        replayLog.lastLoggedMask = static_cast<int32_t>(mask);
    }
    ++replayLog.frameCounter;
}

void AppendReplayRecord(uint32_t frame, uint32_t mask) {
    if (!records) return;
    ReplayRecord record{frame, mask};
    Append(*records, &record, sizeof record);
    // Kept in step with the list, because loading a row's replay later uses this count to work out
    // the payload size.
    ++highScores.current.recordCount;
}

// Frees whatever is active without saving it; an unfinished recording is lost.
void ReleaseReplays() {
    if (replayLog.recording) DiscardReplay();
    if (replayLog.playback) {
        FreeRecords();
        replayLog.playback = 0;
    }
}
