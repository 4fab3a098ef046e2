// atomic_file.h -- writing a whole file so that a crash or a full disk leaves
// the old file or the new one, never a broken one.
#pragma once
#include <cstddef>
#include <string>

// Writes `size` bytes beside `path` (as path + ".new"), syncs, renames over
// `path` and syncs the folder, which is made first when missing. On failure
// nothing is left beside the old file, which stays as it was; `error` names
// the file and the cause.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& error);
