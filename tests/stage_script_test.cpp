// stage_script_test.cpp -- reading stage scripts and firing their events on time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "play/stage_script.h"
#include "support/temp_cwd.h"

namespace {

// Writes small scripts into a temporary folder, reads them into the shared stageScript and checks
// both the queued events and the frames at which they fire. Read copies the queue without
// consuming it, so a test can inspect the events and then dispatch the same ones. Dispatching goes
// through the handler Record, which appends to the global fired list. Each test starts from a new
// stageScript and an empty list. The same struct serves both views, with frame holding the
// scheduled time in one and the actual firing frame in the other.
struct Fired {
    uint32_t frame;
    char type;
    std::vector<int32_t> args;
    bool operator==(const Fired&) const = default;
};
// Global because the handler is a plain function with no parameter for a destination. SetUp
// empties it, but a second Read within one test does not.
std::vector<Fired> fired;

void Record(uint8_t type, int32_t count, const int32_t* args) {
    // Takes the frame from the running clock, not from the event, so an event that fires late
    // shows up as late.
    fired.push_back({stageScript->frame, static_cast<char>(type), std::vector<int32_t>(args, args + count)});
}

struct StageScriptTest : testing::Test {
    TempCwd cwd;
    void SetUp() override {
        CreateStageScript();
        fired.clear();
    }
    void TearDown() override { DestroyStageScript(); }

    // Reads the text as a script; returns its events as (time, type, args).
    std::vector<Fired> Read(const std::string& text) {
        TempCwd::Write("script.txt", text);
        ReadStageScript("script.txt");
        std::vector<Fired> events;
        // Each node holds a header with its arguments packed right behind it. memcpy is used
        // because the bytes need not be aligned for the header or for int32_t.
        for (BlobNode* n = stageScript->events->head; n; n = n->next) {
            StageEventHeader header;
            std::memcpy(&header, n->data, sizeof header);
            std::vector<int32_t> args(static_cast<size_t>(header.count));
            if (!args.empty()) std::memcpy(args.data(), n->data + sizeof header, sizeof(int32_t) * args.size());
            // Pins the packed layout at 9 header bytes plus 4 per argument, so six arguments make
            // 33 bytes.
            EXPECT_EQ(n->size, static_cast<int32_t>(9 + 4 * args.size()));
            events.push_back({header.time, static_cast<char>(header.type), args});
        }
        return events;
    }
};

}  // namespace

TEST_F(StageScriptTest, ReadsTheWorkedExample) {
    // The second number is the rate, and deltas add up: 1.5 x 30 = 45, then 0.5 x 30 = 15 more
    // gives 60.
    auto events = Read("3 30\n0 t 2 e\n1.5 s 320 -1 -1 4 0 0 e\n0.5 s -1 -1 -1 3 2 1 e\n");
    EXPECT_EQ(events, (std::vector<Fired>{{0, 't', {2}}, {45, 's', {320, -1, -1, 4, 0, 0}}, {60, 's', {-1, -1, -1, 3, 2, 1}}}));

    stageScript->handler = &Record;
    // The first call handles frame 0, so it takes 61 calls to reach the event at 60, and the clock
    // then stands at 61.
    for (int call = 1; call <= 61; ++call) DispatchStageEvents();
    EXPECT_EQ(fired, (std::vector<Fired>{{0, 't', {2}}, {45, 's', {320, -1, -1, 4, 0, 0}}, {60, 's', {-1, -1, -1, 3, 2, 1}}}));
    EXPECT_EQ(stageScript->events->count, 0);
    EXPECT_EQ(stageScript->frame, 61u);
}

TEST_F(StageScriptTest, TokenAndEntryRules) {
    // Deltas turn into whole frames one by one: 1.25 x 30 = 37.5 is cut to 37, so three of them
    // end at 111, not 112. Times are unsigned, so -1 at rate 10 becomes 2^32 - 10.
    const struct {
        const char* name;
        const char* text;
        std::vector<Fired> events;
    } cases[] = {
        {"each delta converts on its own", "3,30,1.25,a,e,1.25,a,e,1.25,a,e",
         {{37, 'a', {}}, {74, 'a', {}}, {111, 'a', {}}}},
        {"letter glued to its first argument", "1 30 0 s320 5 e", {{0, 's', {320, 5}}}},
        {"any token starting with e ends an entry", "2 10 1 x 4 end 1 y 5 eek", {{10, 'x', {4}}, {20, 'y', {5}}}},
        {"commas, spaces and line breaks mix; empty fields skip", "1,,10\r\n\n 2 ,, q ,1,, 2 ,e", {{20, 'q', {1, 2}}}},
        {"a tab before a number still reads", "1 10 0 q \t7 e", {{0, 'q', {7}}}},
        {"a tab before e is an argument, not the end", "1 10 0 q 1 \te 2 e", {{0, 'q', {1, 0, 2}}}},
        {"a token without digits reads as 0", "1 10 0 q abc -x +5 e", {{0, 'q', {0, 0, 5}}}},
        {"an exponent in a delta", "1 10 2.5e1 q e", {{250, 'q', {}}}},
        {"0.7 x 30 is just below 21", "1 30 0.7 q e", {{20, 'q', {}}}},
        {"whatever follows the last entry is ignored", "1 10 1 q e 9 z 1 2 3 e", {{10, 'q', {}}}},
        {"a count of zero gives no events", "0 30 1 q e", {}},
        {"a negative count gives no events", "-4 30 1 q e", {}},
        {"a negative delta wraps the time", "1 10 -1 q e", {{0xfffffff6u, 'q', {}}}},
        {"an empty file", "", {}},
        // Malformed: the events before the fault are kept.
        {"the file ends inside an entry", "3 10 1 q 1 e 1 r 2", {{10, 'q', {1}}}},
        {"the file ends before the type letter", "2 10 1 q e 1  ", {{10, 'q', {}}}},
        {"fewer entries than counted", "5 10 1 q e", {{10, 'q', {}}}},
        {"more than 32 arguments", "2 10 1 q e 1 r 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 e",
         {{10, 'q', {}}}},
        {"a token longer than 31 bytes", "2 10 1 q e 1 r 12345678901234567890123456789012 e", {{10, 'q', {}}}},
    };
    for (const auto& c : cases) {
        // Malformed cases print a message, which is captured to keep the test output readable. A
        // capture must be ended before the next one starts.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Read(c.text), c.events) << c.name;
        testing::internal::GetCapturedStderr();
    }
    // The largest entry that is still accepted, with values from -40 to 53 so that signs and order
    // are checked too.
    std::vector<int32_t> many(32);
    std::string text = "1 10 0 q";
    for (int i = 0; i < 32; ++i) {
        many[static_cast<size_t>(i)] = i * 3 - 40;
        text += " " + std::to_string(i * 3 - 40);
    }
    EXPECT_EQ(Read(text + " e"), (std::vector<Fired>{{0, 'q', many}})) << "exactly 32 arguments";
}

TEST_F(StageScriptTest, MalformedScriptSaysSoOnce) {
    testing::internal::CaptureStderr();
    // The second entry breaks off before its terminator, and that one fault must give a single
    // line naming the file.
    Read("2 10 1 q e 1 r 7");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script.txt"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(StageScriptTest, MissingFileIsAnEmptyStageAndSaysSo) {
    testing::internal::CaptureStderr();
    ReadStageScript("no-such-file.txt");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no-such-file.txt"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Stops the test here if there is no list, since the next line reads through the pointer. A
    // missing file must still leave an empty, usable queue.
    ASSERT_NE(stageScript->events, nullptr);
    EXPECT_EQ(stageScript->events->count, 0);
    EXPECT_EQ(stageScript->frame, 0u);
}

TEST_F(StageScriptTest, EventsWaitForEarlierOnesAndFireTogether) {
    Read("4 10 2 a e 0 b e -1 c e 0 d e");  // times 20, 20, 10, 10
    stageScript->handler = &Record;
    // Covers frames 0 to 24. At frame 10 c and d are due, but a heads the queue until 20, when all
    // four fire in file order.
    for (int call = 0; call < 25; ++call) DispatchStageEvents();
    EXPECT_EQ(fired, (std::vector<Fired>{{20, 'a', {}}, {20, 'b', {}}, {20, 'c', {}}, {20, 'd', {}}}));
}

TEST_F(StageScriptTest, ReloadingDropsUnfiredEvents) {
    Read("2 10 0 a e 5 b e");
    stageScript->handler = &Record;
    DispatchStageEvents();
    Read("1 10 0 c e");
    stageScript->handler = &Record;
    EXPECT_EQ(stageScript->frame, 0u);
    // Runs well past frame 50, where b of the first script (5 x 10) would have fired had it
    // survived the second read.
    for (int i = 0; i < 100; ++i) DispatchStageEvents();
    EXPECT_EQ(fired, (std::vector<Fired>{{0, 'a', {}}, {0, 'c', {}}}));
}
