// stage_script.cpp -- reading stage scripts and dispatching their events.
#include "play/stage_script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "play/background.h"
#include "play/spawn.h"

// Reads a stage's script into a list of timed events and hands them out as their frames come.
// LoadStage looks up the letter's background and script; ReadStageScript reads an entry count and
// a rate, then that many entries of a time, a type letter and integers closed by a token starting
// with 'e'. DispatchStageEvents, called from the timeline step, removes what it fires, so an empty
// list means the script has run out. CreateStageScript must come first, or no script is read.
StageScript* stageScript = nullptr;

namespace {

// Zero, carriage return, line feed, space and comma. A tab is not among them, which is why the
// number readers skip leading tabs.
bool IsSeparator(int byte) { return byte == 0 || byte == 13 || byte == 10 || byte == 32 || byte == 44; }

// One byte of the file, or -1 at its end.
int ReadByte(ResourceHandle file) {
    unsigned char byte;
    return ReadResource(&byte, 1, file) == 1 ? byte : -1;
}

void SpawnEvent(uint8_t type, int32_t count, const int32_t* args) { SpawnActor(static_cast<char>(type), args, count); }

struct StageFiles {
    uint8_t letter;
    const char* script;
    // Not always the stage's own letter: 'n' shares the background of 's', and 'l' uses the digit
    // '1'.
    uint8_t background;
};
constexpr StageFiles kStages[] = {
    {'s', "data/res/game/stages.txt", 's'}, {'n', "data/res/game/stagen.txt", 's'},
    {'a', "data/res/game/stagea.txt", 'a'}, {'b', "data/res/game/stageb.txt", 'b'},
    {'c', "data/res/game/stagec.txt", 'c'}, {'d', "data/res/game/staged.txt", 'd'},
    {'e', "data/res/game/stagee.txt", 'e'}, {'f', "data/res/game/stagef.txt", 'f'},
    {'g', "data/res/game/stageg.txt", 'g'}, {'h', "data/res/game/stageh.txt", 'h'},
    {'i', "data/res/game/stagei.txt", 'i'}, {'l', "data/res/game/stagel.txt", '1'},
};

// Appends one entry's event; false when the entry is malformed or cut off.
bool ReadEntry(ResourceHandle file, uint32_t& time, float rate) {
    char token[kTokenBufferSize];
    if (ReadToken(file, token) != TokenResult::Token) return false;
    float delta = static_cast<float>(TokenDecimal(token));
    // The delta is a float, so 0.7 at a rate of 10 gives just under 7 and is cut to 6 frames.
    double frames = std::trunc(static_cast<double>(delta) * static_cast<double>(rate));
    // The truncated product is a 64-bit integer whose low 32 bits are added;
    // a product beyond that range counts as the integer indefinite value.
    int64_t wide = (std::isfinite(frames) && std::fabs(frames) < 9.2e18) ? static_cast<int64_t>(frames) : INT64_MIN;
    // Times add up from entry to entry: deltas of 90 and 30 frames fire at 90 and 120. The sum
    // wraps at 32 bits, and the indefinite value adds 0.
    time += static_cast<uint32_t>(static_cast<uint64_t>(wide));

    int type = ReadTypeLetter(file);
    if (type == 0) return false;

    int32_t args[kMaxEventArguments];
    int32_t count = 0;
    for (;;) {
        TokenResult result = ReadToken(file, token);
        if (result != TokenResult::Token) return false;
        if (token[0] == 'e') break;
        // Checked before storing, so a count in the list fits the args array that
        // DispatchStageEvents fills.
        if (count == kMaxEventArguments) return false;
        args[count++] = TokenInteger(token);
    }

    uint8_t block[sizeof(StageEventHeader) + sizeof args];
    StageEventHeader header{time, static_cast<uint8_t>(type), count};
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + sizeof header, args, sizeof(int32_t) * static_cast<size_t>(count));
    Append(*stageScript->events, block, static_cast<int32_t>(sizeof header + sizeof(int32_t) * count));
    return true;
}

}  // namespace

TokenResult ReadToken(ResourceHandle file, char* buffer) {
    size_t length = 0;
    bool tooLong = false;
    buffer[0] = '\0';
    for (;;) {
        int byte = ReadByte(file);
        if (byte < 0) break;
        if (IsSeparator(byte)) {
            // Runs of separators count as one, so an empty field between two commas disappears.
            if (length == 0 && !tooLong) continue;
            break;
        }
        if (length < kTokenBufferSize - 1) {
            buffer[length++] = static_cast<char>(byte);
            buffer[length] = '\0';
        } else {
            // The rest of an over-long token is still consumed, so the next call starts at the
            // token after it.
            tooLong = true;
        }
    }
    if (tooLong) return TokenResult::TooLong;
    return length == 0 ? TokenResult::End : TokenResult::Token;
}

int ReadTypeLetter(ResourceHandle file) {
    if (ResourceAtEnd(file)) return 0;
    int last = 0;
    for (;;) {
        int byte = ReadByte(file);
        if (byte < 0) return 0;  // the file ended inside the entry
        last = byte;
        // A single byte is taken, not a token: in "s100" the 100 stays for the next ReadToken. A
        // zero byte is a separator, so a returned 0 can mean failure alone.
        if (!IsSeparator(byte)) return last;
    }
}

int32_t TokenInteger(const char* token) {
    const char* p = token;
    while (*p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // The limit is one above INT32_MAX so that -2147483648 still comes out right.
        if (value > 2147483648LL) value = 2147483648LL;  // saturate: far beyond any script value
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

double TokenDecimal(const char* token) {
    const char* p = token;
    while (*p == '\t') ++p;
    // Take the longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    const char* start = p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    const char* digitsStart = q;
    while (*q >= '0' && *q <= '9') ++q;
    bool anyDigits = q != digitsStart;
    if (*q == '.') {
        const char* fraction = q + 1;
        while (*fraction >= '0' && *fraction <= '9') ++fraction;
        anyDigits = anyDigits || fraction != q + 1;
        q = fraction;
    }
    if (!anyDigits) return 0.0;
    if (*q == 'e' || *q == 'E') {
        const char* exponent = q + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        const char* exponentDigits = exponent;
        while (*exponent >= '0' && *exponent <= '9') ++exponent;
        // An 'e' without digits is left off: "2e+" reads as 2.
        if (exponent != exponentDigits) q = exponent;
    }
    char number[kTokenBufferSize];
    size_t length = static_cast<size_t>(q - start);
    // Copying this prefix keeps strtod from taking forms such as hexadecimal; "0x10" reads as 0.
    // It fits, as a token is shorter than the buffer.
    std::memcpy(number, start, length);
    number[length] = '\0';
    return std::strtod(number, nullptr);
}

void CreateStageScript() {
    DestroyStageScript();
    stageScript = new StageScript{};
}

void DestroyStageScript() {
    if (!stageScript) return;
    if (stageScript->events) {
        Clear(*stageScript->events);
        delete stageScript->events;
    }
    delete stageScript;
    stageScript = nullptr;
}

void ReadStageScript(const char* path) {
    if (!stageScript) return;
    if (stageScript->events) {
        Clear(*stageScript->events);
        delete stageScript->events;
    }
    // The empty list is in place before the file is opened; if that fails, StageStep finds no
    // events and advances the chain.
    stageScript->events = new BlobList{};
    stageScript->handler = &SpawnEvent;
    stageScript->frame = 0;

    ResourceHandle file = OpenResource(path);
    if (!file) {
        // The game goes on (the stage simply brings no stars), but a damaged
        // installation should not pass unnoticed.
        std::fprintf(stderr, "zorvatto: %s: cannot be read; the stage has no events\n", path);
        return;
    }
    char token[kTokenBufferSize];
    int32_t count = ReadToken(file, token) == TokenResult::Token ? TokenInteger(token) : 0;
    int32_t rate = ReadToken(file, token) == TokenResult::Token ? TokenInteger(token) : 0;
    if (count > 0) {
        uint32_t time = 0;
        float rateFloat = static_cast<float>(rate);
        for (int32_t i = 0; i < count; ++i) {
            if (!ReadEntry(file, time, rateFloat)) {
                std::fprintf(stderr, "zorvatto: %s: entry %d is malformed; the stage keeps the %d before it\n", path,
                             i + 1, i);
                break;
            }
        }
    }
    CloseResource(file);
}

void DispatchStageEvents() {
    if (!stageScript || !stageScript->events) return;
    BlobList& events = *stageScript->events;
    Rewind(events);
    while (events.cursor) {
        StageEventHeader header;
        std::memcpy(&header, events.cursor->data, sizeof header);
        // Stops at the first event still to come, which relies on the list being in time order.
        if (header.time > stageScript->frame) break;
        int32_t args[kMaxEventArguments];
        std::memcpy(args, events.cursor->data + sizeof header, sizeof(int32_t) * static_cast<size_t>(header.count));
        stageScript->handler(header.type, header.count, args);
        RemoveCurrent(events);
    }
    // Counted after dispatch, so an event at time 0 fires on the first call. This count restarts
    // with each script, unlike the stage clock.
    ++stageScript->frame;
}

const char* StageScriptPath(uint8_t letter) {
    for (const StageFiles& stage : kStages)
        if (stage.letter == letter) return stage.script;
    return nullptr;
}

void LoadStage(uint8_t letter) {
    for (const StageFiles& stage : kStages) {
        if (stage.letter != letter) continue;
        SelectBackground(stage.background);
        ReadStageScript(stage.script);
        return;
    }
}
