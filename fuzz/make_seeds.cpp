// make_seeds.cpp -- writes the small seed corpus of the fuzz targets (fuzz/corpus/...).
//
// Seeds are plain archives of every version with nested folders, compressed,
// stored and empty members and a Shift-JIS name; compressed blocks of runs,
// text and every byte value; and raw samples for the round trip.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Puts the bytes in one file, replacing what was there. fopen creates no folders, so archive_open,
// decompress and roundtrip must already exist under the chosen top folder; otherwise the reason is
// printed and main goes on with the next seed.
void Write(const std::string& path, const Bytes& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return;
    }
    // An empty seed still leaves a file of length zero, since fopen has already created it. The
    // test keeps a possibly null data() away from fwrite.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

ArchiveSourceNode File(const std::string& name, Bytes data) { return {name, false, std::move(data), {}}; }
ArchiveSourceNode Folder(const std::string& name, std::vector<ArchiveSourceNode> children) {
    return {name, true, {}, std::move(children)};
}

}  // namespace

int main(int argc, char** argv) {
    std::string top = argc > 1 ? argv[1] : "corpus";
    Bytes noise;
    // A fixed start value and 32-bit wraparound give the same 200 bytes on every run, so the seeds
    // can be reproduced. Bits 16 to 23 of each state are used, as the low bits of such a generator
    // repeat quickly.
    for (uint32_t i = 0, x = 12345; i < 200; ++i) noise.push_back(static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16));
    Bytes script = Text("0 s 100 200 3\n40 s 120 220 3\n80 s 140 240 3\n120 b 320 240 1\n");
    Bytes run(300, 'r');
    Bytes everyByte;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<uint8_t>(b));
    everyByte.insert(everyByte.end(), everyByte.begin(), everyByte.begin() + 64);

    // The literal is split after \x82 because a hex escape takes every hex digit that follows, and
    // the a would be read as part of it. In Shift-JIS 0x82 starts a two-byte character, so the a
    // here is its second byte and not a letter.
    ArchiveSourceNode root = Folder("", {File("a.txt", script), File("b.bin", noise), File("\x82" "a.txt", Text("sj")),
                                         Folder("Dir", {File("c.txt", run), Folder("deeper", {File("empty", {})})})});
    struct Variant {
        const char* name;
        ArchiveBuildOptions options;
    };
    for (const Variant& v : {Variant{"v3", {3, true}}, Variant{"v2_stored", {2, false}}, Variant{"v1", {1, true}},
                             Variant{"v0", {0, true}}}) {
        Bytes image;
        std::string error;
        if (BuildArchiveImage(root, v.options, image, error)) Write(top + "/archive_open/" + v.name, image);
    }
    Bytes single;
    std::string error;
    if (BuildArchiveImage(Folder("", {File("x", {})}), {}, single, error)) Write(top + "/archive_open/empty_member", single);

    int n = 0;
    // The position in this list becomes the number in both file names: block1 is the compressed
    // form of sample1, the run of 300 bytes. Number 4 is the empty sample.
    for (const Bytes& sample : {script, run, everyByte, noise, Bytes{}}) {
        std::string id = std::to_string(n++);
        Write(top + "/decompress/block" + id, CompressBlock(sample.data(), sample.size()));
        Write(top + "/roundtrip/sample" + id, sample);
    }
    return 0;
}
