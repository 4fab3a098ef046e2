// resource_file.h -- the one layer through which every resource is read.
//
// Images, sounds, stage scripts and the data check file under "data/res/" are
// opened here. Today each handle is a plain file; the keyed resource archive
// plugs in behind the same operations later without touching the callers.
// Handles are small positive numbers; 0 means the open failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using ResourceHandle = int;

enum class SeekOrigin { Start, Current, End };

ResourceHandle OpenResource(const char* path);
// Reads up to n bytes; returns how many were read (0 at the end).
size_t ReadResource(void* destination, size_t n, ResourceHandle handle);
// Non-zero once a read has found the end.
int ResourceAtEnd(ResourceHandle handle);
long TellResource(ResourceHandle handle);
// Returns 0 on success, -1 for a bad handle or position.
int SeekResource(ResourceHandle handle, long offset, SeekOrigin origin);
void CloseResource(ResourceHandle handle);

// Convenience for loaders: the whole resource into `out`. False when it cannot be opened.
bool ReadWholeResource(const char* path, std::vector<uint8_t>& out);
