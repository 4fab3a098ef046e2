// archive_format.cpp -- archive layout: scrambling, names, table checks and member look-up.
#include "archive/archive_format.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Extent of the record at `offset` with `size` bytes inside a table of `tableSize` bytes.
bool Fits(uint64_t offset, uint64_t size, uint64_t tableSize) { return offset <= tableSize && size <= tableSize - offset; }

// Does no range check of its own: ValidateArchiveIndex tests an offset with Fits before calling
// it, and look-ups rely on that walk having succeeded.
const uint8_t* NameRecordAt(const ArchiveIndex& index, uint32_t nameOffset) { return index.table.data() + nameOffset; }

// A record holds a 16-bit unit count, a 16-bit check sum, the folded form and the display form,
// both of 4 * units bytes. Comparing the count first rejects most mismatches cheaply and also
// guarantees that the byte comparison, whose length comes from name.form, stays inside the record.
bool SameSearchName(const ArchiveIndex& index, const FileEntryRecord& entry, const SearchName& name) {
    const uint8_t* record = NameRecordAt(index, entry.nameOffset);
    return GetLe16(record) == name.units && GetLe16(record + 2) == name.check &&
           std::equal(name.form.begin(), name.form.end(), record + 4,
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

uint32_t FileTableStart(const ArchiveIndex& index) { return index.header.fileTableOffset; }
uint32_t DirectoryTableStart(const ArchiveIndex& index) { return index.header.directoryTableOffset; }

}  // namespace

// XOR is its own inverse, so a second call with the same key and offset restores the bytes.
// fileOffset must be the position of bytes[0] in the file; a buffer that starts elsewhere than the
// file needs its real offset, or every byte meets the wrong key byte.
void ScrambleArchiveBytes(uint8_t* bytes, size_t n, uint64_t fileOffset, const ArchiveKey& key) {
    // 48 bytes is a whole number of both key lengths and vector widths, so
    // the inner loop compiles to plain wide XORs.
    constexpr size_t kSpan = 48;
    uint8_t pattern[kSpan];
    // Starting the pattern at the phase of the file offset lets any piece of the file be handled
    // alone with the same result as a pass over the whole.
    size_t phase = static_cast<size_t>(fileOffset % kArchiveKeyLength);
    for (size_t i = 0; i < kSpan; ++i) pattern[i] = key[(phase + i) % kArchiveKeyLength];
    size_t done = 0;
    for (; done + kSpan <= n; done += kSpan)
        for (size_t i = 0; i < kSpan; ++i) bytes[done + i] ^= pattern[i];
    // The whole spans leave the pattern back at its start, so the tail counts i from 0. For n =
    // 100, two spans cover bytes 0 to 95 and bytes 96 to 99 use pattern[0] to pattern[3].
    for (size_t i = 0; done < n; ++done, ++i) bytes[done] ^= pattern[i];
}

// Reads fixed little-endian fields and judges none of them; the magic, version and offsets are for
// the caller to check. The field positions must match those in EncodeArchiveHeader.
ArchiveHeader DecodeArchiveHeader(const uint8_t* plain) {
    ArchiveHeader header;
    header.magic = GetLe16(plain);
    header.version = GetLe16(plain + 2);
    header.tableSize = GetLe32(plain + 4);
    header.dataOffset = GetLe32(plain + 8);
    header.tableOffset = GetLe32(plain + 12);
    header.fileTableOffset = GetLe32(plain + 16);
    header.directoryTableOffset = GetLe32(plain + 20);
    return header;
}

void EncodeArchiveHeader(const ArchiveHeader& header, uint8_t* out) {
    PutLe16(out, header.magic);
    PutLe16(out + 2, header.version);
    PutLe32(out + 4, header.tableSize);
    PutLe32(out + 8, header.dataOffset);
    PutLe32(out + 12, header.tableOffset);
    PutLe32(out + 16, header.fileTableOffset);
    PutLe32(out + 20, header.directoryTableOffset);
}

// Changes bytes in place and keeps the length, which MakeSearchName relies on when it derives the
// unit count from the unfolded name.
std::string FoldNameCase(std::string_view name) {
    std::string folded(name);
    for (size_t i = 0; i < folded.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(folded[i]);
        // A trail byte can have the value of an ASCII letter: in the pair 0x83 0x61 the second
        // byte equals 'a', and folding it would turn the pair into another character. A lead byte
        // that ends the string has no trail byte to skip and falls through to UpperAscii, which
        // leaves it unchanged.
        if (IsShiftJisLeadByte(b) && i + 1 < folded.size()) {
            ++i;  // the trail byte goes through as it is
            continue;
        }
        folded[i] = static_cast<char>(UpperAscii(b));
    }
    return folded;
}

SearchName MakeSearchName(std::string_view name) {
    SearchName search;
    search.form = FoldNameCase(name);
    unsigned sum = 0;
    // The cast keeps bytes above 0x7F from being added as negative numbers where char is signed.
    // The sum is taken before padding, though zeros would not alter it, and keeps its low 16 bits:
    // "ab" folds to "AB" and gives 65 + 66 = 131.
    for (char c : search.form) sum += static_cast<uint8_t>(c);
    search.check = static_cast<uint16_t>(sum);
    // Adding 1 after the division leaves at least one zero byte of padding. A 3-byte name takes 1
    // unit (4 bytes), a 4-byte name takes 2 units (8 bytes), and an empty name still takes 1.
    search.units = static_cast<uint32_t>(name.size() / 4 + 1);
    search.form.resize(4 * static_cast<size_t>(search.units), '\0');
    return search;
}

// Compares the header with the file size before anything is read at its offsets. A data area or
// file table may start exactly at the end of its container, which is how an empty one looks, but
// the directory table must have room for one record because the root is required.
const char* CheckArchiveHeader(const ArchiveHeader& header, uint64_t fileSize) {
    if (!Fits(header.tableOffset, header.tableSize, fileSize)) return "table block lies outside the file";
    if (header.dataOffset > fileSize) return "data area starts outside the file";
    if (header.fileTableOffset > header.tableSize) return "file table starts outside the table block";
    if (!Fits(header.directoryTableOffset, kDirectoryRecordSize, header.tableSize))
        return "directory table has no room for the root directory";
    return nullptr;
}

// Besides checking, this fills in the three table ends, so it takes the index by non-const
// reference. The offset checks are repeated here so that the function does not depend on
// CheckArchiveHeader having run.
const char* ValidateArchiveIndex(ArchiveIndex& index) {
    const ArchiveHeader& header = index.header;
    if (index.table.size() != header.tableSize) return "table block has the wrong size";
    if (header.fileTableOffset > header.tableSize) return "file table starts outside the table block";
    if (!Fits(header.directoryTableOffset, kDirectoryRecordSize, header.tableSize))
        return "directory table has no room for the root directory";

    // The name table starts the block; each table runs up to the start of
    // the next one, or to the end of the block.
    uint32_t fileStart = FileTableStart(index);
    uint32_t dirStart = DirectoryTableStart(index);
    // Either table may come first after the names. If both start at the same offset, both run to
    // the end of the block, as in an archive with no members, whose file table is empty.
    index.nameTableEnd = std::min(fileStart, dirStart);
    index.fileTableEnd = fileStart < dirStart ? dirStart : header.tableSize;
    index.directoryTableEnd = dirStart < fileStart ? fileStart : header.tableSize;
    uint64_t fileTableSize = index.fileTableEnd - fileStart;
    uint64_t dirTableSize = index.directoryTableEnd - dirStart;
    // The earlier check measured room up to the end of the block. If the file table follows the
    // directory table the room may be smaller: starts of 100 and 110 leave 10 bytes, too few for
    // the 16-byte root record.
    if (dirTableSize < kDirectoryRecordSize) return "directory table has no room for the root directory";

    const size_t entrySize = FileEntrySize(header.version);
    // Each entry belongs to exactly one directory, which also bounds the work
    // a damaged tree can cause.
    const uint64_t entryLimit = fileTableSize / entrySize;
    uint64_t entriesWalked = 0;
    // The root's offset 0 is entered beforehand, so an entry that links back to the root counts as
    // a repeat.
    std::unordered_set<uint32_t> reached{0};
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        // Offsets are range-checked before they are pushed, and the root by the size test above,
        // so the unchecked reader can be used here.
        uint32_t recordOffset = pending.back();
        pending.pop_back();
        DirectoryRecord directory = ReadDirectoryRecord(index, recordOffset);
        if (directory.parent != kNoParentDirectory && !Fits(directory.parent, kDirectoryRecordSize, dirTableSize))
            return "parent link points outside the directory table";
        // The product is formed in 64 bits, since a count near 2^32 times 44 would wrap in 32 bits
        // and could appear to fit.
        if (!Fits(directory.firstEntry, static_cast<uint64_t>(directory.entryCount) * entrySize, fileTableSize))
            return "directory entries lie outside the file table";
        entriesWalked += directory.entryCount;
        // More entries walked than the table has room for means that some ranges overlap. With 440
        // bytes of 44-byte entries the limit is 10. The test stands before the entry loop, so an
        // excessive count is refused before its entries are read.
        if (entriesWalked > entryLimit) return "directories share file entries";
        for (uint32_t i = 0; i < directory.entryCount; ++i) {
            FileEntryRecord entry = ReadFileEntry(index, static_cast<uint32_t>(directory.firstEntry + i * entrySize));
            // Two steps are needed: the 4-byte head must fit before the unit count can be read
            // from it, and then the count gives the full length. With 3 units the record takes 4 +
            // 8 * 3 = 28 bytes.
            if (!Fits(entry.nameOffset, 4, index.nameTableEnd)) return "name record lies outside the name table";
            uint64_t units = GetLe16(NameRecordAt(index, entry.nameOffset));
            if (!Fits(entry.nameOffset, 4 + 8 * units, index.nameTableEnd))
                return "name record lies outside the name table";
            if (!entry.IsDirectory()) continue;
            if (!Fits(entry.address, kDirectoryRecordSize, dirTableSize))
                return "directory record lies outside the directory table";
            // Rejects any second link to a directory, not just one to an ancestor, so the accepted
            // links form a tree and ListArchive comes to an end.
            if (!reached.insert(entry.address).second) return "directory walk loops";
            pending.push_back(entry.address);
        }
    }
    return nullptr;
}

// entryOffset counts bytes from the start of the file table, not entries, and is not checked here.
FileEntryRecord ReadFileEntry(const ArchiveIndex& index, uint32_t entryOffset) {
    const uint8_t* p = index.table.data() + FileTableStart(index) + entryOffset;
    FileEntryRecord entry;
    entry.nameOffset = GetLe32(p);
    entry.attributes = GetLe32(p + 4);
    for (int i = 0; i < 3; ++i) entry.times[i] = GetLe64(p + 8 + 8 * i);
    entry.address = GetLe32(p + 32);
    entry.size = GetLe32(p + 36);
    // Entries before kFirstCompressingVersion are 40 bytes long, so reading at p + 40 would run
    // into whatever follows the entry. The stored-uncompressed marker stands in for the absent
    // field.
    entry.compressedSize =
        index.header.version >= kFirstCompressingVersion ? GetLe32(p + 40) : kStoredUncompressed;
    return entry;
}

DirectoryRecord ReadDirectoryRecord(const ArchiveIndex& index, uint32_t recordOffset) {
    const uint8_t* p = index.table.data() + DirectoryTableStart(index) + recordOffset;
    return {GetLe32(p), GetLe32(p + 4), GetLe32(p + 8), GetLe32(p + 12)};
}

// Returns the name in its original case from the second half of the record. It ends at the first
// zero, or after formSize bytes if there is none. For "data" with 2 units, the display form starts
// at byte 12 and the 4 bytes before its padding are returned.
std::string DisplayName(const ArchiveIndex& index, const FileEntryRecord& entry) {
    const uint8_t* record = NameRecordAt(index, entry.nameOffset);
    size_t formSize = 4 * static_cast<size_t>(GetLe16(record));
    const char* display = reinterpret_cast<const char*>(record + 4 + formSize);
    return std::string(display, std::find(display, display + formSize, '\0'));
}

// Needs a validated index. It scans one directory per component and fails at the first component
// without a match; found is written only when the last component matches, so a failed look-up
// leaves it untouched.
bool FindArchiveMember(const ArchiveIndex& index, const std::vector<std::string_view>& components,
                       FileEntryRecord& found) {
    if (components.empty()) return false;
    const size_t entrySize = FileEntrySize(index.header.version);
    // The current directory starts at the root for every look-up and is
    // given back afterwards, so it lives here rather than in the archive.
    uint32_t currentDirectory = 0;
    for (size_t c = 0; c < components.size(); ++c) {
        bool last = c + 1 == components.size();
        SearchName name = MakeSearchName(components[c]);
        DirectoryRecord directory = ReadDirectoryRecord(index, currentDirectory);
        bool matched = false;
        for (uint32_t i = 0; i < directory.entryCount && !matched; ++i) {
            FileEntryRecord entry = ReadFileEntry(index, static_cast<uint32_t>(directory.firstEntry + i * entrySize));
            // Skips directories when looking for the last component and plain members before it. A
            // path that names a directory therefore finds nothing, and a file and a directory of
            // the same name do not hide each other. Among equal names the first in table order
            // wins.
            if (entry.IsDirectory() == last || !SameSearchName(index, entry, name)) continue;
            matched = true;
            if (last)
                found = entry;
            else
                currentDirectory = entry.address;
        }
        if (!matched) return false;
    }
    return true;
}

// ValidateArchiveIndex does not look at data addresses, so this has to run before a member's bytes
// are read. The sum of data offset and address is made in 64 bits and cannot wrap.
const char* CheckMemberRange(const ArchiveIndex& index, const FileEntryRecord& entry, uint64_t fileSize) {
    uint64_t stored = IsCompressedMember(index, entry) ? entry.compressedSize : entry.size;
    if (!Fits(static_cast<uint64_t>(index.header.dataOffset) + entry.address, stored, fileSize))
        return "member data lies outside the file";
    // The range test alone would pass a compressed size of, say, 5, which cannot hold the 9-byte
    // block header.
    if (IsCompressedMember(index, entry) && entry.compressedSize < kCompressedBlockHeaderSize)
        return "compressed member is shorter than its block header";
    return nullptr;
}

std::vector<ArchiveListing> ListArchive(const ArchiveIndex& index) {
    // Iterative, so that a validated but deeply nested tree cannot exhaust the stack.
    struct Level {
        DirectoryRecord directory;
        uint32_t next;
        std::string prefix;
    };
    const size_t entrySize = FileEntrySize(index.header.version);
    std::vector<ArchiveListing> out;
    std::vector<Level> levels{{ReadDirectoryRecord(index, 0), 0, ""}};
    while (!levels.empty()) {
        // This reference dies when levels grows or shrinks. The push at the end of the loop body
        // is therefore the last step, after next has been advanced and the path built.
        Level& level = levels.back();
        if (level.next == level.directory.entryCount) {
            levels.pop_back();
            continue;
        }
        uint32_t offset = static_cast<uint32_t>(level.directory.firstEntry + level.next++ * entrySize);
        FileEntryRecord entry = ReadFileEntry(index, offset);
        std::string path = level.prefix + DisplayName(index, entry);
        // A directory is listed before its contents: "a" comes first, then "a/b" from the prefix
        // "a/".
        out.push_back({path, entry});
        if (entry.IsDirectory()) levels.push_back({ReadDirectoryRecord(index, entry.address), 0, path + "/"});
    }
    return out;
}
