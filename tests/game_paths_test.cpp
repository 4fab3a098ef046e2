// game_paths_test.cpp -- choosing the folders (XDG, portable, --save-dir,
// installed tree), copying an earlier version's saves, and a save folder that
// cannot be made turning saving off instead of stopping the game.
#include <gtest/gtest.h>

#include <filesystem>

#include "paths/game_paths.h"
#include "support/temp_cwd.h"

namespace fs = std::filesystem;

namespace {

struct XdgCase {
    const char* value;
    const char* home;
    const char* expected;
};

PathRequest Request(const std::string& programDir) {
    PathRequest request;
    request.programDir = programDir;
    request.currentDir = "/somewhere";
    request.home = "/home/ada";
    return request;
}

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GamePathsTest, XdgFolderFollowsTheBaseDirectoryRules) {
    const XdgCase cases[] = {
        {"", "/home/ada", "/home/ada/.local/share/zorvatto"},           // unset or empty: the default
        {"/data/ada", "/home/ada", "/data/ada/zorvatto"},               // an absolute value is used
        {"relative/share", "/home/ada", "/home/ada/.local/share/zorvatto"},  // relative values are ignored
        {"/data/ada", "", "/data/ada/zorvatto"},                        // no HOME needed then
        {"", "", ""},                                                   // nowhere to save
        {"", "not/absolute", ""},
    };
    for (const XdgCase& c : cases)
        EXPECT_EQ(XdgGameFolder(c.value, c.home, ".local/share"), c.expected) << "'" << c.value << "' '" << c.home << "'";
}

TEST(GamePathsTest, EachLayoutPutsResourcesSavesAndSettingsInItsPlace) {
    TempCwd cwd;
    const fs::path top = fs::current_path();
    fs::create_directories(top / "build/data/res");                    // a build folder
    const fs::path program = top / "usr/games";                        // an installed tree
    const fs::path share = top / "usr/share/games/zorvatto";
    fs::create_directories(program);
    fs::create_directories(share / "data/res");
    const fs::path ownProgram = top / "home/.local/bin";                // one installed for one player
    fs::create_directories(ownProgram);
    fs::create_directories(top / "home/.local/share/zorvatto/data/res");
    fs::create_directories(top / "bare");                              // a program with no resources near

    GamePaths build = ResolveGamePaths(Request((top / "build").string()));
    EXPECT_EQ(build.resourceRoot, (top / "build").string());
    EXPECT_EQ(build.saveDir, "/home/ada/.local/share/zorvatto");
    EXPECT_EQ(build.configDir, "/home/ada/.config/zorvatto");
    EXPECT_EQ(build.oldSaveDir, (top / "build/data/sd").string());

    GamePaths installed = ResolveGamePaths(Request(program.string()));
    EXPECT_EQ(installed.resourceRoot, share.string());
    EXPECT_EQ(ResolveGamePaths(Request(ownProgram.string())).resourceRoot,
              (top / "home/.local/share/zorvatto").string());
    EXPECT_EQ(installed.saveDir, "/home/ada/.local/share/zorvatto");

    PathRequest xdg = Request(program.string());
    xdg.xdgDataHome = "/xdg/data";
    xdg.xdgConfigHome = "/xdg/config";
    GamePaths withXdg = ResolveGamePaths(xdg);
    EXPECT_EQ(withXdg.saveDir, "/xdg/data/zorvatto");
    EXPECT_EQ(withXdg.configDir, "/xdg/config/zorvatto");

    EXPECT_EQ(ResolveGamePaths(Request((top / "bare").string())).resourceRoot, "/somewhere");

    PathRequest portable = Request((top / "build").string());
    portable.root = "/games/zorvatto";
    GamePaths portablePaths = ResolveGamePaths(portable);
    EXPECT_EQ(portablePaths.resourceRoot, "/games/zorvatto");
    EXPECT_EQ(portablePaths.saveDir, "data/sd");  // inside the root, where saves always were
    EXPECT_EQ(portablePaths.configDir, "/games/zorvatto");
    EXPECT_EQ(portablePaths.oldSaveDir, "");

    PathRequest chosen = Request((top / "build").string());
    chosen.saveDir = "/media/stick/saves";
    GamePaths chosenPaths = ResolveGamePaths(chosen);
    EXPECT_EQ(chosenPaths.saveDir, "/media/stick/saves");
    EXPECT_EQ(chosenPaths.oldSaveDir, "");  // a folder chosen for one run takes no copies
}

TEST(GamePathsTest, OldSavesAreCopiedOnceAndNeverOverwrittenOrRemoved) {
    TempCwd cwd;
    fs::create_directories("old");
    for (const char* name : {"sd.am", "cfg.am", "r2025_01_02_03_04_05.am", "notes.txt", "sd.am.new"})
        TempCwd::Write(std::string("old/") + name, std::string("old ") + name);
    std::string error;

    // No saves beside the program: nothing to do.
    fs::create_directories("empty");
    EXPECT_EQ(CopyOldSaves("empty", "new", error), 0);

    // A fresh folder gets the table, the settings and the replays, nothing else.
    fs::create_directories("new");
    TempCwd::Write("new/cfg.am", "the player's own");
    EXPECT_EQ(CopyOldSaves("old", "new", error), 2) << error;
    EXPECT_EQ(Text("new/sd.am"), "old sd.am");
    EXPECT_EQ(Text("new/r2025_01_02_03_04_05.am"), "old r2025_01_02_03_04_05.am");
    EXPECT_EQ(Text("new/cfg.am"), "the player's own");
    EXPECT_FALSE(fs::exists("new/notes.txt"));
    EXPECT_FALSE(fs::exists("new/sd.am.new"));
    EXPECT_TRUE(fs::exists("old/sd.am") && fs::exists("old/cfg.am") && fs::exists("old/r2025_01_02_03_04_05.am"));

    // Once the folder has a table, it is never copied again.
    TempCwd::Write("old/r2026_01_01_00_00_00.am", "a later replay");
    EXPECT_EQ(CopyOldSaves("old", "new", error), 0);
    EXPECT_FALSE(fs::exists("new/r2026_01_01_00_00_00.am"));
}

TEST(GamePathsTest, ASaveFolderThatCannotBeMadeTurnsSavingOff) {
    TempCwd cwd;
    TempCwd::Write("plain-file", "x");
    const GamePaths before = gamePaths;
    gamePaths = GamePaths{};
    gamePaths.saveDir = (fs::current_path() / "plain-file/saves").string();  // under a file: even root cannot
    testing::internal::CaptureStderr();
    std::string error;
    EXPECT_TRUE(OpenSaveFolder(error));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gamePaths.savesEnabled);
    EXPECT_NE(printed.find("plain-file/saves"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    gamePaths = before;
}
