// board_submission_test.cpp -- what the leaderboard takes from an upload: names,
// sizes, digests, and the game's closing line it stores as the verdict.
#include <gtest/gtest.h>

#include "board/board_page.h"
#include "board/submission.h"

TEST(BoardSubmission, NamesArePrintableTextOfAtMostSixteenCharacters) {
    const struct {
        const char* raw;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"ace", "ace"},
        {"  padded  ", "padded"},
        {"sixteen chars ok", "sixteen chars ok"},
        {"<b>&\"'", "<b>&\"'"},  // printable: stored as given, escaped where shown
        {"", nullptr},
        {"    ", nullptr},
        {"seventeen chars!!", nullptr},
        {"tab\there", nullptr},
        {"new\nline", nullptr},
        {"\xc3\xbcmlaut", nullptr},
    };
    // Outer spaces are trimmed before the length is judged empty, so four spaces are refused like
    // an empty name. "sixteen chars ok" is exactly 16 characters and "seventeen chars!!" is 17.
    // The two bytes of the UTF-8 letter lie outside printable ASCII and are refused.
    for (const auto& c : cases) {
        std::string name, error;
        const bool ok = CleanPlayerName(c.raw, name, error);
        EXPECT_EQ(ok, c.stored != nullptr) << c.raw;
        // A refusal must come with a message; the stored name is compared only on success.
        if (ok) EXPECT_EQ(name, c.stored);
        else EXPECT_FALSE(error.empty()) << c.raw;
    }
    // A NUL inside the text (not just ending the C string) is refused too.
    std::string name, error;
    // The explicit length keeps all five bytes. Built from the bare literal, the string would end
    // at the NUL and be the acceptable name "ab".
    EXPECT_FALSE(CleanPlayerName(std::string("ab\0cd", 5), name, error));
}

TEST(BoardSubmission, ReplaysAreOneToSixtyFourKibibytes) {
    std::string error;
    // Both ends of the range are tried on either side: 0 and 1, then the limit itself and one byte
    // more.
    EXPECT_FALSE(CheckReplaySize(0, error));
    EXPECT_TRUE(CheckReplaySize(1, error));
    EXPECT_TRUE(CheckReplaySize(kMaxReplayBytes, error));
    EXPECT_FALSE(CheckReplaySize(kMaxReplayBytes + 1, error));
}

TEST(BoardSubmission, DigestIsTheSha256OfTheBytes) {
    EXPECT_EQ(ReplayDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ReplayDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The NUL and what follows it must be hashed too; a digest that stopped there would make these
    // two inputs equal.
    EXPECT_NE(ReplayDigest(std::string("a\0b", 3)), ReplayDigest("a"));
}

TEST(BoardSubmission, TheVerdictIsTheGamesClosingLineAndNothingLikeIt) {
    ReplayVerdict verdict;
    // Lines before the verdict are passed over, as the game may print others first.
    ASSERT_TRUE(ParseReplayVerdict("something first\nreplay: frames=13538 score=1321676 stage=h end=over\n", verdict));
    EXPECT_EQ(verdict.frames, 13538u);
    EXPECT_EQ(verdict.score, 1321676u);
    EXPECT_EQ(verdict.stage, 'h');
    EXPECT_EQ(verdict.ending, "over");
    // The verdict line must match as a whole: the end field has to be there with a known word,
    // nothing may follow it, the numbers must be digits, and the line must start at its first
    // column.
    const char* refused[] = {
        "",
        "replay: frames=1 score=2 stage=a",
        "replay: frames=1 score=2 stage=a end=won",
        "replay: frames=1 score=2 stage=a end=over and more",
        "replay: frames=x score=2 stage=a end=over",
        " replay: frames=1 score=2 stage=a end=over",
    };
    for (const char* output : refused) EXPECT_FALSE(ParseReplayVerdict(output, verdict)) << output;
}

TEST(BoardSubmission, TheGameARunPlaysIsReadFromTheLineAfterTheVerdict) {
    const std::string verdictLine = "replay: frames=13538 score=1321676 stage=h end=over\n";
    const struct {
        const char* after;
        const char* game;
    } cases[] = {
        {"run: seed=2b93604a changes=1747 digest=f6d88733b866d179\n", "2b93604a-f6d88733b866d179"},
        {"", ""},                                                            // an older game prints none
        {"run: seed=2b93604a changes=1747 digest=f6d88733b866d1\n", ""},     // short
        {"run: seed=2B93604A changes=1747 digest=f6d88733b866d179\n", ""},   // not ours
        {"run: seed=2b93604a changes=1747 digest=f6d88733b866d179 x\n", ""}, // more after it
    };
    // The game's name is the seed, a dash and the digest; the count of changes is left out. A
    // missing or malformed run line leaves it empty but does not spoil the verdict, so the parse
    // must succeed in every row.
    for (const auto& one : cases) {
        // Made anew for each row, or the name read in the first one could pass for a result in the
        // rows that expect none.
        ReplayVerdict verdict;
        ASSERT_TRUE(ParseReplayVerdict(verdictLine + one.after, verdict)) << one.after;
        EXPECT_EQ(verdict.game, one.game) << one.after;
    }
}

TEST(BoardPage, EscapesEverythingAPlayerWrites) {
    EXPECT_EQ(EscapeHtml("<script>alert('x')</script> & \"q\""),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    RunRecord run;
    run.id = 7;
    run.name = "<img src=x onerror=1>";
    run.status = RunStatus::Verified;
    // In order: frames, score, stage and ending. The score is the one looked for below with its
    // commas.
    run.verdict = {100, 5050160, 'l', "cleared"};
    run.submitted = 1797367320;  // 2026-12-15 20:42 UTC
    const std::string page = BoardPage({run}, 1, 1, true);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    // Together with the check above: the tag must not appear raw, but the name must still be
    // shown, in escaped form.
    EXPECT_NE(page.find("&lt;img src=x onerror=1&gt;"), std::string::npos);
    EXPECT_NE(page.find(">5,050,160<"), std::string::npos) << "scores are grouped in thousands";
    // Inside an address the name needs percent encoding instead of HTML entities: "<" becomes %3C,
    // the space %20, "=" %3D and ">" %3E.
    EXPECT_NE(page.find("href=\"/player/%3Cimg%20src%3Dx%20onerror%3D1%3E\""), std::string::npos)
        << "a player's page, the name encoded in its address";
    EXPECT_NE(page.find("2026-12-15 20:42"), std::string::npos);
    EXPECT_NE(page.find("href=\"/api/v1/runs/7/replay\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/play/?run=7\">Watch</a>"), std::string::npos);
    EXPECT_EQ(BoardPage({run}, 1, 1, false).find("Watch"), std::string::npos) << "no browser version, no Watch link";
    // The player's page puts the name in its heading, a separate place that needs the same
    // escaping.
    const std::string player = PlayerPage(run.name, {run}, {run}, false);
    EXPECT_EQ(player.find("<img"), std::string::npos);
    EXPECT_NE(player.find("<h1>&lt;img src=x onerror=1&gt;</h1>"), std::string::npos);
}

TEST(BoardPage, NumbersAreGroupedInThousands) {
    // 999 and 1000 lie on either side of the first comma, and the last value is the largest that
    // fits 32 bits.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {5050160, "5,050,160"}, {4294967295u, "4,294,967,295"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(GroupedNumber(value), text);
}
