// stage_lint.cpp -- the rules of the stage script checker.
#include "stage_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/resource_file.h"
#include "play/game_math.h"
#include "play/stage_script.h"

namespace {

// Arguments each type letter reads when its event fires.
struct LetterRule {
    char letter;
    // Compared for equality in CheckEvent: too many arguments are a finding just as too few are.
    int32_t arguments;
    // Worded to complete the message "takes 6 arguments, a ...".
    const char* what;
};
constexpr LetterRule kLetters[] = {
    {'s', 6, "star (x y angle speed fire-pattern drift)"},
    {'C', 4, "small shot (x y angle speed)"},
    {'T', 4, "medium shot (x y angle speed)"},
    {'R', 4, "large shot (x y angle speed)"},
    {'i', 4, "heal item (x y angle speed)"},
    {'l', 0, "boss (no arguments)"},
    {'H', 5, "explosion fragment (x y angle speed look)"},
    {'p', 3, "score pop-up (x y value)"},
    {'t', 1, "stage banner (picture 0-11)"},
};

// Null means that the letter creates nothing, which CheckEvent turns into a finding.
const LetterRule* RuleOf(int letter) {
    for (const LetterRule& rule : kLetters)
        if (rule.letter == letter) return &rule;
    return nullptr;
}

// The position is the banner number: 's' is 0, 'a' is 1 and 'l' is 11. Changing the order changes
// which banner CheckStage expects.
constexpr char kBannerOrder[] = "sanbcdefghil";  // banner picture i belongs to stage kBannerOrder[i]

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    // vsnprintf cuts longer messages at 511 bytes and still terminates them.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Line numbers of byte offsets in the script.
struct LineMap {
    // Must be ascending, because LineOf searches it by halving; CheckStageScript fills it front to
    // back.
    std::vector<long> newlines;  // offsets of every line feed
    // A line feed belongs to the line it ends.
    int LineOf(long offset) const {
        return 1 + static_cast<int>(std::lower_bound(newlines.begin(), newlines.end(), offset) - newlines.begin());
    }
};

// The whole token is an integer the game reads as written: sign and digits only.
bool IsCleanInteger(const char* token) {
    const char* p = token;
    if (*p == '+' || *p == '-') ++p;
    // Rejects an empty token and a lone sign.
    if (!*p) return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The whole token is a decimal number: sign, digits, point, digits, exponent.
bool IsCleanDecimal(const char* token) {
    const char* p = token;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
    }
    // Digits on either side of the point will do, so "5." and ".5" pass while "." and "+" do not.
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') ++p;
    }
    // Anything left over, as in "1.5x", makes the token unclean.
    return *p == '\0';
}

// The frames a clean, non-negative decimal delta means at `rate`, worked out
// exactly from its digits; false when the number has too many digits to tell.
bool IntendedFrames(const char* token, int32_t rate, __int128& frames) {
    // Reads the number as mantissa times a power of ten, in integers, so that no binary rounding
    // creeps in. The token must already have passed IsCleanDecimal, since characters are not
    // checked again here.
    const char* p = token;
    if (*p == '+') ++p;
    __int128 mantissa = 0;
    int digits = 0, exponent = 0;
    bool fraction = false;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        // Leading zeros do not use up the digit limit, but those after the point still shift the
        // exponent: "0.05" becomes mantissa 5 with exponent -2.
        if (mantissa == 0 && *p == '0') {
            if (fraction) --exponent;
            continue;
        }
        if (++digits > 18) return false;
        mantissa = mantissa * 10 + (*p - '0');
        if (fraction) --exponent;
    }
    if (*p == 'e' || *p == 'E') exponent += std::atoi(p + 1);
    __int128 product = mantissa * rate;
    // Outside this range the answer is "cannot tell", and CheckDelta then skips the comparison.
    // The lower bound keeps the divisor at 10^30 or less, which fits in 128 bits.
    if (exponent > 12 || exponent < -30) return false;
    for (; exponent > 0; --exponent) product *= 10;
    __int128 divisor = 1;
    for (; exponent < 0; ++exponent) divisor *= 10;
    // Integer division drops the fraction, matching the truncation on the game's side. "0.29" at
    // rate 100 gives 2900 / 100 = 29 frames.
    frames = product / divisor;
    return true;
}

// The vertical drift of a star in its first step (age 0), with the speed factor f.
float FirstDrift(int32_t sway, float f) {
    // Drifts 1 and 2 are equal and opposite, as are 3 and 5 with the larger factor and 4 and 6
    // with the smaller one. Other values add nothing in the first step.
    if (sway == 1) return -8.0f * CosDeg(0) * f;
    if (sway == 2) return 8.0f * CosDeg(0) * f;
    if (sway < 3 || sway > 6) return 0.0f;
    float change = (1.5707964f - AngleOf(1.0f, 0.0f)) * ((sway == 3 || sway == 5) ? 5.6f : 3.0f) * f;
    return sway <= 4 ? -change : change;
}

// True when a thing created at (x, y) is off the field (widened by `margin`)
// after its first step, for some speed modifier and, when it is aimed, for
// some place of the ship: the game then removes it before it is ever seen.
bool VanishesAtOnce(int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t sway, float margin) {
    // A coordinate left to chance is drawn inside the field.
    const float fx = x == -1 ? 320.0f : static_cast<float>(x);
    // -1 stands for a random coordinate, so the middle of the field is tested in its place and -1
    // is not taken as a position.
    const float fy = y == -1 ? 240.0f : static_cast<float>(y);
    // Both speed factors are tried because a faster step can leave the field where a slower one
    // does not. From x 30 at angle 180 and speed 50, factor 1 reaches -20 but 1.5 reaches -45,
    // beyond a star's margin of 40.
    for (float f : {1.0f, 1.5f}) {
        for (float shipX : {32.0f, 320.0f, 608.0f}) {
            for (float shipY : {64.0f, 244.0f, 424.0f}) {
                // An angle of -1 aims at the ship, so the direction is worked out for each sampled
                // ship place and cut to whole degrees. A fixed angle needs one pass per speed
                // factor instead of nine.
                int32_t a = angle == -1 ? static_cast<int32_t>(AngleOf(shipX - fx, shipY - fy)) : angle;
                float v = static_cast<float>(speed) * f;
                float px = fx + v * CosDeg(a);
                float py = fy + v * SinDeg(a);
                py += FirstDrift(sway, f);
                // One bad combination is enough; the thing need not vanish in all of them.
                if (IsOffScreen(px, py, margin)) return true;
                if (angle != -1) break;  // only an aimed one depends on the ship
            }
            if (angle != -1) break;
        }
    }
    return false;
}

struct Event {
    // The line of the delta, which opens the entry; the type letter and arguments may stand on
    // later lines.
    int line;
    // Running total of frames since the start of the script, kept in 32 bits and wrapping like the
    // game's.
    uint32_t time;
    char type;
    std::vector<int32_t> args;
};

// Walks one script with the game's own token reader and gathers findings and events on the way.
// Order matters: ReadHeader, then ReadEntry for each entry, then CheckTail, with CheckStage last
// because it looks at the gathered events.
struct Checker {
    ResourceHandle file;
    LineMap lines;
    std::vector<StageFinding> findings;
    std::vector<Event> events;
    // Shared by the reading methods and overwritten by each read, so a token must be checked and
    // reported before the next one is fetched.
    char token[kTokenBufferSize];

    // The position lies after the last byte read, so one is taken off to get that byte itself. If
    // it is a line feed, it still counts to the line it ends; without the - 1 the finding would
    // land one line too low.
    int Line() const { return lines.LineOf(TellResource(file) - 1); }
    void Report(int line, std::string message) { findings.push_back({line, std::move(message)}); }

    // Reads the next token; reports an overlong one, after which the game
    // stops reading the stage.
    TokenResult Next(const char* what) {
        // An end of file is passed back without a report, because the caller knows what was still
        // expected and words the message.
        TokenResult result = ReadToken(file, token);
        if (result == TokenResult::TooLong)
            Report(Line(), Printf("%s '%s...' is longer than 31 bytes; the game stops reading the stage here", what,
                                  token));
        return result;
    }

    bool ReadHeader(int32_t& count, int32_t& rate) {
        TokenResult result = Next("the event count");
        if (result != TokenResult::Token) {
            if (result == TokenResult::End) Report(Line(), "the script is empty: the stage ends at once");
            return false;
        }
        // Takes the value as the game reads it, even from an untidy token. "12x" is reported, but
        // checking goes on with whatever number this yields.
        count = TokenInteger(token);
        if (!IsCleanInteger(token) || count <= 0)
            Report(Line(), Printf("the event count '%s' is not a positive whole number", token));
        result = Next("the rate");
        if (result != TokenResult::Token) {
            if (result == TokenResult::End) Report(Line(), "the file ends before the rate");
            return false;
        }
        rate = TokenInteger(token);
        if (!IsCleanInteger(token) || rate <= 0)
            Report(Line(), Printf("the rate '%s' is not a positive number of frames per time unit", token));
        // Only the count decides whether entries can be read. A bad rate has been reported by now
        // and does not stop the rest of the script from being checked.
        return count > 0;
    }

    // Works on the text still in token as well as on its value, so it must run before the next
    // read. It reports one finding at most.
    void CheckDelta(int line, int32_t rate, float delta) {
        if (!IsCleanDecimal(token)) {
            Report(line, Printf("the delta '%s' is not a number; the game reads it as %g", token,
                                static_cast<double>(delta)));
            return;
        }
        if (delta < 0.0f) {
            Report(line, Printf("the delta %s is negative: the stage's time would run backwards", token));
            return;
        }
        __int128 intended = 0;
        if (rate <= 0 || !IntendedFrames(token, rate, intended)) return;
        const float rateFloat = static_cast<float>(rate);
        // A product of two floats needs at most 48 bits and fits a double exactly, so this
        // truncates the unrounded product.
        const double exact = std::trunc(static_cast<double>(delta) * static_cast<double>(rateFloat));
        // volatile forces the product to be stored as a float, where the compiler might otherwise
        // keep extra precision.
        volatile float single = delta * rateFloat;  // the product rounded to single precision
        const double rounded = std::trunc(static_cast<double>(single));
        // Both roundings must agree with the written number. 0.29 at rate 100 means 29 frames, yet
        // the nearest float lies slightly below 0.29: the exact product truncates to 28, while the
        // single-precision one rounds up to 29.
        if (exact != static_cast<double>(intended) || rounded != static_cast<double>(intended))
            Report(line, Printf("the delta %s at rate %d is %lld frames but converts to %.0f (or %.0f): its product "
                                "with the rate lies just below a whole number; use a delta that converts exactly",
                                token, rate, static_cast<long long>(intended), exact, rounded));
    }

    // Reads one entry; false when the file ends or the game would stop reading.
    bool ReadEntry(int32_t index, int32_t count, int32_t rate, uint32_t& time) {
        // An entry is a delta, a type letter, its arguments and a token starting with 'e'. False
        // ends the loop in CheckStageScript, as nothing after a break in this pattern can be
        // matched to an entry.
        TokenResult result = Next("a delta");
        if (result != TokenResult::Token) {
            if (result == TokenResult::End)
                Report(Line(), Printf("the file ends before entry %d of the %d the count promises", index, count));
            return false;
        }
        // Taken now, because Line follows the read position and moves on with the next token.
        const int line = Line();
        const float delta = static_cast<float>(TokenDecimal(token));
        CheckDelta(line, rate, delta);
        // The game's own conversion: the truncated product, its low 32 bits added.
        const double frames = std::trunc(static_cast<double>(delta) * static_cast<double>(static_cast<float>(rate)));
        // The limit keeps the cast to a signed 64-bit integer in range; larger or non-finite
        // products add nothing. A negative one works through wrapping: -2 becomes 0xFFFFFFFE,
        // which takes two frames off the total.
        if (std::isfinite(frames) && std::fabs(frames) < 9.2e18)
            time += static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(frames)));

        const int type = ReadTypeLetter(file);
        if (type == 0) {
            Report(line, Printf("the file ends inside entry %d, before its type letter", index));
            return false;
        }
        // Kept apart from line so that an unknown letter is reported where it stands.
        const int typeLine = Line();
        Event event{line, time, static_cast<char>(type), {}};
        for (;;) {
            result = Next("an argument");
            if (result != TokenResult::Token) {
                if (result == TokenResult::End)
                    Report(line, Printf("entry %d ('%c') has no terminator: the file ends before a token starting "
                                        "with 'e'",
                                        index, type));
                return false;
            }
            // Tested before the integer check, since the terminator is no number. Its first letter
            // decides, so "e" and "end" both close the entry.
            if (token[0] == 'e') break;
            // Tested after the terminator, so an entry with exactly the maximum number of
            // arguments may still close.
            if (event.args.size() == static_cast<size_t>(kMaxEventArguments)) {
                Report(Line(), Printf("entry %d ('%c') has more than %d arguments (a missing terminator?); the game "
                                      "stops reading the stage here",
                                      index, type, kMaxEventArguments));
                return false;
            }
            if (!IsCleanInteger(token))
                Report(Line(), Printf("argument '%s' of entry %d is not a whole number; the game reads it as %d",
                                      token, index, TokenInteger(token)));
            // An unclean argument is kept with the value the game reads, so CheckEvent judges what
            // would really happen.
            event.args.push_back(TokenInteger(token));
        }
        // Must come before the push_back, which moves the arguments out of event.
        CheckEvent(event, typeLine);
        events.push_back(std::move(event));
        return true;
    }

    void CheckEvent(const Event& event, int typeLine) {
        const LetterRule* rule = RuleOf(static_cast<unsigned char>(event.type));
        if (!rule) {
            Report(typeLine, Printf("unknown type letter '%c': the event creates nothing", event.type));
            return;
        }
        const auto& a = event.args;
        // The cases below index the arguments directly, so a wrong count has to return here.
        if (static_cast<int32_t>(a.size()) != rule->arguments) {
            Report(event.line, Printf("'%c' takes %d arguments, a %s, but this entry has %zu", event.type,
                                      rule->arguments, rule->what, a.size()));
            return;
        }
        switch (event.type) {
            case 's':
                if (a[4] < 0 || a[4] > 12) Report(event.line, Printf("fire pattern %d does not exist (0-12)", a[4]));
                if (a[5] < 0 || a[5] > 7) Report(event.line, Printf("drift %d does not exist (0-7)", a[5]));
                // Also run when the drift is out of range; FirstDrift then adds nothing.
                if (VanishesAtOnce(a[0], a[1], a[2], a[3], a[5], 40.0f))
                    Report(event.line, Printf("the star at (%d, %d) is off the field after its first step: the game "
                                              "removes it at once (keep x within -39...679 and y within -39...519 "
                                              "after one step)",
                                              a[0], a[1]));
                break;
            case 'C':
            case 'T':
            case 'R':
            case 'i': {
                // Margins in pixels by type: 15 for 'C', 25 for 'T', 35 for 'R' and 30 for 'i'.
                // These types have no drift argument, so 0 is passed for it.
                const float margin = event.type == 'C' ? 15.0f : event.type == 'T' ? 25.0f : event.type == 'R' ? 35.0f
                                                                                                               : 30.0f;
                if (VanishesAtOnce(a[0], a[1], a[2], a[3], 0, margin))
                    Report(event.line, Printf("the '%c' at (%d, %d) is off the field after its first step: the game "
                                              "removes it at once",
                                              event.type, a[0], a[1]));
                break;
            }
            case 't':
                if (a[0] < 0 || a[0] > 11) Report(event.line, Printf("banner %d does not exist (0-11)", a[0]));
                break;
            // For 'l', 'H' and 'p' the argument count is the whole check.
            default:
                break;
        }
    }

    // Whatever follows the last entry is ignored by the game; notes there
    // start with '#', so that anything else shows a count that is too small.
    void CheckTail(int32_t count) {
        // Calls ReadToken directly, not Next: the game is done reading here, so an overlong word
        // in a note must not be reported as stopping it.
        TokenResult result = ReadToken(file, token);
        if (result == TokenResult::End) return;
        if (token[0] == '#') return;
        Report(Line(), Printf("'%s' follows the last of the %d entries the count promises and is ignored: is the "
                              "count too small? (notes after the entries start with '#')",
                              token, count));
    }

    // Rules about the stage as a whole. A letter of 0 means the file name told no stage, and they
    // are skipped. After a broken entry they still run on the events read so far.
    void CheckStage(char letter) {
        if (events.empty() || letter == 0) return;
        const int32_t banner = BannerOfStage(letter);
        const Event& first = events.front();
        // The size is tested before the first argument is read, because events with a wrong count
        // are stored too. Stage 'b', for example, must open with 't 3'.
        if (banner >= 0 && (first.type != 't' || first.args.size() != 1 || first.args[0] != banner))
            Report(first.line, Printf("stage '%c' opens with its banner: its first event should be 't %d'", letter,
                                      banner));
        const Event* boss = nullptr;
        for (const Event& event : events) {
            if (event.type != 'l') continue;
            if (letter != 'l')
                Report(event.line, "the boss clears the game when it is destroyed or leaves: only stage 'l' brings it");
            else if (boss)
                Report(event.line, "a second boss: stage 'l' brings one");
            // Keeps the first boss, so that in stage 'l' each later one is reported and the time
            // check below measures from the first.
            if (!boss) boss = &event;
        }
        if (letter != 'l') return;
        if (!boss) {
            Report(events.back().line, "stage 'l' has no boss event ('l')");
            return;
        }
        const uint32_t last = events.back().time;
        // The first test keeps the unsigned difference from wrapping when time has run backwards.
        // A gap equal to the boss's life is still too short, and a boss as the last event gives a
        // gap of 0.
        if (last < boss->time || last - boss->time <= kBossLifeSteps)
            Report(events.back().line,
                   Printf("stage 'l' ends %u frames after its boss appears, but the boss lives %u: the game would be "
                          "cleared while it still fights (the last event must come later)",
                          last - boss->time, kBossLifeSteps));
    }
};

}  // namespace

int32_t BannerOfStage(char letter) {
    // strchr would also find the terminating zero and return 12 for it, so letter 0 is turned away
    // first.
    const char* at = letter ? std::strchr(kBannerOrder, letter) : nullptr;
    return at ? static_cast<int32_t>(at - kBannerOrder) : -1;
}

char StageLetterOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Ten characters are "stage", one letter and ".txt". "stageb.txt" gives 'b', while
    // "stagez.txt" gives 0 because no banner belongs to 'z'.
    if (name.size() != 10 || name.compare(0, 5, "stage") != 0 || name.compare(6, 4, ".txt") != 0) return 0;
    return BannerOfStage(name[5]) >= 0 ? name[5] : 0;
}

std::vector<StageFinding> CheckStageScript(const std::string& path, char letter, StageSummary* summary) {
    static bool tableBuilt = false;
    // The table has to exist before VanishesAtOnce asks for sines and cosines; later calls reuse
    // it.
    if (!tableBuilt) {
        BuildSineTable();
        tableBuilt = true;
    }
    Checker checker{};
    std::vector<uint8_t> bytes;
    if (!ReadWholeResource(path.c_str(), bytes)) return {{0, "cannot open the script"}};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') checker.lines.newlines.push_back(static_cast<long>(i));
    checker.file = OpenResource(path.c_str());
    if (!checker.file) return {{0, "cannot open the script"}};

    int32_t count = 0, rate = 0;
    if (checker.ReadHeader(count, rate)) {
        uint32_t time = 0;
        bool complete = true;
        for (int32_t i = 1; i <= count && complete; ++i) complete = checker.ReadEntry(i, count, rate, time);
        // After a broken entry the read position is somewhere inside it, so what follows says
        // nothing about the count.
        if (complete) checker.CheckTail(count);
        checker.CheckStage(letter);
    }
    CloseResource(checker.file);

    if (summary) {
        *summary = StageSummary{};
        // Counts entries read up to their terminator; one that broke off is not included.
        summary->events = static_cast<int32_t>(checker.events.size());
        for (const Event& event : checker.events) {
            // Ends up as the time of the last event in file order, which is not the largest if a
            // delta was negative.
            summary->lastTime = event.time;
            if (event.type == 's') ++summary->stars;
            // The first boss sets the time, matching CheckStage.
            if (event.type == 'l' && !summary->hasBoss) {
                summary->hasBoss = true;
                summary->bossTime = event.time;
            }
        }
    }
    return checker.findings;
}
