// game_paths.cpp -- choosing the game's folders, opening the save folder and
// copying the saves an earlier version left beside the program.
#include "paths/game_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/instance_lock.h"



namespace fs = std::filesystem;

// Turns the command line and environment into the resource, save and settings folders, then
// prepares the save folder. RequestFromEnvironment gathers the inputs and ResolveGamePaths returns
// the choice without storing it. OpenSaveFolder and SaveFilePath read this global, so the result
// has to be in it before they run. A save folder that cannot be used clears savesEnabled and lets
// the game go on; a lock held by another copy makes OpenSaveFolder return false.
GamePaths gamePaths;

namespace {

// IsSaveFileName does not match this name, so the lock is never copied along with old saves.
constexpr char kLockFile[] = ".zorvatto.lock";

bool HasResources(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "data" / "res", error);
}

// The length test asks for at least one character between the r and the ending: "r1.am" passes,
// "r.am" does not.
bool IsSaveFileName(const std::string& name) {
    if (name == "sd.am" || name == "cfg.am") return true;
    return name.size() > 4 && name[0] == 'r' && name.compare(name.size() - 3, 3, ".am") == 0;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) return home;
    return AccountHomeFolder();
}

// Copies one file through a file beside its target, so an interrupted copy
// never leaves a half-written save under the real name.
bool CopyFileSafely(const fs::path& from, const fs::path& to, std::string& error) {
    // A file that could not be opened has its fail bit set without end-of-file, which the test
    // below reports. An empty file gives no bytes and is copied as an empty file.
    std::ifstream in(from, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot read " + from.string();
        return false;
    }
    return WriteFileAtomically(to.string(), bytes.data(), bytes.size(), error);
}

// Makes the folder and any missing parents private to the player (0700), as
// the XDG rules ask of folders a program creates; existing ones are left alone.
bool MakeFolders(const fs::path& folder, std::error_code& error) {
    // Grows the path one part at a time, parents first: /home/u/.local is tried as /, /home,
    // /home/u and then the whole.
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        // Folders that exist are left alone (a browser's file system refuses mkdir on "/" and mount points).
        std::error_code exists;
        // A missing folder is expected here, so its error code goes into a variable of its own and
        // not into the caller's.
        if (fs::is_directory(built, exists)) continue;
        if (!MakePrivateFolder(built.string(), error)) return false;
    }
    // A plain file under this name is no error to is_directory, so a code is supplied; the caller
    // prints its message.
    if (!fs::is_directory(folder, error)) {
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

// Turns saving off with one warning line.
void SavingOff(const std::string& why) {
    gamePaths.savesEnabled = false;
    std::fprintf(stderr, "zorvatto: %s; the game plays, but nothing will be saved\n", why.c_str());
}

}  // namespace

std::string XdgGameFolder(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && value[0] == '/') return (fs::path(value) / "zorvatto").string();
    // A relative home is refused like a relative value; otherwise the saves would depend on where
    // the game was started.
    if (home.empty() || home[0] != '/') return "";
    return (fs::path(home) / fallback / "zorvatto").string();
}

std::string FindResourceRoot(const std::string& programDir, const std::string& currentDir) {
    if (!programDir.empty()) {
        if (HasResources(programDir)) return programDir;
        for (const char* share : kInstalledShareFromProgram) {
            // Resolves the ".." in the text alone: /usr/games with ../share/games/zorvatto gives
            // /usr/share/games/zorvatto.
            const fs::path installed = (fs::path(programDir) / share).lexically_normal();
            if (HasResources(installed)) return installed.string();
        }
    }
    return currentDir;
}

GamePaths ResolveGamePaths(const PathRequest& request) {
    GamePaths paths;
    if (!request.root.empty()) {
        // Portable: everything inside the one folder, saves exactly where they always were.
        paths.resourceRoot = request.root;
        // Relative, unlike the other two, so it is right only while the game runs inside
        // resourceRoot.
        paths.saveDir = "data/sd";
        paths.configDir = request.root;
    } else {
        paths.resourceRoot = FindResourceRoot(request.programDir, request.currentDir);
        paths.saveDir = XdgGameFolder(request.xdgDataHome, request.home, ".local/share");
        paths.configDir = XdgGameFolder(request.xdgConfigHome, request.home, ".config");
        // Old saves are looked for only in the default layout. With --root or --save-dir the path
        // stays empty and CopyOldSaves returns 0 at once.
        if (request.saveDir.empty() && !request.programDir.empty())
            paths.oldSaveDir = (fs::path(request.programDir) / "data" / "sd").string();
    }
    // Comes last so that --save-dir wins over both layouts; under --root it moves the saves but
    // not the settings.
    if (!request.saveDir.empty()) paths.saveDir = request.saveDir;
    return paths;
}

PathRequest RequestFromEnvironment(const std::string& root, const std::string& saveDir) {
    PathRequest request;
    std::error_code error;
    request.currentDir = fs::current_path(error).string();
    // Relative arguments are resolved against the current folder, so this must run before the game
    // moves into its resource root.
    if (!root.empty()) request.root = fs::absolute(root, error).lexically_normal().string();
    if (!saveDir.empty()) request.saveDir = fs::absolute(saveDir, error).lexically_normal().string();
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) request.programDir = program.parent_path().string();
    request.home = HomeFolder();
    request.xdgDataHome = EnvironmentValue("XDG_DATA_HOME");
    request.xdgConfigHome = EnvironmentValue("XDG_CONFIG_HOME");
    return request;
}

std::string SaveFilePath(const std::string& name) { return (fs::path(gamePaths.saveDir) / name).string(); }

int CopyOldSaves(const std::string& from, const std::string& to, std::string& error) {
    std::error_code fsError;
    if (from.empty() || fs::exists(fs::path(to) / "sd.am", fsError)) return 0;
    // The same folder can be reached by two spellings or a link, and then there is nothing to
    // copy. A missing source gives false here, and the loop below finds no entries.
    if (fs::equivalent(from, to, fsError)) return 0;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, fsError)) {
        const std::string name = entry.path().filename().string();
        if (IsSaveFileName(name) && entry.is_regular_file(fsError)) names.push_back(name);
    }
    // The table last: until it is there, a later start tries the copy again.
    std::sort(names.begin(), names.end());
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return name != "sd.am"; });
    int copied = 0;
    for (const std::string& name : names) {
        const fs::path target = fs::path(to) / name;
        // Files already present, perhaps from a copy that stopped halfway, are kept and not
        // counted; a repeated run fills only the gaps.
        if (fs::exists(target, fsError)) continue;
        if (!CopyFileSafely(fs::path(from) / name, target, error)) return -1;
        ++copied;
    }
    return copied;
}

bool OpenSaveFolder(std::string& error) {
    if (gamePaths.saveDir.empty()) {
        SavingOff("no save folder (neither HOME nor XDG_DATA_HOME names an absolute folder)");
        return true;
    }
    std::error_code fsError;
    if (!MakeFolders(gamePaths.saveDir, fsError)) {
        SavingOff("cannot create the save folder " + gamePaths.saveDir + ": " + fsError.message());
        return true;
    }
    std::string copyError;
    const int copied = CopyOldSaves(gamePaths.oldSaveDir, gamePaths.saveDir, copyError);
    // A failed copy only warns and leaves saving on.
    if (copied < 0)
        std::fprintf(stderr, "zorvatto: %s; the saves of the earlier version stay where they are\n", copyError.c_str());
    else if (copied > 0)
        std::fprintf(stderr, "zorvatto: copied %d save file%s of an earlier version from %s to %s (the originals are kept)\n",
                     copied, copied == 1 ? "" : "s", gamePaths.oldSaveDir.c_str(), gamePaths.saveDir.c_str());

    // The lock lies inside the save folder, so the folder must exist by now, and copies using
    // different save folders do not block each other.
    const std::string lockPath = SaveFilePath(kLockFile);
    bool busy = false;
    std::string lockError;
    if (TakeInstanceLock(lockPath, busy, lockError)) {
        if (!IsWritableFolder(gamePaths.saveDir))
            SavingOff("the save folder " + gamePaths.saveDir + " cannot be written");
        return true;
    }
    // Only a lock held elsewhere stops the start. A lock that failed for another reason falls
    // through and just turns saving off.
    if (busy) {
        error = lockError;
        return false;
    }
    SavingOff(lockError);
    return true;
}

std::string ChooseVideosFolder(const std::string& xdgAnswer, const std::string& home) {
    std::string answer = xdgAnswer;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '/')) answer.pop_back();
    std::string homeFolder = home;
    while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
    // Both sides have lost their trailing slashes, so an answer of "/home/u/" and a newline equals
    // the home "/home/u" and gives /home/u/Videos. An answer of "/" has become empty and falls
    // back too.
    if (!answer.empty() && answer[0] == '/' && answer != homeFolder) return answer;
    return (fs::path(home) / "Videos").string();
}

std::string VideosFolder() {
    return ChooseVideosFolder(CommandOutput("xdg-user-dir VIDEOS 2>/dev/null"), HomeFolder());
}

std::string ProgramPath() { return RunningProgramPath(); }
