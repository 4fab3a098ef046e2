// screens_high_scores_test.cpp -- the high-score screen after a game: which
// row it lights, and the new-entry banner for a game that took a row.
#include "records/high_scores.h"
#include "screens/game_session.h"
#include "screens_fixture.h"

namespace {

// Where the screen puts what the score sheet holds.
constexpr int kBannerX = 130, kBannerY = 380;
constexpr int kRankX = 180, kRankY = 140, kRowPitch = 35;

struct ScreensHighScores : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        // White rank labels and digits, so that a row's tint shows as its grey;
        // a green banner.
        std::vector<Patch> cells = {{0, 0, 375, 40, kRed}, {0, 200, 379, 63, kGreen}, {1, 351, 78, 25, kBlue}};
        for (int r = 0; r < 5; ++r) cells.push_back({55 * r, 80, 55, 25, kWhite});
        for (int d = 0; d < 12; ++d) cells.push_back({20 * d, 110, 17, 23, kWhite});
        WritePicture("data/res/score/score.png", 498, 376, kMagenta, cells);
    }
    // Rows with these scores, the rest empty.
    static void FillTable(const std::vector<uint32_t>& scores) {
        for (int r = 0; r < 5; ++r) highScores.rows[r] = HighScoreEntry{};
        for (size_t r = 0; r < scores.size(); ++r) {
            WriteMasked(highScores.rows[r].score, scores[r]);
            std::snprintf(highScores.rows[r].stamp, 20, "2020_01_01_00_00_%02d", static_cast<int>(r));
        }
    }
    // Ends a recorded game with `score` and returns the first picture of the
    // screen that follows, left with Shot in its next frame.
    PixelSheet FinishGame(uint32_t score) {
        start = frameCounter;
        CaptureFrames({0});
        Script({{1, "Z"}, {2, "-"}});
        StartRecording("unused");
        WriteMasked(gameRun.score, score);
        std::snprintf(highScores.current.stamp, 20, "2024_01_01_00_00_%02u", score % 60);
        highScores.current.recordCount = 0;
        RecordGameResult();
        return Captured(0);
    }
};

}  // namespace

TEST_F(ScreensHighScores, TheGameThatTookARowIsLitUnderTheBanner) {
    const struct {
        const char* name;
        std::vector<uint32_t> table;
        uint32_t score;
        int litRow;  // -1: none, and no banner
    } cases[] = {
        {"a scoreless game in an empty table", {}, 0, 0},
        {"a scoreless game below scoreless rows", {0, 0}, 0, 0},
        {"a scoreless game under scoring rows", {500, 300}, 0, 2},
        {"a game between two rows", {500, 300}, 400, 1},
        {"a game as good as the last row", {500, 400, 300, 200, 100}, 100, 4},
        {"a game one point below the last row", {500, 400, 300, 200, 100}, 99, -1},
        {"a scoreless game below a full table", {5, 4, 3, 2, 1}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillTable(c.table);
        const PixelSheet shown = FinishGame(c.score);
        EXPECT_EQ(At(shown, kBannerX + 5, kBannerY + 5), c.litRow >= 0 ? kGreen : kGrey) << "the new-entry banner";
        for (int r = 0; r < 5; ++r) {
            const int level = r == c.litRow ? 255 : 100;
            EXPECT_EQ(At(shown, kRankX + 5, kRankY + kRowPitch * r + 5), (Rgb{level, level, level})) << "row " << r;
        }
        EXPECT_EQ(replayLog.recording, 0);
    }
}

TEST_F(ScreensHighScores, AReplayedGameShowsNoTable) {
    FillTable({});
    replayLog.playback = 1;  // the demonstration or a replay from the browser
    WriteMasked(gameRun.score, 0);
    RecordGameResult();
    replayLog.playback = 0;
    EXPECT_EQ(FramesRun(), 0u);
    EXPECT_EQ(highScores.rows[0].stamp[0], 0) << "a replay takes no row";
}
