// protected_file.h -- the container of every file the game writes: the
// payload reversed and scrambled with a keystream from the kit generator,
// seeded from a value stored in the file, with a check block, the container
// constant and a byte sum as proofs. A file of N payload bytes is N + 76 bytes.
//
// Writes are atomic: the new file is written beside the old one, synced and
// renamed over it, so a crash leaves the old or the new file, never a broken one.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kContainerOverhead = 76;

// Writes the container; false (with `error`) when the file cannot be written,
// in which case any older file at `path` is left as it was. Creates data/sd/
// (the folder of `path`) when it is missing.
bool WriteProtectedFile(const char* path, const void* payload, uint32_t size, std::string& error);
// Reads and checks the container; false with `error` naming the file and what
// is wrong (missing, short, wrong sum, wrong check block, wrong constant).
bool TryReadProtectedFile(const char* path, void* destination, uint32_t size, std::string& error);
// The game's read: a file that fails any proof ends the program (status 1).
void ReadProtectedFile(const char* path, void* destination, uint32_t size);
