// resource_file.cpp -- resource handles over plain files.
#include "platform/resource_file.h"

#include <array>
#include <cstdio>

namespace {

constexpr int kMaxHandles = 512;

struct OpenResourceFile {
    FILE* file = nullptr;
    bool atEnd = false;
};

std::array<OpenResourceFile, kMaxHandles> handles;  // slot i is handle i + 1

OpenResourceFile* Lookup(ResourceHandle handle) {
    if (handle < 1 || handle > kMaxHandles || !handles[handle - 1].file) return nullptr;
    return &handles[handle - 1];
}

}  // namespace

ResourceHandle OpenResource(const char* path) {
    if (!path) return 0;
    for (int i = 0; i < kMaxHandles; ++i) {
        if (handles[i].file) continue;
        FILE* file = std::fopen(path, "rb");
        if (!file) return 0;
        handles[i] = {file, false};
        return i + 1;
    }
    return 0;  // too many files open at once
}

size_t ReadResource(void* destination, size_t n, ResourceHandle handle) {
    OpenResourceFile* entry = Lookup(handle);
    if (!entry || entry->atEnd) return 0;
    size_t got = std::fread(destination, 1, n, entry->file);
    if (got == 0 && n > 0) entry->atEnd = true;
    return got;
}

int ResourceAtEnd(ResourceHandle handle) {
    OpenResourceFile* entry = Lookup(handle);
    return entry ? entry->atEnd : 1;
}

long TellResource(ResourceHandle handle) {
    OpenResourceFile* entry = Lookup(handle);
    return entry ? std::ftell(entry->file) : -1;
}

int SeekResource(ResourceHandle handle, long offset, SeekOrigin origin) {
    OpenResourceFile* entry = Lookup(handle);
    if (!entry) return -1;
    int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (std::fseek(entry->file, offset, whence) != 0) return -1;
    entry->atEnd = false;
    return 0;
}

void CloseResource(ResourceHandle handle) {
    OpenResourceFile* entry = Lookup(handle);
    if (!entry) return;
    std::fclose(entry->file);
    *entry = {};
}

bool ReadWholeResource(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    ResourceHandle handle = OpenResource(path);
    if (!handle) return false;
    uint8_t chunk[16384];
    for (;;) {
        size_t got = ReadResource(chunk, sizeof chunk, handle);
        if (got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    CloseResource(handle);
    return true;
}
