// archive_image.h -- whole archives in memory: building one from a folder tree, and opening one to list or unpack.
//
// Owns the archive builder's layout: the header, then the data area with
// every member in file-table order, then the table block (name table, file
// table, directory table). Directories are laid out breadth first so that
// each directory's entries are consecutive. Times are written as 0 and the
// order of entries is the caller's, so equal input gives equal bytes. The
// amtool tool and the tests use this; the game reads archives through
// archive_reader.h, file by file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

struct ArchiveSourceNode {
    std::string name;  // as spelled; the root's name is not stored
    bool isDirectory = false;
    std::vector<uint8_t> data;
    std::vector<ArchiveSourceNode> children;
};

struct ArchiveBuildOptions {
    uint16_t version = 3;
    bool compress = true;  // versions 2-3 only: each member whose block comes out smaller
};

// The unscrambled archive. False, with the reason, when a name cannot be
// stored (empty, ".", "..", containing a separator, too long) or the
// archive would not fit the format's 32-bit offsets.
bool BuildArchiveImage(const ArchiveSourceNode& root, const ArchiveBuildOptions& options,
                       std::vector<uint8_t>& image, std::string& error);

// BuildArchiveImage, scrambled with `key`.
bool BuildArchive(const ArchiveSourceNode& root, const ArchiveBuildOptions& options, const ArchiveKey& key,
                  std::vector<uint8_t>& archive, std::string& error);

// An archive file's bytes, unscrambled in place with whichever of the
// working key and the fallback key reveals the magic, and validated.
struct ArchiveImage {
    std::vector<uint8_t> bytes;
    ArchiveIndex index;
    bool usedFallbackKey = false;
};
// nullptr when it opens, otherwise the reason it does not.
const char* OpenArchiveImage(std::vector<uint8_t> fileBytes, const ArchiveKey& key, ArchiveImage& image);
// A member's data, decompressed when stored compressed. nullptr on success.
const char* ReadImageMember(const ArchiveImage& image, const FileEntryRecord& entry, std::vector<uint8_t>& out);
