// archive_format.h -- the on-disk layout of a resource archive and the checks that make it safe to use.
//
// Owns everything that both the game's reader and the amtool builder must
// agree on: the header, name records, file entries and directory records,
// the scrambling by file offset, the search form of a name, and the member
// look-up inside a decoded table block. An archive shipped beside the game
// is outside input: ValidateArchiveIndex proves every table offset, name
// record and directory link sound once, when the archive is opened, so that
// look-ups afterwards can index the table without further doubt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_key.h"
#include "archive/byte_order.h"

inline constexpr uint16_t kArchiveMagic = 0x5844;  // the bytes 'D', 'X'
inline constexpr uint16_t kMaxArchiveVersion = 3;
inline constexpr uint16_t kFirstCompressingVersion = 2;
inline constexpr size_t kArchiveHeaderSize = 24;
inline constexpr size_t kDirectoryRecordSize = 16;
inline constexpr size_t kCompressedBlockHeaderSize = 9;
inline constexpr uint32_t kDirectoryAttribute = 16;
inline constexpr uint32_t kFileAttribute = 32;  // what the builder writes for a plain member
inline constexpr uint32_t kStoredUncompressed = 0xFFFFFFFFu;
inline constexpr uint32_t kNoParentDirectory = 0xFFFFFFFFu;

inline constexpr size_t FileEntrySize(uint16_t version) { return version >= kFirstCompressingVersion ? 44 : 40; }

// XORs n bytes that sit at file offset fileOffset with the working key;
// the same call scrambles and unscrambles.
void ScrambleArchiveBytes(uint8_t* bytes, size_t n, uint64_t fileOffset, const ArchiveKey& key);

struct ArchiveHeader {
    uint16_t magic = 0;
    uint16_t version = 0;
    uint32_t tableSize = 0;
    uint32_t dataOffset = 0;
    uint32_t tableOffset = 0;
    uint32_t fileTableOffset = 0;       // inside the table block
    uint32_t directoryTableOffset = 0;  // inside the table block
};

ArchiveHeader DecodeArchiveHeader(const uint8_t* plain);  // 24 unscrambled bytes
void EncodeArchiveHeader(const ArchiveHeader& header, uint8_t* out);

// A lead byte of a two-byte Shift-JIS character: the pair is never case-folded.
inline bool IsShiftJisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline uint8_t UpperAscii(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; }
// Upper-cases ASCII letters, leaving both bytes of every Shift-JIS pair alone.
std::string FoldNameCase(std::string_view name);

// The form in which names are compared: L units of 4 bytes, the 16-bit sum
// of the folded bytes, and the folded bytes padded with zeros to 4·L.
struct SearchName {
    uint32_t units = 0;
    uint16_t check = 0;
    std::string form;
};
SearchName MakeSearchName(std::string_view name);

struct FileEntryRecord {
    uint32_t nameOffset = 0;
    uint32_t attributes = 0;
    uint64_t times[3] = {0, 0, 0};  // creation, last access, last write (FILETIME)
    uint32_t address = 0;           // data address, or a directory's record offset
    uint32_t size = 0;
    uint32_t compressedSize = kStoredUncompressed;
    bool IsDirectory() const { return (attributes & kDirectoryAttribute) != 0; }
};

struct DirectoryRecord {
    uint32_t ownEntry = 0;  // not read by the game
    uint32_t parent = kNoParentDirectory;
    uint32_t entryCount = 0;
    uint32_t firstEntry = 0;  // byte offset in the file table
};

// The header and the unscrambled table block of one archive.
struct ArchiveIndex {
    ArchiveHeader header;
    std::vector<uint8_t> table;
    // Where each table ends inside the block, set by ValidateArchiveIndex.
    uint32_t nameTableEnd = 0;
    uint32_t fileTableEnd = 0;
    uint32_t directoryTableEnd = 0;
};

// Header offsets against the archive's file size; nullptr when sound,
// otherwise the reason it is damaged. Magic and version are the caller's.
const char* CheckArchiveHeader(const ArchiveHeader& header, uint64_t fileSize);
// Walks the whole directory tree from the root once, proving every record,
// entry range, name record and parent link lies inside its table and that
// no directory is reached twice. nullptr when sound, else the reason.
const char* ValidateArchiveIndex(ArchiveIndex& index);

// Readers for a validated index; offsets are those the tables hold.
FileEntryRecord ReadFileEntry(const ArchiveIndex& index, uint32_t entryOffset);
DirectoryRecord ReadDirectoryRecord(const ArchiveIndex& index, uint32_t recordOffset);
std::string DisplayName(const ArchiveIndex& index, const FileEntryRecord& entry);

// Member look-up from the root: every component but the last names a
// directory. Names compare in search form, so the case of ASCII letters
// does not matter.
bool FindArchiveMember(const ArchiveIndex& index, const std::vector<std::string_view>& components,
                       FileEntryRecord& found);

inline bool IsCompressedMember(const ArchiveIndex& index, const FileEntryRecord& entry) {
    return index.header.version >= kFirstCompressingVersion && entry.compressedSize != kStoredUncompressed;
}
// The member's data lies inside the file; nullptr when sound, else the reason.
const char* CheckMemberRange(const ArchiveIndex& index, const FileEntryRecord& entry, uint64_t fileSize);

// Every member below a directory, depth first, with '/'-joined display paths.
struct ArchiveListing {
    std::string path;
    FileEntryRecord entry;
};
std::vector<ArchiveListing> ListArchive(const ArchiveIndex& index);
