// replay_log.h -- the replay being recorded or played back, as the input step sees it.
//
// A replay is the seed of the game's own generator plus the frames at which
// the button mask changed. The input step appends to the log while a game is
// recorded and takes its masks from the log while one is played back.
#pragma once
#include <cstdint>
#include <string>

struct HighScoreEntry;

struct ReplayLogState {
    uint8_t recording = 0;       // a game is being recorded
    uint8_t playback = 0;        // a replay is being played back (never both)
    uint32_t frameCounter = 0;   // unpaused frames since recording or playback began
    int32_t lastLoggedMask = 0;  // mask of the newest record logged or consumed
};
extern ReplayLogState replayLog;

// A game's record begins (after BeginGame): the current entry starts at no
// score and no records, stamped with the start time, and, unless a replay is
// playing, recording starts with a fresh game seed.
void BeginGameRecord();
// Starts a new log that will be written to `path`.
void StartRecording(const char* path);
// Ends a recording without writing it.
void DiscardReplay();
// The seed of the game being recorded or played back.
uint32_t ReplaySeed();

// Prepares playback of a replay file holding `recordCount` records; `demo`
// selects the demonstration's indicator. A missing or damaged file ends the program.
void LoadReplay(const char* path, int32_t recordCount, bool demo);
// The same, but a missing or damaged file returns false with `error`.
bool TryLoadReplay(const char* path, int32_t recordCount, bool demo, std::string& error);
// Prepares playback of a high-score row's replay. One that is missing or
// damaged is reported once (one line on stderr) and gives false: the row is
// then treated as one without a replay.
bool LoadRowReplay(const HighScoreEntry& row, bool demo);
// True while a replay the player chose plays (not the title's demonstration).
bool IsReplayWatched();
// The frame of the playing replay's last change of buttons: it runs at least this long.
uint32_t ReplayLastChangeFrame();
// Releases what LoadReplay set up and clears the playback and abort flags.
void EndPlayback();
// Writes the recorded log to its file and ends the recording.
void SaveReplay();
// The same, to the replay file of a (possibly adjusted) stamp.
void SaveReplayAs(const char stamp[20]);
// Drops a recording or a playback without writing anything (shutdown).
void ReleaseReplays();

// The button mask for this frame of playback; advances the replay frame counter.
uint32_t NextReplayMask();
// Logs a change of the button mask and counts it for the current game.
void AppendReplayRecord(uint32_t frame, uint32_t mask);
// One unpaused frame's mask: while recording, logged when it changed, and the
// replay frame counter advances.
void LogFrameMask(uint32_t mask);
