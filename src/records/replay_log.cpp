// replay_log.cpp -- replay state shared with the input step. Recording into a
// list, saving and playback arrive with the replay module; until then no game
// is recorded or played back and these do nothing.
#include "records/replay_log.h"

ReplayLogState replayLog;

uint32_t NextReplayMask() { return static_cast<uint32_t>(replayLog.lastLoggedMask); }

void AppendReplayRecord(uint32_t, uint32_t) {}

void DrawReplayIndicator() {}
