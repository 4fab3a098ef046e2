// archive_tool_test.cpp -- the amtool archive builder run as the build runs it: pack, list, cat, extract.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "archive/archive_path.h"
#include "build_settings.h"
#include "platform/resource_file.h"

namespace {

namespace fs = std::filesystem;

// Each test works in its own temporary folder: SetUp finds the built tool and makes the folder,
// Run starts the tool through the shell, and Write, Slurp and Files prepare and compare content
// without it. TearDown runs even after a skip or a failed assertion.
struct ToolFolder : testing::Test {
    void SetUp() override {
        tool = fs::path(ZORVATTO_BINARY_DIR) / "tools" / "amtool" / "amtool";
        if (!fs::exists(tool)) GTEST_SKIP() << "amtool is not built";
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/zorvatto-amtool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The folder is still empty if SetUp skipped or failed before making it.
        if (!folder.empty()) fs::remove_all(folder);
    }

    // Runs amtool with `arguments`; stdout is returned in `out`.
    int Run(const std::string& arguments, std::string* out = nullptr) const {
        // The arguments reach the shell as they are, so callers wrap paths in Quoted.
        std::string command = tool.string() + " " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string text;
        char buffer[4096];
        // Reading to the end before pclose lets the tool finish writing; appending by count keeps
        // zero bytes in the output.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
        int status = pclose(pipe);
        if (out) *out = text;
        // A normal exit gives 0 to 255; -1 means the pipe did not open or the command did not exit
        // normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    static void Write(const fs::path& path, const std::string& content) {
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // the tool runs.
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every file below `top`, by relative path.
    static std::map<std::string, std::string> Files(const fs::path& top) {
        std::map<std::string, std::string> files;
        // Folders are skipped, so an empty one makes no difference to a comparison.
        for (const fs::directory_entry& item : fs::recursive_directory_iterator(top))
            if (item.is_regular_file()) files[fs::relative(item.path(), top).string()] = Slurp(item.path());
        return files;
    }

    fs::path tool;
    fs::path folder;
};

// Covers long repetitive content, nested folders, an empty file and a name with a non-ASCII byte.
// That name's literal is split because "\x82a" would be read as one longer hex escape.
const std::map<std::string, std::string> kSample = {
    {"Title.JPG", std::string(2000, 'x') + "end"},
    {"sub/text.txt", "line of text\nline of text\nline of text\n"},
    {"sub/deeper/empty", ""},
    {"sub/\x82" "a.txt", "shift-jis"},
};

void WriteSample(const fs::path& top, bool reverse) {
    // The map always iterates in sorted order, so a copy is needed to create the files in reverse.
    std::vector<std::pair<std::string, std::string>> files(kSample.begin(), kSample.end());
    if (reverse) std::reverse(files.begin(), files.end());
    for (const auto& [name, content] : files) ToolFolder::Write(top / name, content);
}

using ArchiveTool = ToolFolder;

TEST_F(ArchiveTool, PackGivesTheSameBytesWhateverOrderTheFilesWereMadeIn) {
    WriteSample(folder / "one", false);
    WriteSample(folder / "two", true);
    ASSERT_EQ(Run("pack " + Quoted(folder / "one") + " " + Quoted(folder / "one.am")), 0);
    ASSERT_EQ(Run("pack " + Quoted(folder / "two") + " " + Quoted(folder / "two.am")), 0);
    EXPECT_EQ(Slurp(folder / "one.am"), Slurp(folder / "two.am"));

    // Packing unchanged content again leaves the archive file alone.
    struct stat before, after;
    ASSERT_EQ(stat((folder / "one.am").c_str(), &before), 0);
    ASSERT_EQ(Run("pack " + Quoted(folder / "one") + " " + Quoted(folder / "one.am")), 0);
    ASSERT_EQ(stat((folder / "one.am").c_str(), &after), 0);
    // A new file put in the archive's place by renaming would show up as a different inode number.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ArchiveTool, ListCatAndExtractGiveBackWhatWasPacked) {
    WriteSample(folder / "in", false);
    ASSERT_EQ(Run("pack " + Quoted(folder / "in") + " " + Quoted(folder / "x.am")), 0);
    std::string listing;
    ASSERT_EQ(Run("list " + Quoted(folder / "x.am"), &listing), 0);
    for (const char* name : {"Title.JPG", "sub/", "sub/deeper/", "sub/deeper/empty", "sub/text.txt"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << " missing from\n" << listing;

    std::string catted;
    // The name is packed as sub/text.txt, so this also checks that lookup ignores case.
    ASSERT_EQ(Run("cat " + Quoted(folder / "x.am") + " SUB/TEXT.TXT", &catted), 0);
    EXPECT_EQ(catted, kSample.at("sub/text.txt"));
    EXPECT_NE(Run("cat " + Quoted(folder / "x.am") + " sub/missing.txt"), 0);

    ASSERT_EQ(Run("extract " + Quoted(folder / "x.am") + " " + Quoted(folder / "out")), 0);
    // Comparing whole maps catches missing, extra and renamed files as well as changed bytes;
    // Title.JPG must keep its capitals.
    EXPECT_EQ(Files(folder / "out"), Files(folder / "in"));
}

TEST_F(ArchiveTool, KeyVersionAndStoreOptions) {
    WriteSample(folder / "in", false);
    const std::string archive = Quoted(folder / "k.am");
    ASSERT_EQ(Run("pack --store --version 2 --key abc " + Quoted(folder / "in") + " " + archive), 0);
    EXPECT_NE(Run("list " + archive), 0) << "the build's key does not open it";
    std::string listing;
    ASSERT_EQ(Run("list --key abc " + archive, &listing), 0);
    // rfind with position 0 can match only at the start, so this tests the listing's first line.
    EXPECT_EQ(listing.rfind("version 2\n", 0), 0u) << listing;
    EXPECT_NE(listing.find("stored"), std::string::npos);

    ASSERT_EQ(Run("pack --fallback-key " + Quoted(folder / "in") + " " + archive), 0);
    // The archive was packed again over the same path, this time so that any given key opens it.
    ASSERT_EQ(Run("list --key anything " + archive, &listing), 0);
    EXPECT_NE(listing.find("fallback key"), std::string::npos) << listing;
    EXPECT_NE(Run("pack --version 4 " + Quoted(folder / "in") + " " + archive), 0);
}

TEST_F(ArchiveTool, PackEachMakesArchivesTheGameReads) {
    fs::path res = folder / "data" / "res";
    Write(res / "title" / "title.jpg", "packed title");
    Write(res / "game" / "stage" / "s.txt", "packed stage");
    Write(res / "orvel.ovl", "loose check file");
    // Each direct subfolder becomes an archive beside it, while the loose orvel.ovl stays a plain
    // file.
    ASSERT_EQ(Run("pack-each " + Quoted(res)), 0);
    EXPECT_TRUE(fs::exists(res / "title.am"));
    EXPECT_TRUE(fs::exists(res / "game.am"));
    // Only the archives are left to serve the folders' files.
    fs::remove_all(res / "title");
    fs::remove_all(res / "game");

    // The resource paths below are relative, so the test moves into its folder and must move back
    // before TearDown deletes it.
    std::string saved = CurrentDirectory();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ShutdownResourceFiles();
    SetArchiveKey(kArchiveKey);
    std::vector<uint8_t> bytes;
    // Results are collected here and compared only after the directory is restored, since a failed
    // ASSERT in between would return early. A failed read leaves its path out of the map.
    std::map<std::string, std::string> read;
    for (const char* path : {"data/res/title/title.jpg", "data/res/game/stage/s.txt", "data/res/orvel.ovl"})
        if (ReadWholeResource(path, bytes)) read[path] = std::string(bytes.begin(), bytes.end());
    ShutdownResourceFiles();
    SetArchiveKey(nullptr);
    ASSERT_EQ(chdir(saved.c_str()), 0);
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"data/res/title/title.jpg", "packed title"},
                                                         {"data/res/game/stage/s.txt", "packed stage"},
                                                         {"data/res/orvel.ovl", "loose check file"}}));
}

TEST_F(ArchiveTool, ExtractNeverWritesOutsideTheTargetFolder) {
    // A damaged or hostile archive whose display name climbs out of the folder.
    ArchiveSourceNode root;
    root.isDirectory = true;
    // The name has seven characters, the same as "../evil", so it can be overwritten without
    // moving anything else.
    root.children.push_back({"abcdefg", false, {'e', 'v', 'i', 'l'}, {}});
    root.children.push_back({"fine.txt", false, {'o', 'k'}, {}});
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(BuildArchiveImage(root, {}, image, error)) << error;
    ArchiveHeader header = DecodeArchiveHeader(image.data());
    // The first 32-bit value of the file table is the name record's offset, counted from
    // tableOffset.
    uint8_t* nameRecord = image.data() + header.tableOffset + GetLe32(image.data() + header.tableOffset +
                                                                       header.fileTableOffset);
    // The display name follows a 4-byte head and a block whose length, in 4-byte units, is the
    // record's first 16-bit value: a value of 2 puts it at 4 + 8 = 12. Copying 7 bytes leaves the
    // terminator alone.
    std::memcpy(nameRecord + 4 + 4 * GetLe16(nameRecord), "../evil", 7);
    // Scrambling comes last because the header and name record are read and patched as plain
    // bytes. It uses the build's key, so extract needs no --key.
    ScrambleArchiveBytes(image.data(), image.size(), 0, DeriveArchiveKey(kArchiveKey));
    std::ofstream(folder / "h.am", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                           static_cast<std::streamsize>(image.size()));

    // With the target one level down, "../evil" would land in out, still inside the temporary
    // folder, where the test can look for it.
    fs::create_directories(folder / "out" / "inner");
    EXPECT_NE(Run("extract " + Quoted(folder / "h.am") + " " + Quoted(folder / "out" / "inner")), 0);
    EXPECT_FALSE(fs::exists(folder / "out" / "evil"));
    // The bad entry makes the exit status nonzero but must not stop the good one from being
    // written.
    EXPECT_EQ(Slurp(folder / "out" / "inner" / "fine.txt"), "ok");
}

}  // namespace
