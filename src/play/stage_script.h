// stage_script.h -- stage scripts: plain-text timed events, read into a list
// and handed out frame by frame to the spawner.
//
// A script is a count of events N, a rate R (frames per time unit), then N
// entries: a delta time, a type letter, integer arguments and a terminator
// token beginning with 'e'. Separators are NUL, CR, LF, space and comma (not
// tab). Deltas accumulate; each is converted to frames (delta x R, truncated)
// on its own. The product of delta and rate is exact (both are floats, held in
// double), so 0.7 x 30 gives 20: scripts avoid such deltas.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/resource_file.h"
#include "play/blob_list.h"

constexpr int kMaxEventArguments = 32;
constexpr size_t kTokenBufferSize = 32;  // tokens hold at most 31 bytes

// Receives a fired event: its type letter and arguments.
using StageEventHandler = void (*)(uint8_t type, int32_t count, const int32_t* args);

struct StageScript {
    BlobList* events = nullptr;           // events not yet fired, in file order
    StageEventHandler handler = nullptr;  // what fired events are handed to
    uint32_t frame = 0;                   // timeline steps since the script was loaded
};
extern StageScript* stageScript;  // the running game's script; null outside a game

// One event as stored in the list: 9 + 4 n bytes, packed.
struct StageEventHeader {
    uint32_t time;
    uint8_t type;
    int32_t count;
} __attribute__((packed));

enum class TokenResult { Token, End, TooLong };

// Reads the next token into `buffer` (kTokenBufferSize bytes). End: the file
// ended before any byte of a token; TooLong: the token passed 31 bytes (the
// rest of it is skipped and the buffer holds its first 31 bytes).
TokenResult ReadToken(ResourceHandle file, char* buffer);
// The next non-separator byte; 0 at the end of the file.
int ReadTypeLetter(ResourceHandle file);
// The integer value of a token: optional tabs, an optional sign, digits.
int32_t TokenInteger(const char* token);
// The decimal value of a token: as an integer, with an optional fraction and exponent.
double TokenDecimal(const char* token);

void CreateStageScript();
void DestroyStageScript();
// Replaces the script's events with those of the file. A malformed entry (the
// file ends inside it, it has more than 32 arguments or an overlong token)
// ends the reading; the events read before it are kept.
void ReadStageScript(const char* path);
// Fires every event whose time has come, then advances the script's frame.
void DispatchStageEvents();
// Selects the stage's background and reads its script; unknown letters do nothing.
void LoadStage(uint8_t letter);
// The script file of a stage letter, or null.
const char* StageScriptPath(uint8_t letter);
