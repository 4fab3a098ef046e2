// archive_reader_test.cpp -- resources served from archives beside their folders: look-ups, keys, damage, handles.
//
// Every test runs in its own temporary game folder (the current directory
// while it runs) and starts and ends with the resource layer shut down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_image.h"
#include "archive/archive_path.h"
#include "archive/archive_reader.h"
#include "platform/resource_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The fixture gives this string to the reader, and WriteImage derives its default key from it, so
// an archive written without an explicit key opens in these tests.
constexpr char kTestKey[] = "t3stKey!";

struct Member {
    std::string path;  // '/'-separated inside the archive
    std::string content;
};

// Turns flat paths into the nested nodes the builder takes. A folder is created when a path first
// mentions it, and children keep the order of the list, which the damage tests rely on when they
// address entries by number.
ArchiveSourceNode Tree(const std::vector<Member>& members) {
    ArchiveSourceNode root;
    root.isDirectory = true;
    for (const Member& member : members) {
        // Points into the children vector of the parent. The descent adds children only to the
        // current node, so the vector holding that node does not move while the pointer is in use.
        ArchiveSourceNode* node = &root;
        std::string rest = member.path;
        // Takes one folder off the front in each round: Mixed/Case/Deep/File.Txt goes down three
        // folders and leaves File.Txt as the file name. Splitting at '/' alone keeps a backslash
        // that is a Shift-JIS trail byte inside its name.
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1)) {
            std::string folder = rest.substr(0, slash);
            ArchiveSourceNode* found = nullptr;
            for (ArchiveSourceNode& child : node->children)
                if (child.isDirectory && child.name == folder) found = &child;
            if (!found) {
                node->children.push_back({folder, true, {}, {}});
                // The address is taken after push_back, since growing the vector can move the
                // children already in it.
                found = &node->children.back();
            }
            node = found;
        }
        node->children.push_back({rest, false, Bytes(member.content.begin(), member.content.end()), {}});
    }
    return root;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes in each
// run. Such bytes hardly compress, which makes this the content for members meant to be stored.
std::string NoiseText(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(random());
    return out;
}

std::string Repetitive(size_t n) {
    std::string out;
    while (out.size() < n) out += "stage a: star 120 40 spin 3; ";
    // The phrase is 29 bytes long, so the last copy is usually cut: for 64 bytes there are two
    // whole phrases and 6 bytes of a third.
    out.resize(n);
    return out;
}

// Returns the archive before scrambling, so that tests can patch its fields directly. WriteImage
// applies the key later. A builder error is reported as a test failure, but the function still
// returns.
Bytes PlainImage(const std::vector<Member>& members, uint16_t version = 3, bool compress = true) {
    Bytes image;
    std::string error;
    EXPECT_TRUE(BuildArchiveImage(Tree(members), {version, compress}, image, error)) << error;
    return image;
}

// Gives each test a game folder one level below its own temporary folder. The extra level lets a
// test place files beside or above the game with "../" and still have TearDown remove them. Paths
// in the tests are relative, so they depend on the chdir in SetUp.
class ArchiveFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running at the same time, and the counter
        // separates the tests within one process.
        static int counter = 0;
        savedDirectory = CurrentDirectory();
        // Lower case and numbered: no two test folders share an upper-case form.
        root = fs::temp_directory_path() /
               ("zorvatto-archive-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "game");
        root /= "game";
        // Stops here on failure, because the relative writes that follow would otherwise land in
        // the directory the tests were started from.
        ASSERT_EQ(chdir(root.c_str()), 0);
        // Archives stay open and the last look-up is remembered between reads, so the layer is
        // shut down before a test puts its own files in place.
        ShutdownResourceFiles();
        SetArchiveExtension("am");
        SetArchiveKey(kTestKey);
    }

    void TearDown() override {
        ShutdownResourceFiles();
        SetArchiveKey(nullptr);
        SetArchiveExtension(nullptr);
        // The process leaves the folder before it is deleted, and the next SetUp again saves the
        // directory the program was started in.
        EXPECT_EQ(chdir(savedDirectory.c_str()), 0);
        // root names the inner game folder, so its parent is removed, together with whatever a
        // test wrote beside the game.
        fs::remove_all(root.parent_path());
    }

    static void WriteBytes(const fs::path& path, const Bytes& bytes) {
        // A bare name such as data.am has no parent path, and there is no folder to create for it.
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static void WriteLoose(const fs::path& path, const std::string& content) {
        WriteBytes(path, Bytes(content.begin(), content.end()));
    }

    // Takes the image by value: the copy is scrambled and the caller's bytes stay plain for
    // further use. Scrambling starts at offset 0 because the key position follows the position in
    // the file.
    static void WriteImage(const fs::path& path, Bytes image, const ArchiveKey& key = DeriveArchiveKey(kTestKey)) {
        ScrambleArchiveBytes(image.data(), image.size(), 0, key);
        WriteBytes(path, image);
    }

    // The members go through PlainImage with its defaults, version 3 with compression on. A test
    // that needs stored members or another version builds the image itself and calls WriteImage.
    static void WriteArchive(const fs::path& path, const std::vector<Member>& members,
                             const ArchiveKey& key = DeriveArchiveKey(kTestKey)) {
        WriteImage(path, PlainImage(members), key);
    }

    // The whole resource, or nothing when the open fails.
    static std::optional<std::string> Read(const std::string& path) {
        Bytes bytes;
        // Keeps a failed open apart from an empty resource: the first gives nullopt, the second an
        // empty string.
        if (!ReadWholeResource(path.c_str(), bytes)) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    }

    fs::path root;
    std::string savedDirectory;
};

// ------------------------------------------------------------------ look-up

using ArchiveLookup = ArchiveFolder;

TEST_F(ArchiveLookup, ArchiveIsTriedBeforeTheFolder) {
    // The archive title.am stands for the folder title beside it, and its member paths start below
    // that folder.
    WriteArchive("data/res/title.am", {{"TITLE.JPG", "packed"}});
    WriteLoose("data/res/title/title.jpg", "loose");
    WriteLoose("data/res/title/other.png", "loose other");
    EXPECT_EQ(Read("data/res/title/title.jpg"), "packed");
    // Not in the archive: the open fails, the plain file beside it is not used.
    EXPECT_EQ(Read("data/res/title/other.png"), std::nullopt);
}

TEST_F(ArchiveLookup, PlainFilesServeFoldersWithoutArchive) {
    WriteLoose("data/res/orvel.ovl", "check");
    WriteLoose("data/res/game/stages.txt", "stage");
    EXPECT_EQ(Read("data/res/orvel.ovl"), "check");
    EXPECT_EQ(Read("data/res/game/stages.txt"), "stage");
    EXPECT_EQ(Read("data/res/game/missing.txt"), std::nullopt);
}

TEST_F(ArchiveLookup, ShallowerArchiveWins) {
    // With both archives present, data/res/title/title.jpg could come from data.am as
    // res/title/title.jpg or from res.am as title/title.jpg. The search starts at the top, so
    // data.am answers.
    WriteArchive("data.am", {{"res/title/title.jpg", "from data.am"}, {"res/orvel.ovl", "check in data.am"}});
    WriteArchive("data/res.am", {{"title/title.jpg", "from res.am"}});
    EXPECT_EQ(Read("data/res/title/title.jpg"), "from data.am");
    EXPECT_EQ(Read("data/res/orvel.ovl"), "check in data.am");
}

TEST_F(ArchiveLookup, NamesMatchWhateverTheCaseOfAsciiLetters) {
    WriteArchive("data/res/title.am", {{"TITLE.JPG", "upper"}, {"Sub/Inner.Png", "nested"}});
    EXPECT_EQ(Read("data/res/title/Title.JPG"), "upper");
    EXPECT_EQ(Read("data/res/title/title.jpg"), "upper");
    EXPECT_EQ(Read("data/res/title/SUB/inner.png"), "nested");
    // The path names a folder that exists in the archive, yet opening it has to fail like a
    // missing member.
    EXPECT_EQ(Read("data/res/title/sub"), std::nullopt) << "a directory is not a member";
}

TEST_F(ArchiveLookup, ShiftJisNamesKeepTheirTrailBytes) {
    // The second member lies in a folder whose name is the two bytes 0x95 0x5C. The '/' after them
    // is the separator.
    WriteArchive("data/res/sj.am", {{"\x82" "a.txt", "pair"}, {"\x95\\/x.txt", "backslash trail"}});
    EXPECT_EQ(Read("data/res/sj/\x82" "a.TXT"), "pair");
    // The bytes after 0x82 are 0x41 here and 0x61 in the archive. They differ as trail bytes,
    // although as ASCII letters they would match.
    EXPECT_EQ(Read("data/res/sj/\x82" "A.txt"), std::nullopt) << "the trail byte is not a letter to fold";
    EXPECT_EQ(Read("data/res/sj/\x95\\/X.TXT"), "backslash trail");
}

TEST_F(ArchiveLookup, PathsAreNormalisedBeforeTheLookUp) {
    WriteArchive("data/res/title.am", {{"title.jpg", "packed"}});
    EXPECT_EQ(Read("data/./res//../res/title/title.jpg"), "packed");
    EXPECT_EQ(Read("data\\res\\title\\title.jpg"), "packed");
    EXPECT_EQ(Read((root / "data/res/title/title.jpg").string()), "packed");
    // Leaves the game folder and comes back in the same spelling, so the path still counts as
    // inside and archives are searched.
    EXPECT_EQ(Read("../game/data/res/title/title.jpg"), "packed");
}

TEST_F(ArchiveLookup, NoArchiveIsTriedAboveTheGameFolder) {
    // An archive named after the game folder itself, or a folder above it,
    // lies outside the game and is never read.
    Bytes planted = PlainImage({{"data/res/x.txt", "planted"}});
    // The member path inside is data/res/x.txt, so this archive would answer the read below if the
    // search began one folder higher.
    WriteImage("../game.am", planted);
    WriteLoose("data/res/x.txt", "real");
    EXPECT_EQ(Read("data/res/x.txt"), "real");
    WriteLoose("../outside/x.txt", "outside");
    WriteArchive("../outside.am", {{"x.txt", "planted"}});
    // A path outside the game goes straight to the plain file, even with a matching archive and
    // the right key beside it.
    EXPECT_EQ(Read("../outside/x.txt"), "outside");
}

TEST_F(ArchiveLookup, LastLookUpIsRemembered) {
    WriteArchive("data/res/title.am", {{"a.png", "title a"}});
    EXPECT_EQ(Read("data/res/title/a.png"), "title a");

    // A shallower archive appears: the remembered folder still goes to title.am,
    // which does not hold b.png, so the open fails without a walk.
    WriteArchive("data.am", {{"res/title/b.png", "data b"}, {"res/game/c.png", "data c"}});
    // A fresh walk would have met data.am first and returned its b.png, so the failure shows that
    // the remembered archive was asked.
    EXPECT_EQ(Read("data/res/title/b.png"), std::nullopt);
    // The archive stays open in its slot: removing its file changes nothing.
    fs::remove("data/res/title.am");
    // On a POSIX system, removing the name leaves the data readable through a descriptor that is
    // already open.
    EXPECT_EQ(Read("data/res/title/a.png"), "title a");

    // Another folder walks again, finds data.am and is remembered instead.
    EXPECT_EQ(Read("data/res/game/c.png"), "data c");
    // The same path failed above. Now data.am is the remembered archive, and its folder covers
    // data/res/title as well.
    EXPECT_EQ(Read("data/res/title/b.png"), "data b");
}

TEST_F(ArchiveLookup, ExtensionSetting) {
    WriteArchive("data/res/title.am", {{"t.txt", "am"}});
    WriteArchive("data/res/title.pak", {{"t.txt", "pak"}});
    // The longest extension accepted. One character more is refused and the default am applies.
    const std::string longest(kMaxArchiveExtensionLength, 'x');
    WriteArchive("data/res/title." + longest, {{"t.txt", "longest"}});
    struct Case {
        std::string extension;
        std::string served;
    };
    // The overlong extension follows the longest valid one, so getting am there shows that a
    // refused value resets the setting instead of keeping the previous one.
    for (const Case& c : {Case{"pak", "pak"}, Case{"am", "am"}, Case{"", "am"}, Case{longest, "longest"},
                          Case{longest + "x", "am"}}) {
        // There is no shutdown between the cases: a new extension has to take effect although an
        // archive of the same folder is open and was the last one used.
        SetArchiveExtension(c.extension.c_str());
        EXPECT_EQ(Read("data/res/title/t.txt"), c.served) << "extension of " << c.extension.size() << " characters";
    }
}

TEST_F(ArchiveLookup, EveryFormOfMemberRoundTrips) {
    // Covers an empty member, bytes that do not shrink, repetitive text, long runs around noise,
    // and names in nested and mixed-case folders. They share one archive, so a wrong offset for
    // one member would show up as another member's content.
    std::vector<Member> members = {
        {"empty.bin", ""},
        {"noise.bin", NoiseText(5000, 1)},
        {"script.txt", Repetitive(20000)},
        {"escapes.bin", std::string(3000, '\0') + NoiseText(256, 2) + std::string(3000, '\xFF')},
        {"run.bin", std::string(50000, 'r')},
        {"Mixed/Case/Deep/File.Txt", "deep"},
        {"Mixed/\x83\x65\x83\x58\x83\x67.txt", "shift-jis name"},
        {"Mixed/other.txt", Repetitive(100)},
    };
    WriteArchive("data/res/all.am", members);
    for (const Member& member : members) EXPECT_EQ(Read("data/res/all/" + member.path), member.content) << member.path;
}

// ---------------------------------------------------------------- keys and versions

using ArchiveKeys = ArchiveFolder;

// Each case writes the archive with one key and reads it with another setting. A plain file lies
// beside the archive, so the result tells whether the archive was opened or passed over.
TEST_F(ArchiveKeys, WorkingKeyFallbackKeyAndFill) {
    struct Case {
        const char* name;
        ArchiveKey builtWith;
        // Passed to SetArchiveKey as it stands. With nullptr the reader works without a key
        // string.
        const char* readerKey;  // nullptr: no key string set
        const char* served;
    };
    const Case cases[] = {
        {"SameKey", DeriveArchiveKey(kTestKey), kTestKey, "packed"},
        {"OtherKeyIgnoresArchive", DeriveArchiveKey("other!!!"), kTestKey, "loose"},
        {"FallbackKeyOpensWithAnyKey", FallbackArchiveKey(), kTestKey, "packed"},
        {"FallbackKeyWithoutKeyString", FallbackArchiveKey(), nullptr, "packed"},
        {"FillKeyWhenNoneIsSet", DeriveArchiveKey(nullptr), nullptr, "packed"},
        {"KeyStringRepeats", DeriveArchiveKey("abcabcabcabc"), "abc", "packed"},
    };
    for (const Case& c : cases) {
        // k.am is rewritten in each round, and an archive left open from the round before would go
        // on answering with its old key.
        ShutdownResourceFiles();
        SetArchiveKey(c.readerKey);
        WriteArchive("data/res/k.am", {{"x.txt", "packed"}}, c.builtWith);
        WriteLoose("data/res/k/x.txt", "loose");
        EXPECT_EQ(Read("data/res/k/x.txt"), c.served) << c.name;
    }
}

TEST_F(ArchiveKeys, VersionsZeroToThreeAreReadAndLaterOnesIgnored) {
    const std::string script = Repetitive(4000);
    WriteLoose("data/res/v/s.txt", "loose");
    for (uint16_t version = 0; version <= 4; ++version) {
        ShutdownResourceFiles();
        // Version 4 is made from a version 3 image by changing the number in the header, so the
        // version is the sole reason for the reader to pass it over.
        Bytes image = PlainImage({{"s.txt", script}}, version == 4 ? 3 : version);
        // The version is the 16-bit field at byte 2, and it has to be patched before WriteImage
        // scrambles the bytes.
        PutLe16(image.data() + 2, version);
        WriteImage("data/res/v.am", image);
        EXPECT_EQ(Read("data/res/v/s.txt"), version <= 3 ? script : "loose") << "version " << version;
    }
}

TEST(ArchiveBuilder, CompressesOnlyWhenItPaysAndWritesStableBytes) {
    std::vector<Member> members = {{"b/noise.bin", NoiseText(4000, 3)}, {"a.txt", Repetitive(4000)}, {"e", ""}};
    Bytes first = PlainImage(members);
    // Building the same members twice has to give identical bytes. The zero time stamps checked
    // below are part of that.
    EXPECT_EQ(first, PlainImage(members));

    ArchiveKey key = DeriveArchiveKey(kTestKey);
    Bytes scrambled = first;
    ScrambleArchiveBytes(scrambled.data(), scrambled.size(), 0, key);
    ArchiveImage image;
    // A null result means the image was accepted. Otherwise the call returns the problem as text.
    ASSERT_EQ(OpenArchiveImage(scrambled, key, image), nullptr);
    for (const ArchiveListing& item : ListArchive(image.index)) {
        for (uint64_t time : item.entry.times) EXPECT_EQ(time, 0u) << item.path;
        if (item.entry.IsDirectory()) continue;
        bool compressed = IsCompressedMember(image.index, item.entry);
        // The noise would not get smaller and the empty member has nothing to save, which leaves
        // a.txt as the one compressed member.
        EXPECT_EQ(compressed, item.path == "a.txt") << item.path;
        if (compressed) {
            // 4000 bytes of a phrase that repeats after 29 have to shrink to less than a tenth.
            EXPECT_LT(item.entry.compressedSize, 400u);
        }
    }
    // With compression switched off, even the repetitive a.txt has to be stored as it is.
    Bytes stored = PlainImage(members, 3, false);
    ScrambleArchiveBytes(stored.data(), stored.size(), 0, key);
    ASSERT_EQ(OpenArchiveImage(stored, key, image), nullptr);
    for (const ArchiveListing& item : ListArchive(image.index)) EXPECT_FALSE(IsCompressedMember(image.index, item.entry));
}

TEST(ArchiveBuilder, RefusesNamesTheReaderCouldNotFind) {
    // Normalisation drops empty and "." components, resolves "..", and splits at separators, so no
    // requested path could arrive at a member with one of these names.
    for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
        ArchiveSourceNode root;
        root.isDirectory = true;
        root.children.push_back({name, false, {}, {}});
        Bytes image;
        std::string error;
        EXPECT_FALSE(BuildArchiveImage(root, {}, image, error)) << '"' << name << '"';
    }
}

// ------------------------------------------------------------------ damage

// The test archive's plain bytes, with helpers that find its records.
struct DamageTarget {
    // A reference to the test's own image: the damage is done in place, in the bytes that are
    // scrambled and written afterwards.
    Bytes& image;
    // Decoded again on each call, so a changed header field also moves what the other helpers
    // return. A damage function therefore has to find its records before it alters the offsets
    // that lead to them.
    ArchiveHeader Header() const { return DecodeArchiveHeader(image.data()); }
    // Entries are numbered across the whole file table. An entry holds its name offset at byte 0,
    // its data offset at 32, its size at 36 and its compressed size at 40. For a directory, the
    // value at 32 is the offset of its directory record instead.
    uint8_t* Entry(int i) const {
        ArchiveHeader h = Header();
        return image.data() + h.tableOffset + h.fileTableOffset + i * FileEntrySize(h.version);
    }
    // Record 0 is the root and record 1 is sub. A record holds the parent link at byte 4, the
    // number of entries at 8 and the offset of its first entry at 12.
    uint8_t* Directory(int d) const {
        ArchiveHeader h = Header();
        return image.data() + h.tableOffset + h.directoryTableOffset + d * kDirectoryRecordSize;
    }
    // The compressed block of entry 0 (packed.txt).
    uint8_t* Block() const { return image.data() + Header().dataOffset + GetLe32(Entry(0) + 32); }
    // Offset, inside the block, of the first copy token's escape byte.
    size_t FirstCopy() const {
        uint8_t* block = Block();
        uint8_t e = block[8];
        // There is no end test, so the block has to contain a copy. The run of 600 equal bytes at
        // the start of packed.txt provides one: a literal at offset 9 and the copy token at 10.
        for (size_t i = kCompressedBlockHeaderSize;; ++i)
            if (block[i] == e) {
                // An escape byte written twice is a literal, and both bytes are skipped. Otherwise
                // the second one would be taken for the start of a token.
                if (block[i + 1] != e) return i;
                ++i;
            }
    }
};

// ArchiveIgnored means the archive is rejected as a whole and the plain file is served. OpenFails
// means the archive itself was accepted but the member is broken, and then the plain file is not
// used.
enum class Outcome { ArchiveIgnored, OpenFails };

struct DamageCase {
    const char* name;
    // Changes the plain image before it is scrambled, so the damage reaches the reader as a wrong
    // field under the right key.
    std::function<void(DamageTarget&)> damage;
    // The member that is read afterwards. It need not be the damaged one: a fault in the tables
    // rejects the archive for every member.
    const char* member;  // packed.txt, plain.bin or sub/inner.txt
    Outcome outcome;
};

// Entries: 0 packed.txt (compressed), 1 plain.bin (stored), 2 sub; sub holds 3 inner.txt.
const std::vector<Member> kDamageMembers = {
    {"packed.txt", std::string(600, 'a') + Repetitive(3000)}, {"plain.bin", NoiseText(300, 9)}, {"sub/inner.txt", "inner"}};

// ArchiveFolder already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ArchiveDamage : public ArchiveFolder, public testing::WithParamInterface<DamageCase> {};

TEST_P(ArchiveDamage, IsRefusedCleanly) {
    const DamageCase& c = GetParam();
    // Every member also exists as a plain file, so reading "loose" proves that the archive was
    // passed over, and a failed open proves that it was not.
    for (const Member& member : kDamageMembers) WriteLoose("data/res/pak/" + member.path, "loose");
    Bytes image = PlainImage(kDamageMembers);
    DamageTarget target{image};
    // Several cases edit the block of entry 0. If it were stored, they would change ordinary
    // content instead of a header or token.
    ASSERT_NE(GetLe32(target.Entry(0) + 40), kStoredUncompressed) << "packed.txt must be compressed";
    c.damage(target);
    WriteImage("data/res/pak.am", image);

    testing::internal::CaptureStderr();
    std::optional<std::string> got = Read(std::string("data/res/pak/") + c.member);
    // The second read checks that a refusal is stable, and together with the line counts below it
    // shows what is remembered between reads.
    std::optional<std::string> again = Read(std::string("data/res/pak/") + c.member);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, again);
    if (c.outcome == Outcome::ArchiveIgnored) {
        EXPECT_EQ(got, "loose");
        // One line for two reads: a rejected archive is remembered and not reported again.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    } else {
        EXPECT_EQ(got, std::nullopt);
        // Two lines for two reads: the archive stays in use, and each failed open of the member
        // gives its own warning.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2) << warnings;
    }
    EXPECT_NE(warnings.find("pak"), std::string::npos) << warnings;
}

void Set32(uint8_t* at, uint32_t value) { PutLe32(at, value); }

// Header fields patched here: version at byte 2, table size at 4, data offset at 8, table offset
// at 12, and at 16 and 20 the file and directory table offsets inside the table block. Many values
// miss by little, such as a table one byte too long. Others aim at 32-bit arithmetic: 0x80000000
// entries times an even record size wraps to 0 and would pass a check done in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    ArchiveDamageCases, ArchiveDamage,
    testing::Values(
        DamageCase{"TruncatedHeader", [](DamageTarget& t) { t.image.resize(10); }, "packed.txt", Outcome::ArchiveIgnored},
        DamageCase{"WrongMagic", [](DamageTarget& t) { t.image[0] ^= 1; }, "packed.txt", Outcome::ArchiveIgnored},
        DamageCase{"VersionFour", [](DamageTarget& t) { PutLe16(t.image.data() + 2, 4); }, "packed.txt",
                   Outcome::ArchiveIgnored},
        DamageCase{"TableBlockPastEnd", [](DamageTarget& t) { Set32(t.image.data() + 4, t.Header().tableSize + 1); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"TableOffsetPastEnd",
                   [](DamageTarget& t) { Set32(t.image.data() + 12, static_cast<uint32_t>(t.image.size())); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"DataAreaPastEnd",
                   [](DamageTarget& t) { Set32(t.image.data() + 8, static_cast<uint32_t>(t.image.size() + 1)); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"FileTableOutsideBlock", [](DamageTarget& t) { Set32(t.image.data() + 16, t.Header().tableSize + 1); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"NoRoomForRootDirectory",
                   [](DamageTarget& t) { Set32(t.image.data() + 20, t.Header().tableSize - 8); }, "plain.bin",
                   Outcome::ArchiveIgnored},
        DamageCase{"RootCountsTooManyEntries", [](DamageTarget& t) { Set32(t.Directory(0) + 8, 1000); }, "plain.bin",
                   Outcome::ArchiveIgnored},
        DamageCase{"EntryCountWrapsAround", [](DamageTarget& t) { Set32(t.Directory(0) + 8, 0x80000000u); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"RootEntriesOutsideFileTable", [](DamageTarget& t) { Set32(t.Directory(0) + 12, 0xFFFFFFF0u); },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"NameRecordOutsideNameTable",
                   [](DamageTarget& t) { Set32(t.Entry(1), t.Header().fileTableOffset); }, "plain.bin",
                   Outcome::ArchiveIgnored},
        DamageCase{"NameLengthRunsOutOfNameTable",
                   [](DamageTarget& t) {
                       // Overwrites the first 16 bits of the name record of inner.txt, yet the
                       // case reads plain.bin. The archive has to be rejected for a bad name
                       // anywhere in its tables, not just on the path asked for.
                       PutLe16(t.image.data() + t.Header().tableOffset + GetLe32(t.Entry(3)), 0x7FFF);
                   },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"DirectoryRecordOutsideTable", [](DamageTarget& t) { Set32(t.Entry(2) + 32, 0x7FFFFFF0u); },
                   "sub/inner.txt", Outcome::ArchiveIgnored},
        DamageCase{"DirectoryLoopsBackToRoot", [](DamageTarget& t) { Set32(t.Entry(2) + 32, 0); }, "sub/inner.txt",
                   Outcome::ArchiveIgnored},
        DamageCase{"DirectoriesShareEntries",
                   [](DamageTarget& t) {
                       // Gives sub two entries starting at offset 0, which are the root's own
                       // entries 0 and 1. Two directories then claim the same records.
                       Set32(t.Directory(1) + 8, 2);
                       Set32(t.Directory(1) + 12, 0);
                   },
                   "plain.bin", Outcome::ArchiveIgnored},
        DamageCase{"ParentLinkOutsideTable", [](DamageTarget& t) { Set32(t.Directory(1) + 4, 0x10000); },
                   "sub/inner.txt", Outcome::ArchiveIgnored},
        DamageCase{"StoredMemberStartsPastEnd", [](DamageTarget& t) { Set32(t.Entry(1) + 32, 0xFFFFFF00u); },
                   "plain.bin", Outcome::OpenFails},
        DamageCase{"StoredMemberRunsPastEnd",
                   [](DamageTarget& t) { Set32(t.Entry(1) + 36, static_cast<uint32_t>(t.image.size())); }, "plain.bin",
                   Outcome::OpenFails},
        DamageCase{"CompressedBlockRunsPastEnd",
                   [](DamageTarget& t) { Set32(t.Entry(0) + 40, static_cast<uint32_t>(t.image.size())); },
                   "packed.txt", Outcome::OpenFails},
        DamageCase{"CompressedBlockShorterThanHeader", [](DamageTarget& t) { Set32(t.Entry(0) + 40, 8); },
                   "packed.txt", Outcome::OpenFails},
        DamageCase{"BlockGivesWrongSize", [](DamageTarget& t) { t.Block()[0] ^= 1; }, "packed.txt", Outcome::OpenFails},
        DamageCase{"EntryGivesWrongSize", [](DamageTarget& t) { Set32(t.Entry(0) + 36, GetLe32(t.Entry(0) + 36) + 1); },
                   "packed.txt", Outcome::OpenFails},
        DamageCase{"StreamEndsInsideToken",
                   [](DamageTarget& t) { Set32(t.Block() + 4, static_cast<uint32_t>(t.FirstCopy() + 1)); },
                   "packed.txt", Outcome::OpenFails},
        DamageCase{"DistanceCodeThree",
                   [](DamageTarget& t) {
                       uint8_t e = t.Block()[8];
                       // Writes a token whose distance code is 3. Code bytes at or above the
                       // escape are stored one higher: with escape 1 the byte 4 is read back as 3,
                       // with escape 0x10 the byte 3 is kept.
                       t.Block()[t.FirstCopy() + 1] = 3 >= e ? 4 : 3;
                   },
                   "packed.txt", Outcome::OpenFails},
        DamageCase{"CopyBeforeStartOfOutput",
                   [](DamageTarget& t) {
                       // The block starts with one literal 'a' and a copy of it at distance 1.
                       size_t at = t.FirstCopy();
                       uint8_t e = t.Block()[8];
                       uint8_t code = t.Block()[at + 1];
                       // Undoes the step over the escape value, so that the low bits can be read
                       // as distance code and long-length flag.
                       unsigned shifted = code > e ? code - 1u : code;
                       // Pins down the layout the edit depends on: exactly one byte of output
                       // exists when the copy is decoded.
                       ASSERT_EQ(at, kCompressedBlockHeaderSize + 1);
                       // Distance code 0 means a single distance byte, so changing one byte sets
                       // the whole distance.
                       ASSERT_EQ(shifted & 3, 0u);
                       // The distance byte follows the code byte, or the long-length byte if there
                       // is one. The value 200 means distance 201, far more than the one byte
                       // written so far.
                       t.Block()[at + 2 + ((shifted & 4) ? 1 : 0)] = 200;
                   },
                   "packed.txt", Outcome::OpenFails}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- reading members

using ArchiveReading = ArchiveFolder;

enum class Op { Read, SeekStart, SeekCurrent, SeekEnd };

// One row of a script played on a single handle, so a row starts from the position and end flag
// the row before it left.
struct Step {
    Op op;
    long argument;     // bytes to read, or the seek offset
    long returned;     // bytes read (seeks: ignored)
    long position;     // tell afterwards
    int atEnd;         // end test afterwards
};

// The end flag is set only by a read that finds the position at the end; a
// short read does not set it; seeks clamp and clear it; a read of 0 bytes
// inside the data clears it.
const Step kSteps[] = {
    {Op::Read, 10, 10, 10, 0},     {Op::SeekEnd, -4, 0, 60, 0},    {Op::Read, 10, 4, 64, 0},
    {Op::Read, 10, 0, 64, 1},      {Op::Read, 10, 0, 64, 1},       {Op::SeekCurrent, 0, 0, 64, 0},
    {Op::Read, 0, 0, 64, 1},       {Op::SeekStart, -5, 0, 0, 0},   {Op::SeekEnd, 100, 0, 64, 0},
    {Op::SeekCurrent, -70, 0, 0, 0}, {Op::Read, 0, 0, 0, 0},        {Op::SeekStart, 30, 0, 30, 0},
    {Op::Read, 64, 34, 64, 0},
};

// Plays the same script on a compressed member, a stored member and a plain file, since callers
// must not notice which kind they were given.
TEST_F(ArchiveReading, SeekTellAndEndFlagAlikeForEveryKindOfHandle) {
    std::string content = Repetitive(64);
    Bytes packed = PlainImage({{"compressed.txt", content}});
    ArchiveImage opened;
    ASSERT_EQ(OpenArchiveImage(packed, ArchiveKey{}, opened), nullptr);  // unscrambled: the all-zero key
    // Makes sure 64 bytes were enough for the builder to compress. Otherwise the first path would
    // merely repeat the stored case.
    ASSERT_TRUE(IsCompressedMember(opened.index, ListArchive(opened.index).at(0).entry));
    WriteImage("data/res/r.am", packed);
    // Compression is switched off here, because the same text would otherwise be compressed again.
    WriteImage("data/res/s.am", PlainImage({{"stored.txt", content}}, 3, false));
    WriteLoose("data/res/plain/file.txt", content);
    for (const char* path : {"data/res/r/compressed.txt", "data/res/s/stored.txt", "data/res/plain/file.txt"}) {
        ResourceHandle handle = OpenResource(path);
        ASSERT_NE(handle, 0) << path;
        EXPECT_EQ(ResourceAtEnd(handle), 0);
        int index = 0;
        for (const Step& step : kSteps) {
            // Larger than the longest read in the script, 64 bytes.
            char buffer[128] = {};
            // Remembers where a read starts, so that the bytes can be compared with the matching
            // part of the content. At position 64 that part is empty, which substr still allows.
            long before = TellResource(handle);
            SCOPED_TRACE(std::string(path) + " step " + std::to_string(index++));
            switch (step.op) {
                case Op::Read: {
                    size_t got = ReadResource(buffer, static_cast<size_t>(step.argument), handle);
                    EXPECT_EQ(static_cast<long>(got), step.returned);
                    EXPECT_EQ(std::string(buffer, got), content.substr(static_cast<size_t>(before), got));
                    break;
                }
                // Seeks report success even when they are clamped: -5 from the start gives 0, 100
                // past the end gives 64, and -70 from 64 gives 0.
                case Op::SeekStart: EXPECT_EQ(SeekResource(handle, step.argument, SeekOrigin::Start), 0); break;
                case Op::SeekCurrent: EXPECT_EQ(SeekResource(handle, step.argument, SeekOrigin::Current), 0); break;
                case Op::SeekEnd: EXPECT_EQ(SeekResource(handle, step.argument, SeekOrigin::End), 0); break;
            }
            EXPECT_EQ(TellResource(handle), step.position);
            EXPECT_EQ(ResourceAtEnd(handle), step.atEnd);
        }
        CloseResource(handle);
    }
}

TEST_F(ArchiveReading, EmptyMemberEndsAtOnce) {
    WriteArchive("data/res/e.am", {{"empty.txt", ""}});
    ResourceHandle handle = OpenResource("data/res/e/empty.txt");
    ASSERT_NE(handle, 0);
    char byte;
    // The position is at the end from the beginning, so the first read returns nothing and sets
    // the end flag.
    EXPECT_EQ(ReadResource(&byte, 1, handle), 0u);
    EXPECT_NE(ResourceAtEnd(handle), 0);
    CloseResource(handle);
}

TEST_F(ArchiveReading, InterleavedStoredMembersShareTheArchiveFile) {
    // Noise is stored uncompressed, so both handles go on reading from the one archive file and
    // not from memory.
    std::string a = NoiseText(3000, 4), b = NoiseText(3000, 5);
    WriteArchive("data/res/n.am", {{"a.bin", a}, {"b.bin", b}});
    ResourceHandle ha = OpenResource("data/res/n/a.bin");
    ResourceHandle hb = OpenResource("data/res/n/b.bin");
    ASSERT_NE(ha, 0);
    ASSERT_NE(hb, 0);
    std::string gotA, gotB;
    char buffer[700];
    // Reads 700 bytes of a and then 300 of b in turn. Each handle has to return to its own
    // position, because the other one has read elsewhere in the file in between.
    for (size_t got; (got = ReadResource(buffer, sizeof buffer, ha)) > 0;) {
        gotA.append(buffer, got);
        got = ReadResource(buffer, 300, hb);
        gotB.append(buffer, got);
    }
    // The first loop ends after five rounds that delivered data, with 1500 bytes of b read. This
    // loop fetches the other half.
    for (size_t got; (got = ReadResource(buffer, sizeof buffer, hb)) > 0;) gotB.append(buffer, got);
    EXPECT_EQ(gotA, a);
    EXPECT_EQ(gotB, b);
    CloseResource(ha);
    CloseResource(hb);
}

TEST_F(ArchiveReading, CompressedMembersAreReadWholeOnOpenStoredOnesOnDemand) {
    std::string script = Repetitive(5000), noise = NoiseText(5000, 6);
    WriteArchive("data/res/d.am", {{"script.txt", script}, {"noise.bin", noise}});
    ResourceHandle packed = OpenResource("data/res/d/script.txt");
    ResourceHandle stored = OpenResource("data/res/d/noise.bin");
    ASSERT_NE(packed, 0);
    ASSERT_NE(stored, 0);
    // Blank the archive file in place: only what was read at open survives.
    uintmax_t size = fs::file_size("data/res/d.am");
    // Opening for input and output keeps the file and its length, so the reader's open file sees
    // the zeros. The temporary stream closes at the end of the statement, which writes the data
    // out before the reads below.
    std::fstream("data/res/d.am", std::ios::in | std::ios::out | std::ios::binary)
        .write(std::string(size, '\0').data(), static_cast<std::streamsize>(size));
    std::string fromPacked(script.size(), '\0'), fromStored(noise.size(), '\0');
    EXPECT_EQ(ReadResource(fromPacked.data(), fromPacked.size(), packed), script.size());
    EXPECT_EQ(fromPacked, script);
    // The number of bytes is not checked: the point is that the content now comes from the blanked
    // file and no longer matches.
    ReadResource(fromStored.data(), fromStored.size(), stored);
    EXPECT_NE(fromStored, noise);
    CloseResource(packed);
    CloseResource(stored);
}

TEST_F(ArchiveReading, BadHandlesAreHarmless) {
    char byte;
    // Covers values outside the range on both sides, the highest handle, and handle 1, which is in
    // range but has not been opened here.
    for (ResourceHandle handle : {0, -1, 1, kMaxResourceHandles, kMaxResourceHandles + 1}) {
        EXPECT_EQ(ReadResource(&byte, 1, handle), 0u);
        EXPECT_EQ(TellResource(handle), -1);
        EXPECT_EQ(SeekResource(handle, 0, SeekOrigin::Start), -1);
        // A bad handle reports the end, so a loop that reads until the end also stops when its
        // open failed.
        EXPECT_NE(ResourceAtEnd(handle), 0);
        CloseResource(handle);
    }
    EXPECT_EQ(OpenResource(nullptr), 0);
}

// ------------------------------------------------------------------ limits

using ArchiveLimits = ArchiveFolder;

TEST_F(ArchiveLimits, AtMost512ResourceHandles) {
    WriteArchive("data/res/h.am", {{"x.txt", "x"}});
    WriteLoose("data/res/loose/y.txt", "y");
    std::vector<ResourceHandle> handles;
    for (int i = 0; i < kMaxResourceHandles; ++i) {
        // Alternates between plain files and archive members, because both kinds take their
        // handles from the same table.
        handles.push_back(OpenResource(i % 2 ? "data/res/h/x.txt" : "data/res/loose/y.txt"));
        ASSERT_NE(handles.back(), 0) << "open number " << i + 1;
    }
    EXPECT_EQ(OpenResource("data/res/h/x.txt"), 0);
    EXPECT_EQ(OpenResource("data/res/loose/y.txt"), 0);
    // Handle 100 belonged to a plain file, as even numbers do in the loop above. It is reopened on
    // an archive member, so reading x instead of y shows that nothing of the old file is left.
    CloseResource(handles[100]);
    ResourceHandle again = OpenResource("data/res/h/x.txt");
    EXPECT_EQ(again, handles[100]) << "the freed handle is used again";
    char byte = 0;
    EXPECT_EQ(ReadResource(&byte, 1, again), 1u);
    EXPECT_EQ(byte, 'x');
}

TEST_F(ArchiveLimits, AtMost512OpenArchivesAndIdleOnesMakeRoom) {
    Bytes image = PlainImage({{"x.txt", "x"}});
    // Scrambled once and then written under many names: the key depends on the offset in the file,
    // not on the file's name.
    ScrambleArchiveBytes(image.data(), image.size(), 0, DeriveArchiveKey(kTestKey));
    fs::create_directories("many");
    std::vector<int> slots;
    // Writes one file more than there are slots, numbered 0 to 512, so that the last one finds the
    // table full.
    for (int i = 0; i <= kMaxOpenArchives; ++i) WriteBytes("many/" + std::to_string(i) + ".am", image);
    for (int i = 0; i < kMaxOpenArchives; ++i) {
        // The first argument is the normalised name that identifies an archive, the second the
        // file to open. The slots are held without release, so none of them can be given up.
        slots.push_back(AcquireArchive("\\MANY\\" + std::to_string(i) + ".AM", "many/" + std::to_string(i) + ".am"));
        ASSERT_GE(slots.back(), 0) << i;
    }
    const std::string lastPath = "\\MANY\\512.AM", lastFile = "many/512.am";
    EXPECT_EQ(AcquireArchive(lastPath, lastFile), -1) << "full of archives in use: counts as absent";

    // A released archive stays open and is shared by its next user.
    ReleaseArchive(slots[7]);
    EXPECT_EQ(OpenArchiveCount(), kMaxOpenArchives);
    // The file name does not exist, so success shows that the open archive was found by its
    // normalised name and no file was opened.
    EXPECT_EQ(AcquireArchive("\\MANY\\7.AM", "no-such-file.am"), slots[7]);
    ReleaseArchive(slots[7]);

    // A full table closes the idle archives to make room.
    int last = AcquireArchive(lastPath, lastFile);
    // The same archive was turned away while the table was full, and now it opens: that refusal is
    // not remembered as damage would be.
    EXPECT_GE(last, 0);
    // Slot 7 was the only idle one, so closing it and opening the new archive leaves the count
    // unchanged.
    EXPECT_EQ(OpenArchiveCount(), kMaxOpenArchives);
    ReleaseArchive(last);
    for (int i = 0; i < kMaxOpenArchives; ++i)
        if (i != 7) ReleaseArchive(slots[i]);
}

}  // namespace
