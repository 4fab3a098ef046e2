// resource_file.h -- the one layer through which every resource is read.
//
// Images, sounds, stage scripts and the data check file under "data/res/" are
// opened here. Every open goes through the archive layer first
// (archive/archive_reader.h): when an archive named after one of the path's
// folders exists, the file is served from it and only from it; otherwise the
// plain file is opened. Handles are small positive numbers, at most 512 open
// at once; 0 means the open failed. Packed and loose files behave alike:
// reads, the end flag, seek (clamped to the file's size) and tell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ResourceHandle = int;

enum class SeekOrigin { Start, Current, End };

inline constexpr int kMaxResourceHandles = 512;

// Archive settings, made once at start-up before the first open: the
// extension of archive files ("am"; empty means the default "am") and the key
// string the archives were built with (nullptr or "" means none).
void SetArchiveExtension(const char* extension);
void SetArchiveKey(const char* keyString);

ResourceHandle OpenResource(const char* path);
// Reads up to n bytes; returns how many were read. Once a read finds the end
// it returns 0 and sets the end flag.
size_t ReadResource(void* destination, size_t n, ResourceHandle handle);
// Non-zero while the end flag is set (a read found the end and no later
// read or seek cleared it).
int ResourceAtEnd(ResourceHandle handle);
long TellResource(ResourceHandle handle);
// Moves to a position clamped to 0 ... size and clears the end flag.
// Returns 0 on success, -1 for a bad handle.
int SeekResource(ResourceHandle handle, long offset, SeekOrigin origin);
void CloseResource(ResourceHandle handle);

// Closes every handle and every archive and forgets the last archive look-up.
void ShutdownResourceFiles();

// Convenience for loaders: the whole resource into `out`. False when it cannot be opened.
bool ReadWholeResource(const char* path, std::vector<uint8_t>& out);
// While on, ReadWholeResource keeps what it reads, by path, and later reads of
// the same path are served from memory. For a process that plays many
// replays; the files must not change meanwhile.
void KeepWholeResources(bool on);
// ReadWholeResource's bytes, shared with that store instead of copied from it; nullptr when unreadable.
std::shared_ptr<const std::vector<uint8_t>> SharedWholeResource(const char* path);
