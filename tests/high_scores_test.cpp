// high_scores_test.cpp -- entering games into the table, their replay files, and damaged tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "frame/frame_pump.h"
#include "platform/clock.h"
#include "records/high_scores.h"
#include "records/protected_file.h"
#include "records/replay_log.h"
#include "screens/game_session.h"
#include "screens/score_digits.h"
#include "support/temp_cwd.h"

namespace {

// cwd is a member, so it is built before SetUp reads the table and outlives the DiscardReplay in
// TearDown. The relative data/sd paths in these tests depend on that order.
struct HighScoresTest : testing::Test {
    TempCwd cwd;
    void SetUp() override {
        // With the calendar pinned, a stamp made by BeginGameRecord and a later LocalNow() cannot
        // fall in different seconds.
        PinCalendar(1700000000);
        LoadHighScores();  // no file: an empty table
    }
    void TearDown() override {
        // A failed assertion can leave a test early with a flag still raised, so both are lowered
        // here.
        replayAbort = 0;
        returnToTitle = 0;
        DiscardReplay();
    }
    // Plays out a game's record step: a recording with `score`, stamped `stamp`.
    static void FinishGame(uint32_t score, const char* stamp) {
        StartRecording("unused");
        WriteMasked(gameRun.score, score);
        // The field holds 19 characters and the terminator, exactly the length of a full stamp.
        std::snprintf(highScores.current.stamp, 20, "%s", stamp);
        highScores.current.recordCount = 0;
        // Raised only around RecordGameResult, and unlike returnToTitle it still lets the game
        // enter the table.
        replayAbort = 1;  // the score screen leaves at once
        RecordGameResult();
        replayAbort = 0;
    }
    static std::vector<uint32_t> Scores() {
        std::vector<uint32_t> scores;
        for (auto& row : highScores.rows) scores.push_back(ReadMasked(row.score));
        return scores;
    }
    static std::vector<std::string> Stamps() {
        std::vector<std::string> stamps;
        for (auto& row : highScores.rows) stamps.emplace_back(row.stamp);
        return stamps;
    }
    static bool ReplayExists(const char* stamp) {
        // The stamp is the only link between a row and its replay file, so two kept rows must not
        // share one.
        return std::filesystem::exists(std::string("data/sd/r") + stamp + ".am");
    }
};

}  // namespace

TEST_F(HighScoresTest, GamesEnterInOrderNewestFirstAmongEquals) {
    FinishGame(0, "2024_01_01_00_00_01");  // 0 >= 0: even a scoreless first game enters
    EXPECT_EQ(Stamps()[0], "2024_01_01_00_00_01");
    EXPECT_TRUE(ReplayExists("2024_01_01_00_00_01"));
    FinishGame(500, "2024_01_01_00_00_02");
    FinishGame(300, "2024_01_01_00_00_03");
    FinishGame(300, "2024_01_01_00_00_04");
    EXPECT_EQ(Scores(), (std::vector<uint32_t>{500, 300, 300, 0, 0}));
    EXPECT_EQ(Stamps()[1], "2024_01_01_00_00_04");  // the newer of two equal scores stands higher
    // Four games fill four rows. Row 3 holds the scoreless game and row 4 is unused; both score 0,
    // so only the stamp tells them apart.
    EXPECT_EQ(Stamps()[4], "");

    // The table is saved and loads back the same.
    LoadHighScores();
    EXPECT_EQ(Scores(), (std::vector<uint32_t>{500, 300, 300, 0, 0}));
    EXPECT_EQ(Stamps()[2], "2024_01_01_00_00_03");
}

TEST_F(HighScoresTest, EqualToTheLastRowEntersOneBelowDoesNot) {
    const char* stamps[] = {"2024_01_01_00_00_01", "2024_01_01_00_00_02", "2024_01_01_00_00_03",
                            "2024_01_01_00_00_04", "2024_01_01_00_00_05"};
    // Fills the table with 500 down to 100, so the next game has to displace a row to enter.
    for (int i = 0; i < 5; ++i) FinishGame(100 * (5 - i), stamps[i]);
    EXPECT_EQ(Scores(), (std::vector<uint32_t>{500, 400, 300, 200, 100}));
    FinishGame(99, "2024_01_01_00_00_06");
    EXPECT_EQ(Scores(), (std::vector<uint32_t>{500, 400, 300, 200, 100}));
    EXPECT_FALSE(ReplayExists("2024_01_01_00_00_06"));  // its replay is discarded
    EXPECT_TRUE(ReplayExists("2024_01_01_00_00_05"));
    // The tie at 100 places the new game above the old one, which pushes the old one off the end.
    FinishGame(100, "2024_01_01_00_00_07");
    EXPECT_EQ(Stamps()[4], "2024_01_01_00_00_07");
    EXPECT_FALSE(ReplayExists("2024_01_01_00_00_05"));  // the evicted row's replay goes with it
    EXPECT_TRUE(ReplayExists("2024_01_01_00_00_07"));
}

TEST_F(HighScoresTest, FiveEqualGamesKeepTheNewestOnTop) {
    // Two more games than rows: 06 evicts 01 and 07 evicts 02, leaving 07 at the top and 03 at the
    // bottom.
    for (int i = 1; i <= 7; ++i) {
        char stamp[20];
        std::snprintf(stamp, sizeof stamp, "2024_01_01_00_00_%02d", i);
        FinishGame(42, stamp);
        EXPECT_EQ(Stamps()[0], stamp);
    }
    EXPECT_EQ(Stamps()[4], "2024_01_01_00_00_03");
    EXPECT_FALSE(ReplayExists("2024_01_01_00_00_02"));
    // Counting the folder's entries also catches a stray file that the checks by name would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/sd"), {}), 6);  // five replays and the table
}

TEST_F(HighScoresTest, AClockSetBackDoesNotOverwriteAKeptReplay) {
    FinishGame(900, "2024_01_01_23_59_59");
    // The bytes are taken before the clash, because the file's mere existence afterwards would not
    // show whether it had been overwritten.
    const auto kept = ReadBytes("data/sd/r2024_01_01_23_59_59.am");
    FinishGame(100, "2024_01_01_23_59_59");  // the same start time again
    // Adding one second to 23:59:59 has to carry into the day, so bumping the last two digits
    // alone would not do. The score of 100 puts this game in row 1, below the 900.
    EXPECT_EQ(Stamps()[1], "2024_01_02_00_00_00");  // stepped on by a second
    EXPECT_EQ(ReadBytes("data/sd/r2024_01_01_23_59_59.am"), kept);
    EXPECT_TRUE(ReplayExists("2024_01_02_00_00_00"));
}

TEST_F(HighScoresTest, AGameLeftForTheTitleChangesNothing) {
    FinishGame(100, "2024_01_01_00_00_01");
    StartRecording("unused");
    // 5000 would take the top row if the game were entered, so an unchanged table shows that
    // returnToTitle prevented it.
    WriteMasked(gameRun.score, 5000);
    std::snprintf(highScores.current.stamp, 20, "2024_01_01_00_00_02");
    returnToTitle = 1;
    RecordGameResult();
    EXPECT_EQ(Scores(), (std::vector<uint32_t>{100, 0, 0, 0, 0}));
    EXPECT_FALSE(ReplayExists("2024_01_01_00_00_02"));
    EXPECT_EQ(replayLog.recording, 0);
}

TEST_F(HighScoresTest, AGameRecordBeginsWithTheCurrentEntryCleared) {
    const struct {
        const char* name;
        bool replayed;
    } cases[] = {{"a live game", false}, {"a replayed game", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinishGame(700, "2024_01_01_00_00_01");  // the game before, which leaves its score in the entry
        // FinishGame leaves the count at 0, so it is set to something else here; otherwise the
        // check for 0 below would pass without any clearing.
        highScores.current.recordCount = 9;
        replayLog.playback = c.replayed ? 1 : 0;
        BeginGameRecord();
        const LocalDateTime now = LocalNow();
        char stamp[20];
        std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d_%02d_%02d_%02d", now.year, now.month, now.day, now.hour,
                      now.minute, now.second);
        EXPECT_EQ(ReadMasked(highScores.current.score), 0u);
        EXPECT_STREQ(highScores.current.stamp, stamp);
        EXPECT_EQ(highScores.current.recordCount, 0);
        // The entry is cleared in both cases, but only a live game starts a recording; a replayed
        // one must not record itself again.
        EXPECT_EQ(replayLog.recording, c.replayed ? 0 : 1);
        // Playback is switched off and the live case's recording dropped, so neither carries over
        // into the next case.
        replayLog.playback = 0;
        DiscardReplay();
    }
}

TEST_F(HighScoresTest, ATableThatCouldSteerAPathIsDamaged) {
    const struct {
        const char* name;
        const char* stamp;
        int32_t records;
    } cases[] = {
        {"a path in the stamp", "/../../etc/passwd__", 0},
        {"a stamp without its end", "2024_01_01_00_00_0123", 0},
        {"letters in the stamp", "2024_01_01_00_00_xx", 0},
        {"a negative record count", "2024_01_01_00_00_01", -5},
    };
    for (const auto& c : cases) {
        // Five rows of 28 bytes: 4 for the score, 20 for the stamp, 4 for the record count. Only
        // the first row is filled in; the rest stay zero.
        uint8_t payload[140] = {};
        // At most 20 bytes are copied. The 21-character stamp therefore fills its field with no
        // terminator, while the shorter ones end in the payload's zeros.
        std::memcpy(payload + 4, c.stamp, std::min<size_t>(20, std::strlen(c.stamp)));
        std::memcpy(payload + 24, &c.records, 4);
        std::string error;
        // Written through the normal protected writer, so the table is refused for its contents
        // and not for a broken container.
        ASSERT_TRUE(WriteProtectedFile("data/sd/sd.am", payload, 140, error));
        // LoadHighScores ends the process on damage. EXPECT_EXIT runs it in a child process, so
        // the loop can go on to the next case.
        EXPECT_EXIT(LoadHighScores(), testing::ExitedWithCode(1), "sd.am is damaged") << c.name;
    }
    std::filesystem::resize_file("data/sd/sd.am", 100);
    EXPECT_EXIT(LoadHighScores(), testing::ExitedWithCode(1), "sd.am") << "a short table";
}

TEST(ScoreDigitsText, DatesAndEmptyRowsReadAsAPlayerReadsThem) {
    // The seconds are dropped from the shown text, though they remain in the stamp that names the
    // replay.
    EXPECT_EQ(StampDateText("2026_12_15_20_42_09"), "2026-12-15 20:42");
    const char empty[20] = {};
    EXPECT_EQ(StampDateText(empty), "");

    HighScoreEntry row;
    WriteMasked(row.score, 0);
    // The text is nine characters wide, right-aligned, enough for 999999999. Between this check
    // and the next only the stamp changes, so the stamp, not the score, marks a row as used.
    EXPECT_EQ(RowScoreText(row), "    -----");  // an empty row is no zero score
    std::snprintf(row.stamp, sizeof row.stamp, "2026_12_15_20_42_09");
    EXPECT_EQ(RowScoreText(row), "        0");  // a scoreless game that was entered
    WriteMasked(row.score, 999999999u);
    EXPECT_EQ(RowScoreText(row), "999999999");
}
