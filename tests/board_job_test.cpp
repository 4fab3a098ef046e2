// board_job_test.cpp -- the lines zorvatto-submit writes for the replay
// browser, as the game reads them: each step and verdict, and lines that are
// none of its own leaving the status as it was.
#include <gtest/gtest.h>

#include "export/board_job.h"

TEST(BoardJobTest, EachLineOfTheSubmitterGivesItsState) {
    struct Case {
        const char* line;
        BoardJobState state;
        long long run, score, frames;
        const char* stage;
        const char* ending;
        const char* message;
    } cases[] = {
        {"sent 12", BoardJobState::Playing, 12, 0, 0, "", "", ""},
        {"verified 12 1321676 h 13538 game over", BoardJobState::Verified, 12, 1321676, 13538, "h", "game over", ""},
        {"verified 3 0 s 1222 cleared (the warden left)", BoardJobState::Verified, 3, 0, 1222, "s",
         "cleared (the warden left)", ""},
        {"rejected 4 the replay is damaged (wrong checksum)", BoardJobState::Rejected, 4, 0, 0, "", "",
         "the replay is damaged (wrong checksum)"},
        {"pending 5", BoardJobState::Pending, 5, 0, 0, "", "", ""},
        {"error cannot reach http://127.0.0.1:9: Couldn't connect to server", BoardJobState::Failed, 0, 0, 0, "", "",
         "cannot reach http://127.0.0.1:9: Couldn't connect to server"},
    };
    // A new status for each line, so the zeros and empty strings in the table show that fields a
    // line does not carry keep their defaults. A verified line gives run, score, stage letter,
    // frames and then the ending, which runs to the end of the line and may hold spaces and
    // brackets.
    for (const Case& c : cases) {
        BoardJobStatus status;
        ASSERT_TRUE(TakeBoardLine(c.line, status)) << c.line;
        EXPECT_EQ(status.state, c.state) << c.line;
        EXPECT_EQ(status.run, c.run) << c.line;
        EXPECT_EQ(status.score, c.score) << c.line;
        EXPECT_EQ(status.frames, c.frames) << c.line;
        EXPECT_EQ(status.stage, c.stage) << c.line;
        EXPECT_EQ(status.ending, c.ending) << c.line;
        EXPECT_EQ(status.message, c.message) << c.line;
    }
}

TEST(BoardJobTest, LinesThatAreNotTheSubmittersChangeNothing) {
    // These fail in different ways: a missing or negative number, a word for a number, a verdict
    // cut short, an error without text, a run numbered 0, and a kind of line the reader does not
    // take.
    for (const char* line : {"", "sent", "sent -1", "sent twelve", "verified 12 abc h 1 over", "verified 12 5",
                             "progress 10 100", "error", "error   ", "pending 0"}) {
        BoardJobStatus status;
        // Values other than the defaults make a partial write visible: "verified 12 5" begins with
        // a good run number, yet run must still be 7 afterwards, so nothing may be stored before
        // the whole line has been read.
        status.state = BoardJobState::Playing;
        status.run = 7;
        EXPECT_FALSE(TakeBoardLine(line, status)) << line;
        EXPECT_EQ(status.state, BoardJobState::Playing) << line;
        EXPECT_EQ(status.run, 7) << line;
    }
}
