// resource_file.cpp -- resource handles over archive members and plain files.
#include "platform/resource_file.h"

#include <sys/stat.h>

#include <array>
#include <unordered_map>
#include <cstdio>

#include "archive/archive_reader.h"
#include "platform/web_resources.h"

namespace {

// Gives out numbered handles on resources that come from an archive member or a plain file, and
// makes both behave alike. Opening waits for the path, takes the first free slot and asks the
// archive layer, turning to the disk only when no archive answers for the path. Reads, seeks and
// tells then find the slot through Lookup and branch on its kind. Whole-resource reads are built
// on those calls, with an optional in-memory store by path. The slots and the store are plain
// globals without a lock.
enum class HandleKind { Free, Plain, Member };

struct ResourceSlot {
    HandleKind kind = HandleKind::Free;
    // A plain file keeps the same position, size and end flag as a member,
    // so a loader sees no difference between packed and loose resources.
    FILE* file = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    bool atEnd = false;
    ArchiveMember member;
};

std::array<ResourceSlot, kMaxResourceHandles> slots;  // slot i is handle i + 1

// Returns nullptr when the handle is out of range or its slot is free, so the 0 of a failed open
// is refused like a closed handle. Slots are reused, so a closed number may later name another
// resource.
ResourceSlot* Lookup(ResourceHandle handle) {
    if (handle < 1 || handle > kMaxResourceHandles || slots[handle - 1].kind == HandleKind::Free) return nullptr;
    return &slots[handle - 1];
}

// The kit's log is kept off by the game; its lines go nowhere.
void KitLog(const char*) {}

bool OpenPlainFile(const char* path, ResourceSlot& slot) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    struct stat info;
    // On some systems fopen succeeds on a directory, so the type is checked here. The size taken
    // now bounds all later reads and seeks.
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    slot.kind = HandleKind::Plain;
    slot.file = file;
    slot.size = static_cast<uint64_t>(info.st_size);
    slot.position = 0;
    slot.atEnd = false;
    return true;
}

// The end flag is set by the read that starts at the end, not by the one that reaches it: with 10
// bytes, a read of 10 returns 10, and the next returns 0 and sets the flag. Once set, reads return
// 0 until a seek clears it.
size_t ReadPlainFile(ResourceSlot& slot, void* destination, size_t n) {
    if (slot.atEnd) return 0;
    if (slot.position >= slot.size) {
        slot.atEnd = true;
        return 0;
    }
    uint64_t left = slot.size - slot.position;
    size_t m = n < left ? n : static_cast<size_t>(left);
    size_t got = m ? std::fread(destination, 1, m, slot.file) : 0;
    slot.position += got;
    slot.atEnd = false;
    return got;
}

bool keepWhole = false;
std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> keptWhole;

}  // namespace

void SetArchiveExtension(const char* extension) { ConfigureArchiveExtension(extension); }

void SetArchiveKey(const char* keyString) { ConfigureArchiveKey(keyString); }

ResourceHandle OpenResource(const char* path) {
    if (!path) return 0;
    AwaitResource(path);
    int free = 0;
    while (free < kMaxResourceHandles && slots[free].kind != HandleKind::Free) ++free;
    if (free == kMaxResourceHandles) {
        KitLog("too many files are open at once");
        return 0;
    }
    ResourceSlot& slot = slots[free];
    switch (OpenArchiveMember(path, slot.member)) {
        case ArchiveOpen::Opened:
            slot.kind = HandleKind::Member;
            return free + 1;
        // An archive answered for the path but the open failed, so a loose file of the same name
        // is not tried.
        case ArchiveOpen::Failed:
            return 0;
        case ArchiveOpen::NoArchive:
            break;
    }
    return OpenPlainFile(path, slot) ? free + 1 : 0;
}

size_t ReadResource(void* destination, size_t n, ResourceHandle handle) {
    ResourceSlot* slot = Lookup(handle);
    if (!slot) return 0;
    if (slot->kind == HandleKind::Member) return ReadArchiveMember(slot->member, destination, n);
    return ReadPlainFile(*slot, destination, n);
}

int ResourceAtEnd(ResourceHandle handle) {
    ResourceSlot* slot = Lookup(handle);
    if (!slot) return 1;
    return slot->kind == HandleKind::Member ? slot->member.atEnd : slot->atEnd;
}

long TellResource(ResourceHandle handle) {
    ResourceSlot* slot = Lookup(handle);
    if (!slot) return -1;
    return static_cast<long>(slot->kind == HandleKind::Member ? slot->member.position : slot->position);
}

int SeekResource(ResourceHandle handle, long offset, SeekOrigin origin) {
    ResourceSlot* slot = Lookup(handle);
    if (!slot) return -1;
    bool member = slot->kind == HandleKind::Member;
    int64_t size = static_cast<int64_t>(member ? slot->member.entry.size : slot->size);
    int64_t base = origin == SeekOrigin::Start ? 0
                   : origin == SeekOrigin::Current
                       ? static_cast<int64_t>(member ? slot->member.position : slot->position)
                       : size;
    // With size 100, an offset of -30 from the end gives 70, while +30 gives 130 and is clamped to
    // 100.
    int64_t target = base + offset;
    if (target < 0) target = 0;
    if (target > size) target = size;
    if (member) {
        SeekArchiveMember(slot->member, target);
        return 0;
    }
    if (fseeko(slot->file, static_cast<off_t>(target), SEEK_SET) != 0) return -1;
    slot->position = static_cast<uint64_t>(target);
    slot->atEnd = false;
    return 0;
}

void CloseResource(ResourceHandle handle) {
    ResourceSlot* slot = Lookup(handle);
    if (!slot) return;
    if (slot->kind == HandleKind::Member)
        CloseArchiveMember(slot->member);
    else
        std::fclose(slot->file);
    *slot = ResourceSlot{};
}

void ShutdownResourceFiles() {
    // Handles go first, since open members are closed through the archive layer that is shut down
    // next. Lookup passes over the free slots.
    for (int handle = 1; handle <= kMaxResourceHandles; ++handle) CloseResource(handle);
    CloseAllArchives();
}

void KeepWholeResources(bool on) {
    keepWhole = on;
    if (!on) keptWhole.clear();
}

bool ReadWholeResource(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    if (keepWhole && path) {
        auto kept = keptWhole.find(path);
        if (kept != keptWhole.end()) {
            out = *kept->second;
            return true;
        }
    }
    ResourceHandle handle = OpenResource(path);
    if (!handle) return false;
    // The size is known from the entry or the file, so the data is read
    // straight into place, in one piece where the handle allows it.
    SeekResource(handle, 0, SeekOrigin::End);
    size_t size = static_cast<size_t>(TellResource(handle));
    SeekResource(handle, 0, SeekOrigin::Start);
    out.resize(size);
    size_t filled = 0;
    // One read may return less than asked, so reading goes on until the size is reached or a read
    // gives 0; the buffer is then cut to what came.
    while (filled < size) {
        size_t got = ReadResource(out.data() + filled, size - filled, handle);
        if (got == 0) break;
        filled += got;
    }
    out.resize(filled);
    CloseResource(handle);
    if (keepWhole && path) keptWhole.emplace(path, std::make_shared<const std::vector<uint8_t>>(out));
    return true;
}

std::shared_ptr<const std::vector<uint8_t>> SharedWholeResource(const char* path) {
    if (keepWhole && path) {
        auto kept = keptWhole.find(path);
        if (kept != keptWhole.end()) return kept->second;
    }
    // With the store on, the first caller gets this buffer while the store holds a separate copy;
    // later calls share the stored one.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadWholeResource(path, *bytes)) return nullptr;
    return bytes;
}
