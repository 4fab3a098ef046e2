// stagecheck_test.cpp -- the stage script checker finds what the game would
// read wrongly or drop, on the right line, and stays quiet on sound scripts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "stage_lint.h"
#include "support/temp_cwd.h"

namespace {

struct Expect {
    int line;              // 0: no finding expected
    const char* fragment;  // a piece of the finding's message
};

struct Case {
    const char* name;
    char letter;           // stage letter the script is checked as; 0 for none
    const char* script;
    Expect expect;
};

// Scripts are checked as stage-less fragments unless a case says otherwise;
// the banner event opening each is then still legal.
const Case kCases[] = {
    {"a sound script", 'a', "3 32\n0 t 1 e\n1 s 660 240 180 4 2 0 e\n0.5 C 600 100 180 6 end\n", {0, ""}},
    {"notes after the entries start with #", 0, "1 1\n0 s 660 240 180 4 2 0 e\n# notes: 3 stars\n", {0, ""}},
    {"a star entering at the edge after one step", 0, "1 1\n0 s 680 240 180 6 8 0 e\n", {0, ""}},
    {"an unknown type letter", 0, "2 1\n0 s 660 240 180 4 2 0 e\n5\n x 1 2 e\n", {4, "unknown type letter 'x'"}},
    {"too few arguments for a star", 0, "1 1\n\n0 s 660 240 180 4 2 e\n", {3, "'s' takes 6 arguments"}},
    {"too many arguments for a banner", 0, "1 1\n0 t 1 2 e\n", {2, "'t' takes 1 arguments"}},
    {"arguments for the boss", 0, "1 1\n0 l 5 e\n", {2, "'l' takes 0 arguments"}},
    {"a missing terminator at the end", 0, "2 1\n0 t 1 e\n1 s 660 240 180 4 2 0\n", {3, "has no terminator"}},
    {"a count that promises too much", 0, "3 1\n0 t 1 e\n1 t 2 e\n", {3, "ends before entry 3 of the 3"}},
    {"a count that is too small", 0, "1 1\n0 t 1 e\n1 t 2 e\n", {3, "is the count too small"}},
    {"an over-long token", 0, "1 1\n0 t 1234567890123456789012345678901234 e\n", {2, "longer than 31 bytes"}},
    {"more than 32 arguments (a lost terminator)", 0,
     "1 1\n0 s 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 e\n",
     {2, "more than 32 arguments"}},
    {"an argument that is not a whole number", 0, "1 1\n0 s 660 240.5 180 4 2 0 e\n", {2, "'240.5' of entry 1"}},
    {"a tab glued into an argument", 0, "1 1\n0 s 660 240\t1 180 4 2 0 e\n", {2, "is not a whole number"}},
    {"a delta that is not a number", 0, "1 1\n1x t 1 e\n", {2, "the delta '1x'"}},
    {"a negative delta", 0, "2 1\n5 t 1 e\n-1 t 1 e\n", {3, "negative"}},
    {"a delta just below a whole number of frames", 0, "2 30\n0 t 1 e\n0.7 t 1 e\n", {3, "is 21 frames"}},
    {"a delta with a decimal rate product below", 0, "1 10\n1.3 t 1 e\n", {2, "is 13 frames"}},
    {"a count that is not a number", 0, "many 1\n0 t 1 e\n", {1, "event count 'many'"}},
    {"an empty script", 0, "", {1, "empty"}},
    {"a star beyond the right edge", 0, "1 1\n0 s 700 240 180 4 2 0 e\n", {2, "off the field after its first step"}},
    {"a star above the field moving down too slowly", 0, "1 1\n0 s 300 -45 90 3 2 0 e\n", {2, "off the field"}},
    {"a star placed right but flying out", 0, "1 1\n0 s 670 240 0 20 2 0 e\n", {2, "off the field"}},
    {"an aimed star too far out", 0, "1 1\n0 s 640 -60 -1 10 2 0 e\n", {2, "off the field"}},
    {"a drift that carries a star out", 0, "1 1\n0 s 300 -34 90 0 2 1 e\n", {2, "off the field"}},
    {"a shot outside its own margin", 0, "1 1\n0 C 660 100 180 4 e\n", {2, "'C' at (660, 100) is off"}},
    {"a fire pattern that does not exist", 0, "1 1\n0 s 660 240 180 4 13 0 e\n", {2, "fire pattern 13"}},
    {"a drift that does not exist", 0, "1 1\n0 s 660 240 180 4 2 9 e\n", {2, "drift 9"}},
    {"a banner that does not exist", 0, "1 1\n0 t 12 e\n", {2, "banner 12 does not exist"}},
    {"a stage opening with another stage's banner", 'n', "1 1\n0 t 10 e\n", {2, "first event should be 't 2'"}},
    {"a stage opening without a banner", 'b', "1 1\n0 s 660 240 180 4 2 0 e\n", {2, "'t 3'"}},
    {"a boss outside the last stage", 'i', "2 1\n0 t 10 e\n5 l e\n", {3, "only stage 'l' brings it"}},
    {"a last stage without a boss", 'l', "2 1\n0 t 11 e\n5 t 11 e\n", {3, "no boss event"}},
    {"a last stage that ends while the boss fights", 'l', "3 1\n0 t 11 e\n10 l e\n1491 t 11 e\n",
     {4, "ends 1491 frames after its boss appears"}},
    {"a last stage that outlasts the boss", 'l', "3 1\n0 t 11 e\n10 l e\n1492 t 11 e\n", {0, ""}},
    {"a second boss", 'l', "4 1\n0 t 11 e\n10 l e\n10 l e\n1600 t 11 e\n", {4, "a second boss"}},
};

// Carries no state of its own; it exists so that gtest can hand each table row to the test body as
// a parameter.
class StageCheckCases : public testing::TestWithParam<Case> {};

// Positions are judged after the first step, so a star at x 680 moving left by 6 passes at 674,
// while one at 670 moving right by 20 is reported at 690.
TEST_P(StageCheckCases, ReportsOnTheRightLine) {
    const Case& c = GetParam();
    // Must come before the write, because it moves the test into the folder where script.txt is
    // created and then read.
    TempCwd cwd;
    TempCwd::Write("script.txt", c.script);
    const std::vector<StageFinding> findings = CheckStageScript("script.txt", c.letter);
    // A sound script must be silent, so each finding becomes its own failure with its line and
    // message. The empty fragment is never compared.
    if (c.expect.line == 0) {
        for (const StageFinding& f : findings) ADD_FAILURE() << "line " << f.line << ": " << f.message;
        return;
    }
    // Line and fragment have to match in the same finding; a right message on a wrong line does
    // not count.
    bool found = false;
    for (const StageFinding& f : findings)
        found = found || (f.line == c.expect.line && f.message.find(c.expect.fragment) != std::string::npos);
    // Lists what was reported, so a failing row shows whether the line or the wording was off.
    std::string all;
    for (const StageFinding& f : findings) all += "\n  line " + std::to_string(f.line) + ": " + f.message;
    EXPECT_TRUE(found) << "wanted line " << c.expect.line << " with '" << c.expect.fragment << "', got:" << all;
}

INSTANTIATE_TEST_SUITE_P(Scripts, StageCheckCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // gtest accepts only letters, digits and underscores in test names,
                             // so every other character becomes an underscore: "a drift that does
                             // not exist" turns into a_drift_that_does_not_exist. Row names must
                             // still differ after this, as duplicate test names are refused.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return name;
                         });

TEST(StageCheck, SummarisesTimesAsTheGameCountsThem) {
    TempCwd cwd;
    // Three deltas of 1.25 at rate 30 give 37, 74 and 111: each is truncated on its own.
    TempCwd::Write("script.txt", "4 30\n0 t 11 e\n1.25 l e\n1.25 s 660 240 180 4 2 0 e\n1.25 t 11 e\n");
    StageSummary summary;
    // The returned findings are ignored here; only the summary matters. With letter 0 the script
    // counts as a fragment, not as a particular stage.
    CheckStageScript("script.txt", 0, &summary);
    EXPECT_EQ(summary.events, 4);
    EXPECT_EQ(summary.stars, 1);
    EXPECT_TRUE(summary.hasBoss);
    // The boss is the second entry, so its time is 0 + 37, and the last entry falls at 37 + 37 +
    // 37 = 111.
    EXPECT_EQ(summary.bossTime, 37u);
    EXPECT_EQ(summary.lastTime, 111u);
}

TEST(StageCheck, StopsWhereTheGameStopsReading) {
    TempCwd cwd;
    // After an entry with too many arguments the game drops the rest of the
    // stage, so nothing after it is reported as if it were read.
    std::string script = "2 1\n0 s";
    // 33 arguments are one more than an entry may hold. The entry x after it has an unknown type
    // and would add a second finding if checking went on.
    for (int i = 0; i < 33; ++i) script += " 1";
    script += " e\n0 x e\n";
    TempCwd::Write("script.txt", script);
    const auto findings = CheckStageScript("script.txt", 0);
    // Exactly one finding shows that checking stopped, and the assertion also guards the index
    // below.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find("more than 32 arguments"), std::string::npos);
}

TEST(StageCheck, KnowsStagesByFileNameAndBannersByStage) {
    struct Name {
        const char* path;
        char letter;
    };
    // The letter is taken from a name of the form stage?.txt, with or without folders in front. It
    // must be a single known stage letter, so z, ab and a missing letter all give 0.
    for (const Name& n : {Name{"content/stages/stagea.txt", 'a'}, Name{"stages.txt", 's'}, Name{"x/stagel.txt", 'l'},
                          Name{"stagez.txt", 0}, Name{"stageab.txt", 0}, Name{"stage.txt", 0}, Name{"notes.txt", 0}})
        EXPECT_EQ(StageLetterOfPath(n.path), n.letter) << n.path;
    // A letter's position is its banner number: s is 0, a is 1, n is 2 and l is 11. That is why
    // the table above expects 't 2' for stage n and rejects banner 12.
    const std::string order = "sanbcdefghil";
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(BannerOfStage(order[i]), static_cast<int32_t>(i));
    EXPECT_EQ(BannerOfStage('z'), -1);
}

TEST(StageCheck, ReportsAFileThatCannotBeOpened) {
    TempCwd cwd;
    // The folder is new and empty, so the file cannot exist. The failure comes back as an ordinary
    // finding.
    const auto findings = CheckStageScript("missing.txt", 0);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find("cannot open"), std::string::npos);
}

}  // namespace
