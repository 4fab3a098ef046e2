// archive_names_test.cpp -- path normalisation, the search form of names, and the working key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_key.h"
#include "archive/archive_path.h"

namespace {

// ------------------------------------------------------------ normalisation

struct PathCase {
    const char* name;
    std::string currentDirectory;
    std::string path;
    // Expected text puts a backslash before each component and upper-cases ASCII letters, so
    // data/x.png under /r becomes \R\DATA\X.PNG.
    std::string normalised;
    // True when the path lies below the current directory. The folder itself gives false, and so
    // does a path that re-enters it under a different spelling.
    bool underRoot;
    // The components as the caller wrote them, before upper-casing. A case that leaves this empty
    // skips the comparison.
    std::vector<std::string> spelled = {};  // checked when not empty
};

class ArchivePath : public testing::TestWithParam<PathCase> {};

TEST_P(ArchivePath, Normalises) {
    const PathCase& c = GetParam();
    NormalisedPath out;
    ASSERT_TRUE(NormalisePath(c.path, c.currentDirectory, out));
    EXPECT_EQ(out.text, c.normalised);
    EXPECT_EQ(out.underRoot, c.underRoot);
    if (!c.spelled.empty()) {
        EXPECT_EQ(out.spelled, c.spelled);
    }
    // This has to stop the test on a mismatch, because the loop below indexes componentEnds with
    // the component count.
    ASSERT_EQ(out.componentEnds.size(), out.spelled.size());
    for (size_t n = 1; n <= out.Count(); ++n) {
        // An end is the offset just past a component in the upper-case text. In \HOME\PAT the
        // first end is 5, where the next backslash stands, and the last end equals the length of
        // the text.
        size_t end = out.componentEnds[n - 1];
        EXPECT_TRUE(end == out.text.size() || out.text[end] == '\\') << "component " << n << " ends mid-name";
    }
}

// Mixed case on purpose: the upper-case text and the spelled components then differ, and a case
// can return to the root in the right or the wrong spelling.
const std::string kGame = "/home/Pat/Game";

// Cases that climb with ".." remove one component at a time and stop at the top: from the three
// components of kGame, five ".." remove three and the other two do nothing. Literals such as
// "\x82" "a" are split because a hex escape would otherwise take the following a as one more
// digit.
INSTANTIATE_TEST_SUITE_P(
    ArchivePaths, ArchivePath,
    testing::Values(
        PathCase{"Relative", kGame, "data/res/title/title.jpg", "\\HOME\\PAT\\GAME\\DATA\\RES\\TITLE\\TITLE.JPG", true,
                 {"home", "Pat", "Game", "data", "res", "title", "title.jpg"}},
        PathCase{"EmptyAndDotComponents", kGame, "./data//res/./x.png", "\\HOME\\PAT\\GAME\\DATA\\RES\\X.PNG", true},
        PathCase{"DotDotRemovesOne", kGame, "data/sd/../res/x.png", "\\HOME\\PAT\\GAME\\DATA\\RES\\X.PNG", true},
        PathCase{"BackslashSeparates", kGame, "data\\res\\x.png", "\\HOME\\PAT\\GAME\\DATA\\RES\\X.PNG", true},
        PathCase{"OutAndBackInSameSpelling", kGame, "../Game/data/x.png", "\\HOME\\PAT\\GAME\\DATA\\X.PNG", true},
        // Same upper-case form, but another folder on a case-sensitive file system.
        PathCase{"OutAndIntoOtherSpelling", kGame, "../GAME/data/x.png", "\\HOME\\PAT\\GAME\\DATA\\X.PNG", false},
        PathCase{"AbsoluteInsideRoot", kGame, "/home/Pat/Game/data/x.png", "\\HOME\\PAT\\GAME\\DATA\\X.PNG", true},
        PathCase{"AbsoluteElsewhere", kGame, "/tmp/x.png", "\\TMP\\X.PNG", false},
        PathCase{"TheRootFolderItself", kGame, ".", "\\HOME\\PAT\\GAME", false},
        PathCase{"NeverAboveTheTop", kGame, "../../../../../etc/x", "\\ETC\\X", false},
        PathCase{"TwoLeadingSeparators", kGame, "//srv/share/x", "\\SRV\\SHARE\\X", false},
        PathCase{"DriveLettersAreNamesHere", kGame, "C:data/x", "\\HOME\\PAT\\GAME\\C:DATA\\X", true},
        // A backslash after a Shift-JIS lead byte is the character's second byte.
        PathCase{"ShiftJisBackslashTrail", kGame, "data/\x95\\/x.png", "\\HOME\\PAT\\GAME\\DATA\\\x95\\\\X.PNG", true,
                 {"home", "Pat", "Game", "data", "\x95\\", "x.png"}},
        // Shift-JIS pairs keep their trail byte as it is, never upper-cased.
        PathCase{"ShiftJisTrailNotFolded", kGame, "\x82" "a/b", "\\HOME\\PAT\\GAME\\\x82" "a\\B", true},
        // '/' is never a trail byte: a lead byte just before it stands alone.
        PathCase{"SlashAfterLeadByteSeparates", kGame, "d\x82/x", "\\HOME\\PAT\\GAME\\D\x82\\X", true,
                 {"home", "Pat", "Game", "d\x82", "x"}},
        PathCase{"TopOfFileSystemAsRoot", "/", "data/x.png", "\\DATA\\X.PNG", true}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(ArchivePathLimits, OverlongPathIsRefused) {
    NormalisedPath out;
    EXPECT_TRUE(NormalisePath(std::string(kMaxNormalisedPathLength - 20, 'a'), "/r", out));
    EXPECT_FALSE(NormalisePath(std::string(kMaxNormalisedPathLength, 'a'), "/r", out));
}

// -------------------------------------------------------------- search form

struct NameCase {
    // The units are 4-byte groups, length / 4 + 1, so at least one zero byte follows the name: 9
    // characters take 3 units, and 4 characters take 2. The check is the sum of the bytes of the
    // upper-cased form: ABCD gives 65 + 66 + 67 + 68 = 266.
    const char* name;
    std::string spelled;
    uint32_t units;
    uint16_t check;
    std::string form;  // before padding
};

class ArchiveNames : public testing::TestWithParam<NameCase> {};

TEST_P(ArchiveNames, SearchForm) {
    const NameCase& c = GetParam();
    SearchName search = MakeSearchName(c.spelled);
    EXPECT_EQ(search.units, c.units);
    EXPECT_EQ(search.check, c.check);
    std::string padded = c.form;
    // The padding counts as part of the form, so the expected string is filled with zero bytes up
    // to whole units before the comparison.
    padded.resize(4 * c.units, '\0');
    EXPECT_EQ(search.form, padded);
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveNameForms, ArchiveNames,
    testing::Values(NameCase{"MixedCase", "Title.jpg", 3, 657, "TITLE.JPG"},
                    NameCase{"EmptyStillHasAZero", "", 1, 0, ""},
                    NameCase{"FourBytesNeedTwoUnits", "abcd", 2, 266, "ABCD"},
                    NameCase{"ShiftJisPairUnchanged", "\x82" "ab", 1, 293, "\x82" "aB"},
                    NameCase{"LeadByteLast", "a\x82", 1, 195, "A\x82"},
                    NameCase{"ShiftJisBackslashTrail", "\x95\\.txt", 2, 543, "\x95\\.TXT"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the key

TEST(ArchiveKey, StringRepeatsToTwelveBytesAndOnlyTwelveCount) {
    // Four copies of abc fill the twelve bytes exactly, so both strings feed the same bytes into
    // the derivation.
    EXPECT_EQ(DeriveArchiveKey("abc"), DeriveArchiveKey("abcabcabcabc"));
    EXPECT_EQ(DeriveArchiveKey("ABCDEFGHIJKL"), DeriveArchiveKey("ABCDEFGHIJKLmore"));
    // The strings differ in the twelfth byte alone, which shows that the last position still
    // counts.
    EXPECT_NE(DeriveArchiveKey("ABCDEFGHIJKL"), DeriveArchiveKey("ABCDEFGHIJKM"));
    EXPECT_EQ(DeriveArchiveKey(nullptr), DeriveArchiveKey(""));
    EXPECT_NE(DeriveArchiveKey(nullptr), DeriveArchiveKey("a"));
}

TEST(ArchiveKey, EachPositionHasItsOwnOperation) {
    // Twelve equal base bytes must not give twelve equal key bytes, or the
    // scrambling would not depend on the position in the file.
    ArchiveKey key = DeriveArchiveKey("zzzzzzzzzzzz");
    int distinct = 0;
    // Counts the positions whose value occurs exactly once in the key. One accidental pair lowers
    // the count from 12 to 10, which is the smallest number accepted below.
    for (size_t i = 0; i < key.size(); ++i) distinct += std::count(key.begin(), key.end(), key[i]) == 1;
    EXPECT_GE(distinct, 10);
    // The rotation works on one byte, so its count has to stay below 8.
    for (const KeyByteOperation& op : kKeyByteOperations) EXPECT_LT(op.rotateLeft, 8);
}

TEST(ArchiveKey, ScramblingDependsOnFileOffsetAndUndoesItself) {
    ArchiveKey key = DeriveArchiveKey("kV7qZ2mR");
    std::vector<uint8_t> whole(200), pieces(200), original(200);
    for (size_t i = 0; i < whole.size(); ++i) whole[i] = pieces[i] = original[i] = static_cast<uint8_t>(i * 7);
    // Offset 1000 starts at key byte 4, since 1000 % 12 = 4, not at the beginning of the key.
    ScrambleArchiveBytes(whole.data(), whole.size(), 1000, key);
    // Scrambling in uneven pieces at their own offsets gives the same bytes.
    ScrambleArchiveBytes(pieces.data(), 5, 1000, key);
    // The pieces of 5, 100 and 95 bytes cover all 200. They start at key bytes 4, 9 and 1, so a
    // key index restarted for each call would show up as a difference.
    ScrambleArchiveBytes(pieces.data() + 5, 100, 1005, key);
    ScrambleArchiveBytes(pieces.data() + 105, 95, 1105, key);
    EXPECT_EQ(whole, pieces);
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(whole[i], original[i] ^ key[(1000 + i) % 12]) << i;
    // Scrambling is an XOR with the key, so a second pass at the same offset restores the data.
    ScrambleArchiveBytes(whole.data(), whole.size(), 1000, key);
    EXPECT_EQ(whole, original);
}

}  // namespace
