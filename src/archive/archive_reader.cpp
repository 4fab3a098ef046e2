// archive_reader.cpp -- the open-archive table, the look-up with its memory, and member reads.
#include "archive/archive_reader.h"


#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>

#include "archive/archive_codec.h"
#include "archive/archive_path.h"

namespace {

// Finds the archive that serves a resource path, keeps archives open in a fixed table and reads
// members out of them. OpenArchiveMember normalises the path, FindArchiveFor picks an archive
// through the look-up memory or a walk over the path's folders, and AcquireArchive reuses or loads
// a slot. A successful look-up raises the slot's reference count, and an opened member holds that
// reference until CloseArchiveMember gives it back. Slots at zero references stay open until the
// table is full, a setting changes or everything is closed. No lock guards this shared state, so
// calls must not overlap.
struct OpenArchive {
    std::string normalisedPath;  // empty: a free slot
    int references = 0;
    FILE* file = nullptr;
    uint64_t filePosition = 0;  // where the next fread starts; UINT64_MAX after a failed read
    uint64_t fileSize = 0;
    ArchiveKey key{};
    ArchiveIndex index;
};

struct LookupMemory {
    bool valid = false;
    std::string archivePath;  // normalised path of the archive file
    std::string folder;       // normalised folder prefix it serves
    size_t components = 0;    // components in that prefix
    // Only a hint: the slot may have been closed or given to another archive since, so its path is
    // compared with archivePath before use.
    int slot = -1;
};

std::string extensionSetting = kDefaultArchiveExtension;
std::string keySetting;
bool keySet = false;
std::array<OpenArchive, kMaxOpenArchives> archives;
int openArchives = 0;
LookupMemory memory;
std::set<std::string> warnedArchives;

// One line per unusable archive and run: the game goes on without it.
void WarnArchive(const OpenArchive& archive, const std::string& filePath, const char* reason) {
    if (!warnedArchives.insert(archive.normalisedPath).second) return;
    std::fprintf(stderr, "zorvatto: resource archive %s is not used: %s\n", filePath.c_str(), reason);
}

void WarnMember(const std::string& path, const char* reason) {
    std::fprintf(stderr, "zorvatto: resource %s cannot be read from its archive: %s\n", path.c_str(), reason);
}

// Empties the slot and takes it off the count, also after a failed load. The slot must have been
// counted in openArchives, and the reset path is what marks it free.
void CloseSlot(OpenArchive& archive) {
    if (archive.file) std::fclose(archive.file);
    archive = OpenArchive{};
    --openArchives;
}

void CloseIdleArchives() {
    for (OpenArchive& archive : archives)
        if (!archive.normalisedPath.empty() && archive.references == 0) CloseSlot(archive);
}

// Reads n bytes at a file offset and unscrambles them for that offset with the slot's key, so
// archive.key must be set first. Returns false on a failed seek or a short read, with got saying
// how many bytes are usable.
bool ReadAt(OpenArchive& archive, uint64_t offset, uint8_t* destination, size_t n, size_t& got) {
    got = 0;
    // Consecutive reads skip the seek: after 50 bytes at offset 100 the position is 150, and a
    // read at 150 goes straight to fread.
    if (archive.filePosition != offset) {
        if (fseeko(archive.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
            archive.filePosition = UINT64_MAX;
            return false;
        }
        archive.filePosition = offset;
    }
    got = std::fread(destination, 1, n, archive.file);
    // After a short read the real position is uncertain. UINT64_MAX matches no offset asked for,
    // so the next call seeks, which also clears the stream's end-of-file state.
    archive.filePosition = got == n ? offset + got : UINT64_MAX;
    ScrambleArchiveBytes(destination, got, offset, archive.key);
    return got == n;
}

// Steps 3 to 5 of opening an archive: the file, the key, the header and the tables.
bool LoadArchive(OpenArchive& archive, const std::string& filePath) {
    // On a false return the file may still be open in the slot; AcquireArchive closes it through
    // CloseSlot.
    archive.file = std::fopen(filePath.c_str(), "rb");
    if (!archive.file) return false;  // no archive here: silent, the walk goes on
    std::error_code error;
    // On Linux fopen also succeeds on a directory opened for reading, so a folder named like an
    // archive has to be turned away here.
    if (!std::filesystem::is_regular_file(filePath, error)) return false;
    archive.fileSize = static_cast<uint64_t>(std::filesystem::file_size(filePath, error));
    if (error) return false;

    uint8_t raw[kArchiveHeaderSize];
    size_t got;
    archive.key = DeriveArchiveKey(keySet ? keySetting.c_str() : nullptr);
    if (!ReadAt(archive, 0, raw, sizeof raw, got)) {
        WarnArchive(archive, filePath, "shorter than an archive header");
        return false;
    }
    ArchiveHeader header = DecodeArchiveHeader(raw);
    if (header.magic != kArchiveMagic) {
        // Undo the working key and try the fallback key instead.
        ScrambleArchiveBytes(raw, sizeof raw, 0, archive.key);
        // Kept in the slot, because the later reads of the tables and members must use the key
        // that revealed the magic.
        archive.key = FallbackArchiveKey();
        ScrambleArchiveBytes(raw, sizeof raw, 0, archive.key);
        header = DecodeArchiveHeader(raw);
    }
    if (header.magic != kArchiveMagic) {
        WarnArchive(archive, filePath, "not an archive of this key");
        return false;
    }
    if (header.version > kMaxArchiveVersion) {
        WarnArchive(archive, filePath, "archive version is newer than 3");
        return false;
    }
    // Must pass before header.tableSize is used to size the buffer below.
    if (const char* damage = CheckArchiveHeader(header, archive.fileSize)) {
        WarnArchive(archive, filePath, damage);
        return false;
    }
    archive.index.header = header;
    try {
        archive.index.table.resize(header.tableSize);
    } catch (const std::bad_alloc&) {
        WarnArchive(archive, filePath, "no memory for its tables");
        return false;
    }
    if (!ReadAt(archive, header.tableOffset, archive.index.table.data(), header.tableSize, got)) {
        WarnArchive(archive, filePath, "table block cannot be read");
        return false;
    }
    if (const char* damage = ValidateArchiveIndex(archive.index)) {
        WarnArchive(archive, filePath, damage);
        return false;
    }
    return true;
}

int FindOpenArchive(const std::string& normalisedPath) {
    for (int slot = 0; slot < kMaxOpenArchives; ++slot)
        if (archives[slot].normalisedPath == normalisedPath) return slot;
    return -1;
}

// The archive that serves P, with the index of the first member component;
// the archive's reference has been raised. -1 when none does.
int FindArchiveFor(const NormalisedPath& path, size_t& memberStart) {
    const std::string& extension = extensionSetting;
    const std::string foldedExtension = "." + FoldNameCase(extension);
    // The path to open on disk, relative to the current directory and in the caller's spelling.
    // With three root components and five asked for, data/res/title/title.jpg gives data/res.am
    // under the default extension.
    auto filePathOf = [&](size_t components) {
        std::string filePath;
        for (size_t i = path.rootComponents; i < components; ++i) {
            if (!filePath.empty()) filePath += '/';
            filePath += path.spelled[i];
        }
        return filePath + "." + extension;
    };

    // The folder of the last successful look-up, when the path lies inside it.
    if (memory.valid && memory.components < path.Count() && memory.components > path.rootComponents &&
        path.Prefix(memory.components) == memory.folder) {
        memberStart = memory.components;
        if (memory.slot >= 0 && archives[memory.slot].normalisedPath == memory.archivePath) {
            ++archives[memory.slot].references;
            return memory.slot;
        }
        int slot = AcquireArchive(memory.archivePath, filePathOf(memory.components));
        if (slot >= 0) memory.slot = slot;
        return slot;
    }

    // Shortest prefix first, from the first folder inside the root folder;
    // the file name itself is never tried.
    for (size_t components = path.rootComponents + 1; components < path.Count(); ++components) {
        // For data/res/title/title.jpg under a root of three components, 4 to 6 are tried:
        // data.am, data/res.am, then data/res/title.am.
        std::string archivePath = std::string(path.Prefix(components)) + foldedExtension;
        int slot = AcquireArchive(archivePath, filePathOf(components));
        if (slot < 0) continue;
        // Only a hit is remembered. Folders without an archive are tried on disk again by the next
        // walk.
        memory = {true, archivePath, std::string(path.Prefix(components)), components, slot};
        memberStart = components;
        return slot;
    }
    return -1;
}

// Reads and decompresses a compressed member whole.
const char* LoadCompressedMember(OpenArchive& archive, ArchiveMember& member) {
    std::vector<uint8_t> block;
    try {
        block.resize(member.entry.compressedSize);
        size_t got;
        if (!ReadAt(archive, member.dataStart, block.data(), block.size(), got)) return "member data cannot be read";
        return DecompressBlock(block.data(), block.size(), member.entry.size, member.data);
    } catch (const std::bad_alloc&) {
        return "no memory for the member";
    }
}

}  // namespace

void ConfigureArchiveExtension(const char* extension) {
    size_t length = extension ? std::strlen(extension) : 0;
    // Null, empty and anything over 63 characters fall back to the default; exactly 63 is still
    // accepted.
    extensionSetting = length == 0 || length > kMaxArchiveExtensionLength ? kDefaultArchiveExtension : extension;
    memory = {};
    CloseIdleArchives();
}

// Applies to archives loaded from now on. Those that open members still hold stay open, and each
// keeps reading with the key stored in its slot.
void ConfigureArchiveKey(const char* keyString) {
    keySet = keyString && *keyString;
    keySetting = keySet ? keyString : "";
    memory = {};
    CloseIdleArchives();
}

// Returns an already open archive with one more reference, or loads the file into a free slot with
// one. Each slot returned needs one ReleaseArchive, or it can never be closed as idle.
int AcquireArchive(const std::string& normalisedPath, const std::string& filePath) {
    int slot = FindOpenArchive(normalisedPath);
    if (slot >= 0) {
        ++archives[slot].references;
        return slot;
    }
    if (openArchives == kMaxOpenArchives) CloseIdleArchives();
    if (openArchives == kMaxOpenArchives) return -1;  // still full: counts as absent
    slot = FindOpenArchive("");
    OpenArchive& archive = archives[slot];
    ++openArchives;
    // Set before loading: warnings are keyed by this path, and on failure CloseSlot undoes both
    // the count and the path.
    archive.normalisedPath = normalisedPath;
    if (!LoadArchive(archive, filePath)) {
        CloseSlot(archive);
        return -1;
    }
    archive.references = 1;
    return slot;
}

// Slots out of range and slots without references are ignored, so closing a member that never
// opened does nothing.
void ReleaseArchive(int slot) {
    if (slot < 0 || slot >= kMaxOpenArchives || archives[slot].references <= 0) return;
    --archives[slot].references;  // the archive stays open for later look-ups
}

int OpenArchiveCount() { return openArchives; }

void CloseAllArchives() {
    for (OpenArchive& archive : archives)
        if (!archive.normalisedPath.empty()) CloseSlot(archive);
    memory = {};
}

ArchiveOpen OpenArchiveMember(const char* path, ArchiveMember& member) {
    member = ArchiveMember{};
    std::string currentDirectory = CurrentDirectory();
    NormalisedPath normalised;
    if (currentDirectory.empty() || !NormalisePath(path, currentDirectory, normalised) || !normalised.underRoot)
        return ArchiveOpen::NoArchive;
    size_t memberStart = 0;
    int slot = FindArchiveFor(normalised, memberStart);
    if (slot < 0) return ArchiveOpen::NoArchive;

    OpenArchive& archive = archives[slot];
    std::vector<std::string_view> components(normalised.spelled.begin() + static_cast<long>(memberStart),
                                             normalised.spelled.end());
    if (!FindArchiveMember(archive.index, components, member.entry)) {
        ReleaseArchive(slot);
        return ArchiveOpen::Failed;  // the plain file beside the archive is not tried
    }
    member.archive = slot;
    // Set before the checks because LoadCompressedMember reads from it. The sum is made in 64 bits
    // so that it cannot wrap at 32.
    member.dataStart = static_cast<uint64_t>(archive.index.header.dataOffset) + member.entry.address;
    member.compressed = IsCompressedMember(archive.index, member.entry);
    const char* damage = CheckMemberRange(archive.index, member.entry, archive.fileSize);
    if (!damage && member.compressed) damage = LoadCompressedMember(archive, member);
    if (damage) {
        WarnMember(path, damage);
        ReleaseArchive(slot);
        // Clears the slot number too, so a later CloseArchiveMember cannot release the reference a
        // second time.
        member = ArchiveMember{};
        return ArchiveOpen::Failed;
    }
    return ArchiveOpen::Opened;
}

std::vector<std::string> ArchivedFolderMembers(const std::string& folder) {
    std::vector<std::string> members;
    NormalisedPath normalised;
    const std::string currentDirectory = CurrentDirectory();
    const std::string probe = folder + "/-";  // a member path inside the folder
    if (currentDirectory.empty() || !NormalisePath(probe.c_str(), currentDirectory, normalised) ||
        !normalised.underRoot)
        return members;
    size_t memberStart = 0;
    const int slot = FindArchiveFor(normalised, memberStart);
    if (slot < 0) return members;
    // For data/res/game under a three-component root the probe has 7 components. An archive
    // data/res/game.am gives memberStart 6 and matches; data/res.am gives 5 and the list stays
    // empty.
    if (memberStart + 1 == normalised.Count()) {  // the archive is the folder's own, not one above it
        for (const ArchiveListing& listing : ListArchive(archives[slot].index))
            if (!listing.entry.IsDirectory()) members.push_back(listing.path);
    }
    ReleaseArchive(slot);
    return members;
}

// A short read does not raise the end flag. With 100 bytes and position 90, asking for 20 returns
// 10; the next call returns 0 and sets atEnd, and reads then give 0 until a seek.
size_t ReadArchiveMember(ArchiveMember& member, void* destination, size_t n) {
    if (member.archive < 0 || member.atEnd) return 0;
    if (member.position >= member.entry.size) {
        member.atEnd = true;
        return 0;
    }
    size_t m = n < member.entry.size - member.position ? n : member.entry.size - member.position;
    if (m == 0) return 0;
    size_t got = m;
    if (member.compressed)
        std::memcpy(destination, member.data.data() + member.position, m);
    else
        ReadAt(archives[member.archive], member.dataStart + member.position, static_cast<uint8_t*>(destination), m, got);
    member.position += static_cast<uint32_t>(got);
    member.atEnd = false;
    return got;
}

void SeekArchiveMember(ArchiveMember& member, int64_t target) {
    if (target < 0) target = 0;
    if (target > member.entry.size) target = member.entry.size;
    member.position = static_cast<uint32_t>(target);
    member.atEnd = false;
}

void CloseArchiveMember(ArchiveMember& member) {
    ReleaseArchive(member.archive);
    member = ArchiveMember{};
}
