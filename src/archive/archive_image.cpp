// archive_image.cpp -- building whole archives in memory, and opening them for listing and unpacking.
#include "archive/archive_image.h"

#include <cstring>

#include "archive/archive_codec.h"
#include "archive/archive_path.h"

namespace {

// The largest value of the 32-bit offset and size fields in the header and tables.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;

// Describes one future directory record. The node pointers here and in PlannedEntry borrow from
// the caller's tree, which must stay unchanged while the archive is built.
struct PlannedDirectory {
    const ArchiveSourceNode* node;
    uint32_t ownEntry;  // offset of its entry in the file table; none for the root
    uint32_t parent;
    uint32_t firstEntry = 0;
    uint32_t entryCount = 0;
};

struct PlannedEntry {
    const ArchiveSourceNode* node;
    uint32_t directoryIndex = 0;  // for a directory entry
};

// Runs on each child before its name is stored; the root's name is neither checked nor stored. The
// unit count has 16 bits in the record, so a name of 262139 bytes (65535 units) still fits and one
// of 262140 does not.
const char* CheckName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "an empty, \".\" or \"..\" name cannot be stored";
    if (SplitPathComponents(name).size() != 1) return "a name with a path separator cannot be stored";
    if (name.size() / 4 + 1 > 0xFFFF) return "a name is too long to be stored";
    return nullptr;
}

// Writes the layout that SameSearchName and DisplayName read. "readme.txt" has 10 bytes and takes
// 3 units: the folded form starts at byte 4, the original name at byte 16, and the record is 28
// bytes long. The zero fill from resize supplies the padding that ends the display name.
void AppendNameRecord(std::vector<uint8_t>& names, const std::string& name) {
    SearchName search = MakeSearchName(name);
    size_t at = names.size();
    names.resize(at + 4 + 8 * search.units, 0);
    PutLe16(&names[at], static_cast<uint16_t>(search.units));
    PutLe16(&names[at + 2], search.check);
    std::memcpy(&names[at + 4], search.form.data(), search.form.size());
    std::memcpy(&names[at + 4 + 4 * search.units], name.data(), name.size());
}

}  // namespace

// Produces the unscrambled archive as header, data, names, file table and directory table. The
// image is filled only after the last check, so it stays empty on failure, and error is set only
// then.
bool BuildArchiveImage(const ArchiveSourceNode& root, const ArchiveBuildOptions& options,
                       std::vector<uint8_t>& image, std::string& error) {
    image.clear();
    if (options.version > kMaxArchiveVersion) {
        error = "archive versions run from 0 to 3";
        return false;
    }
    const size_t entrySize = FileEntrySize(options.version);
    // Older versions have no field for a compressed size, so a request to compress is ignored for
    // them and members are stored plain.
    const bool compress = options.compress && options.version >= kFirstCompressingVersion;

    // Breadth first: every directory's entries are consecutive in the file table.
    std::vector<PlannedDirectory> directories{{&root, 0xFFFFFFFFu, kNoParentDirectory}};
    std::vector<PlannedEntry> entries;
    // The list grows while it is walked, hence the index. The inner loop runs over the source
    // node's children, not over this vector, so a reallocation does not disturb it.
    for (size_t d = 0; d < directories.size(); ++d) {
        // Children are appended from here on, so the current end of entries is where this
        // directory starts. If the root holds directory a and file b, and a holds c, the order is
        // a, b, c; with 44-byte entries the root starts at 0 and a at 88.
        directories[d].firstEntry = static_cast<uint32_t>(entries.size() * entrySize);
        directories[d].entryCount = static_cast<uint32_t>(directories[d].node->children.size());
        for (const ArchiveSourceNode& child : directories[d].node->children) {
            if (const char* problem = CheckName(child.name)) {
                error = std::string(problem) + ": \"" + child.name + "\"";
                return false;
            }
            PlannedEntry entry{&child};
            if (child.isDirectory) {
                // The index and the entry offset are both taken before the pushes, while the two
                // sizes still equal the positions the new elements will get.
                entry.directoryIndex = static_cast<uint32_t>(directories.size());
                directories.push_back({&child, static_cast<uint32_t>(entries.size() * entrySize),
                                       static_cast<uint32_t>(d * kDirectoryRecordSize)});
            }
            entries.push_back(entry);
        }
    }

    std::vector<uint8_t> names;
    std::vector<uint8_t> data;
    // Allocated in full before the loop, so a record pointer stays valid while names and data
    // grow. The zero fill also supplies a directory's size.
    std::vector<uint8_t> fileTable(entries.size() * entrySize, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveSourceNode& node = *entries[i].node;
        uint8_t* record = &fileTable[i * entrySize];
        PutLe32(record, static_cast<uint32_t>(names.size()));
        AppendNameRecord(names, node.name);
        PutLe32(record + 4, node.isDirectory ? kDirectoryAttribute : kFileAttribute);
        // The three times stay 0, so that an archive depends on its content only.
        uint32_t compressedSize = kStoredUncompressed;
        if (node.isDirectory) {
            PutLe32(record + 32, static_cast<uint32_t>(entries[i].directoryIndex * kDirectoryRecordSize));
        } else {
            if (node.data.size() > kMaxOffset) {
                error = "member \"" + node.name + "\" is larger than 4 GiB";
                return false;
            }
            // The address is relative to the data area and must be taken before the member's bytes
            // are appended.
            PutLe32(record + 32, static_cast<uint32_t>(data.size()));
            PutLe32(record + 36, static_cast<uint32_t>(node.data.size()));
            std::vector<uint8_t> block;
            if (compress) block = CompressBlock(node.data.data(), node.data.size());
            // Compression is kept only if it saves bytes; a block of equal size is dropped. The
            // size field holds the plain size either way, because ReadImageMember passes it to
            // DecompressBlock as the expected size.
            if (!block.empty() && block.size() < node.data.size()) {
                compressedSize = static_cast<uint32_t>(block.size());
                data.insert(data.end(), block.begin(), block.end());
            } else {
                data.insert(data.end(), node.data.begin(), node.data.end());
            }
        }
        // A 40-byte entry ends here, so writing the field would spill into the next record or past
        // the table.
        if (entrySize > 40) PutLe32(record + 40, compressedSize);
    }

    std::vector<uint8_t> directoryTable(directories.size() * kDirectoryRecordSize, 0);
    for (size_t d = 0; d < directories.size(); ++d) {
        uint8_t* record = &directoryTable[d * kDirectoryRecordSize];
        PutLe32(record, directories[d].ownEntry);
        PutLe32(record + 4, directories[d].parent);
        PutLe32(record + 8, directories[d].entryCount);
        PutLe32(record + 12, directories[d].firstEntry);
    }

    uint64_t tableSize = names.size() + fileTable.size() + directoryTable.size();
    uint64_t total = kArchiveHeaderSize + data.size() + tableSize;
    // Also covers the casts made earlier: each offset and table size is at most the total, so none
    // was cut short if this passes. The sums are 64-bit for that reason.
    if (total > kMaxOffset) {
        error = "the archive would be larger than 4 GiB";
        return false;
    }
    ArchiveHeader header;
    header.magic = kArchiveMagic;
    header.version = options.version;
    header.tableSize = static_cast<uint32_t>(tableSize);
    header.dataOffset = kArchiveHeaderSize;
    // The table block follows the data, and the two offsets below count from its start. With 1000
    // data bytes, 48 bytes of names, 88 of entries and 32 of directories, tableOffset is 1024,
    // fileTableOffset 48, directoryTableOffset 136 and tableSize 168.
    header.tableOffset = static_cast<uint32_t>(kArchiveHeaderSize + data.size());
    header.fileTableOffset = static_cast<uint32_t>(names.size());
    header.directoryTableOffset = static_cast<uint32_t>(names.size() + fileTable.size());

    image.resize(kArchiveHeaderSize);
    EncodeArchiveHeader(header, image.data());
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), names.begin(), names.end());
    image.insert(image.end(), fileTable.begin(), fileTable.end());
    image.insert(image.end(), directoryTable.begin(), directoryTable.end());
    return true;
}

bool BuildArchive(const ArchiveSourceNode& root, const ArchiveBuildOptions& options, const ArchiveKey& key,
                  std::vector<uint8_t>& archive, std::string& error) {
    if (!BuildArchiveImage(root, options, archive, error)) return false;
    // The vector is the whole file, header included, so its first byte has file offset 0.
    ScrambleArchiveBytes(archive.data(), archive.size(), 0, key);
    return true;
}

// Takes the file by value because it unscrambles the buffer in place and then moves it into the
// image. The image may be partly filled when a reason is returned, so use it only after nullptr.
const char* OpenArchiveImage(std::vector<uint8_t> fileBytes, const ArchiveKey& key, ArchiveImage& image) {
    image = ArchiveImage{};
    if (fileBytes.size() < kArchiveHeaderSize) return "shorter than an archive header";
    // Keys are tried on a copy of the header, which leaves fileBytes scrambled until the right key
    // is known.
    uint8_t head[kArchiveHeaderSize];
    std::memcpy(head, fileBytes.data(), sizeof head);
    ScrambleArchiveBytes(head, sizeof head, 0, key);
    ArchiveKey usedKey = key;
    if (DecodeArchiveHeader(head).magic != kArchiveMagic) {
        // The first attempt has already changed head, so the scrambled bytes are copied again
        // before the other key is applied.
        std::memcpy(head, fileBytes.data(), sizeof head);
        usedKey = FallbackArchiveKey();
        ScrambleArchiveBytes(head, sizeof head, 0, usedKey);
        image.usedFallbackKey = true;
    }
    ArchiveHeader header = DecodeArchiveHeader(head);
    if (header.magic != kArchiveMagic) return "not an archive of this key";
    if (header.version > kMaxArchiveVersion) return "archive version is newer than 3";
    // Must come before the table is cut out below, since those iterators are formed from header
    // offsets that could otherwise point past the buffer.
    if (const char* damage = CheckArchiveHeader(header, fileBytes.size())) return damage;
    ScrambleArchiveBytes(fileBytes.data(), fileBytes.size(), 0, usedKey);
    image.bytes = std::move(fileBytes);
    image.index.header = header;
    // The table is copied, so the index does not refer into bytes and the image can be moved or
    // copied as a whole.
    image.index.table.assign(image.bytes.begin() + header.tableOffset,
                             image.bytes.begin() + header.tableOffset + header.tableSize);
    return ValidateArchiveIndex(image.index);
}

// Expects an image that OpenArchiveImage accepted. On failure out is left empty; a member of size
// 0 gives an empty out with nullptr, so the return value tells the two apart.
const char* ReadImageMember(const ArchiveImage& image, const FileEntryRecord& entry, std::vector<uint8_t>& out) {
    out.clear();
    if (entry.IsDirectory()) return "a directory has no data";
    // The range is proved before the start pointer is formed, and for a compressed member this
    // also ensures that the block header is there.
    if (const char* damage = CheckMemberRange(image.index, entry, image.bytes.size())) return damage;
    const uint8_t* start = image.bytes.data() + image.index.header.dataOffset + entry.address;
    if (IsCompressedMember(image.index, entry)) return DecompressBlock(start, entry.compressedSize, entry.size, out);
    out.assign(start, start + entry.size);
    return nullptr;
}
