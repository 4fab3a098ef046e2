// archive_reader.h -- serving resource files from the archives that sit beside their folders.
//
// Owns the archive settings (extension and key string), the table of up to
// 512 open archives with their reference counts, the one-entry memory of the
// last successful archive look-up, and member handles: a compressed member
// is decompressed whole when opened, a stored one is read from the archive
// file on demand. The resource file layer (platform/resource_file.h) asks
// here first on every open and falls back to the plain file only when no
// archive serves the path's folders.
//
// Only folders inside the current directory (the game's root folder) are
// tried as archives, and archive files are opened by the caller's own
// spelling of the folder path plus "." and the extension. Archives that are
// damaged are refused with one warning line on stderr, never trusted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

inline constexpr int kMaxOpenArchives = 512;
inline constexpr size_t kMaxArchiveExtensionLength = 63;
// Used when the extension set is empty or too long.
inline constexpr char kDefaultArchiveExtension[] = "am";

// Both are set once at start-up before the first open. Setting either
// forgets the last look-up and closes archives nobody uses.
void ConfigureArchiveExtension(const char* extension);
void ConfigureArchiveKey(const char* keyString);  // nullptr or "": no key string

struct ArchiveMember {
    int archive = -1;  // slot in the open-archive table
    FileEntryRecord entry;
    uint64_t dataStart = 0;  // file offset of the member's data
    uint32_t position = 0;   // 0 ... entry.size
    bool atEnd = false;
    bool compressed = false;
    std::vector<uint8_t> data;  // a compressed member, decompressed whole
};

enum class ArchiveOpen {
    NoArchive,  // no archive serves the path: open the plain file
    Opened,     // `member` is open
    Failed,     // an archive serves the path but cannot give the member: the open fails
};

ArchiveOpen OpenArchiveMember(const char* path, ArchiveMember& member);
// Reads up to n bytes by the end-flag rules: 0 once the end is found.
size_t ReadArchiveMember(ArchiveMember& member, void* destination, size_t n);
// Moves to `target`, clamped to 0 ... size, and clears the end flag.
void SeekArchiveMember(ArchiveMember& member, int64_t target);
void CloseArchiveMember(ArchiveMember& member);
// The members of the archive that serves `folder` (e.g. "data/res/game"), as
// '/'-joined paths inside it; empty when no archive serves it.
std::vector<std::string> ArchivedFolderMembers(const std::string& folder);

// Shuts the archive layer down: closes every archive (no member may be open
// any more) and forgets the last look-up.
void CloseAllArchives();

// The open-archive table, reachable for tests of its limits.
// normalisedPath is the upper-case form the table compares; filePath is
// the path the archive file is opened by. Returns the slot, or -1.
int AcquireArchive(const std::string& normalisedPath, const std::string& filePath);
void ReleaseArchive(int slot);
int OpenArchiveCount();
