// archive_open_fuzz.cpp -- libFuzzer target: a damaged archive beside the game's folder, opened and read whole.
//
// The input is the archive's plain (unscrambled) bytes; the target scrambles
// them with the working key, so that the fuzzer explores the tables and the
// member data rather than the key. Every member the listing names is then
// opened through the resource file layer exactly as the game opens it, and
// read to the end with seeks in between.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_image.h"
#include "archive/archive_path.h"
#include "platform/resource_file.h"

namespace {

constexpr char kKey[] = "fuzzKey1";

bool SafeMemberPath(const std::string& path) {
    for (std::string_view part : SplitPathComponents(path))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

void ReadToEnd(const std::string& path) {
    ResourceHandle handle = OpenResource(path.c_str());
    if (!handle) return;
    uint8_t buffer[977];
    for (int round = 0; round < 2; ++round) {
        while (ReadResource(buffer, sizeof buffer, handle) > 0) {
        }
        if (!ResourceAtEnd(handle)) std::abort();  // a read of 0 bytes must leave the end flag set
        SeekResource(handle, -3, SeekOrigin::End);
        SeekResource(handle, 1, SeekOrigin::Current);
        ReadResource(buffer, 1, handle);
        SeekResource(handle, 0, SeekOrigin::Start);
    }
    CloseResource(handle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/zorvatto-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    if (system("mkdir -p data") != 0) std::abort();
    SetArchiveExtension("am");
    SetArchiveKey(kKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ArchiveKey key = DeriveArchiveKey(kKey);
    ScrambleArchiveBytes(bytes.data(), bytes.size(), 0, key);
    FILE* out = std::fopen("data/pak.am", "wb");
    if (!out) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    ShutdownResourceFiles();  // the archive of the last input must not be reused

    std::vector<std::string> paths = {"data/pak/a", "data/pak/A/B", "data/pak/title.png"};
    ArchiveImage image;
    if (!OpenArchiveImage(bytes, key, image)) {
        for (const ArchiveListing& item : ListArchive(image.index)) {
            if (item.entry.IsDirectory() || !SafeMemberPath(item.path)) continue;
            paths.push_back("data/pak/" + item.path);
            std::vector<uint8_t> member;
            ReadImageMember(image, item.entry, member);
        }
    }
    for (const std::string& path : paths) ReadToEnd(path);
    return 0;
}
