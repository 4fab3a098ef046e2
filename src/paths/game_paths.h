// game_paths.h -- where the game's files live. Owns the choice of folders:
// the read-only resources (data/res under the resource root: beside the
// program in a build folder, the share folder of an installed tree), the
// player's saves with the single-copy lock ($XDG_DATA_HOME/zorvatto, or
// data/sd under --root, or --save-dir) and the settings folder
// ($XDG_CONFIG_HOME/zorvatto, or the --root folder). Also owns the one-time
// copy of saves that an earlier version kept beside the program.
#pragma once
#include <string>

struct GamePaths {
    std::string resourceRoot;         // holds data/res; the game runs inside it
    std::string saveDir = "data/sd";  // sd.am, r*.am, cfg.am and the lock
    std::string configDir;            // the settings file's folder
    std::string oldSaveDir;           // saves of an earlier version to copy once; empty when none apply
    bool savesEnabled = true;         // off when the save folder cannot be written: nothing is saved
};
extern GamePaths gamePaths;

// What the folders are chosen from: the command line and the environment.
struct PathRequest {
    std::string root;           // --root: the self-contained (portable) layout
    std::string saveDir;        // --save-dir
    std::string programDir;     // the folder of the running program
    std::string currentDir;     // where the game was started
    std::string home;           // HOME, or the account's home folder
    std::string xdgDataHome;    // XDG_DATA_HOME as set (may be empty or relative)
    std::string xdgConfigHome;  // XDG_CONFIG_HOME as set
};

// The folder an XDG variable names, or HOME + `fallback` when it is unset,
// empty or relative (the XDG rules ignore relative values); then "/zorvatto".
// Empty when neither gives an absolute folder.
std::string XdgGameFolder(const std::string& value, const std::string& home, const char* fallback);
// Where an installed tree keeps the resources, from the program's folder:
// Debian's games layout (games/zorvatto with share/games/zorvatto, under
// /usr or /usr/local), or the plain one of a prefix of one's own (bin/zorvatto
// with share/zorvatto, under ~/.local).
inline constexpr const char* kInstalledShareFromProgram[] = {"../share/games/zorvatto", "../share/zorvatto"};
// The folder holding data/res for a program in `programDir`: that folder
// itself (a build folder or a portable copy), else the installed tree's share
// folder relative to it, else the current folder.
std::string FindResourceRoot(const std::string& programDir, const std::string& currentDir);
// Chooses every folder. Paths in the request are absolute.
GamePaths ResolveGamePaths(const PathRequest& request);
// The request of this run: the command line's folders made absolute, the
// program's own folder and the environment.
PathRequest RequestFromEnvironment(const std::string& root, const std::string& saveDir);

// The path of a save file: saveDir/name.
std::string SaveFilePath(const std::string& name);

// Creates the save folder, copies old saves in once, and takes the
// single-copy lock there. A folder that cannot be created or written prints
// one warning and turns saving off; the game plays on. False (with a one-line
// `error`) only when another copy of the game holds the lock.
bool OpenSaveFolder(std::string& error);

// Copies the save files (sd.am, cfg.am, r*.am) of `from` into `to` when `to`
// has no sd.am yet and `from` holds saves; never overwrites or removes a file.
// The number of files copied, or -1 (with `error`) when a copy failed.
int CopyOldSaves(const std::string& from, const std::string& to, std::string& error);

// The folder for the player's videos: what `xdg-user-dir VIDEOS` answered,
// unless that is empty, relative or the home folder itself (which is its
// answer when no videos folder is set up); else HOME/Videos.
std::string ChooseVideosFolder(const std::string& xdgAnswer, const std::string& home);
// The same, asking xdg-user-dir of this system.
std::string VideosFolder();
// The running program's own file, to start a second copy of it.
std::string ProgramPath();
