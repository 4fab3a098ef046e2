// files.h -- what the operating system says about files and folders, for the
// layers above that keep records, find their folders or start from one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <system_error>

// Anything at all is at `path` (a file, a folder, a device).
bool PathExists(const std::string& path);
// The size of the regular file at `path`; -1 when there is none.
int64_t RegularFileSize(const std::string& path);
// The next line of standard input, without its line end; false at its end.
// Reads the descriptor itself, never ahead through stdio, so that a process
// copy ending (which rewinds a shared stdin to what stdio used) moves nothing.
bool ReadStandardInputLine(std::string& line);
// The names of the regular files in `folder`, sorted; empty when it cannot be read.
std::vector<std::string> FolderFileNames(const std::string& folder);
// Removes the file at `path`; false when it could not (it may have gone already).
bool RemoveFile(const std::string& path);
// Makes the folder `path` (its parent must exist), private to the user; true
// when it exists afterwards, else `error` says why.
bool MakePrivateFolder(const std::string& path, std::error_code& error);
// A new private folder under the system's temporary folder, named from
// `prefix` and random letters (mkdtemp): never one that was there before.
// Empty with `error` when it cannot be made.
std::string MakeTemporaryFolder(const std::string& prefix, std::string& error);
// Lets this process hold as many open files as the system allows it (a
// server's connections); returns how many that is.
int RaiseOpenFileLimit();
// The folder at `path` can be written to by this process.
bool IsWritableFolder(const std::string& path);
// Makes `path` the working folder.
bool ChangeFolder(const std::string& path);
// The user's home folder from the account database; empty when it has none.
std::string AccountHomeFolder();
// What a shell command prints; empty when it prints nothing or cannot run.
std::string CommandOutput(const char* command);
// This process's number (its pid).
int ProcessNumber();
// A process with that number runs (or cannot be told about: counted as running).
bool ProcessRunning(int pid);
// The running program's own file; empty when the system does not say.
std::string RunningProgramPath();
