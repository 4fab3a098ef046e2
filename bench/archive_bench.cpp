// archive_bench.cpp -- reading every member of a large archive of game-like data, and our decompression beside zlib's inflate.
//
// The data (about 4 MB, fixed seeds): raw sprite-sheet pixels with a magenta
// background, tile maps, stage-script text, already-compressed pictures
// (deflated pixels, as PNG files are) and noise (as Ogg sounds are). The
// archive benchmarks open and read each member through the resource file
// layer, as the game's loaders do; the decode benchmarks decompress the
// compressible members in memory with our format and with zlib at its
// default level. Counters give each format's compressed size over the
// original ("ratio"); bytes_per_second counts decompressed bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_image.h"
#include "archive/archive_path.h"
#include "platform/resource_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds one set of made-up members at first use and keeps it, with the archives and encoded
// blocks made from it, in function-local statics that the benchmarks share. For the archive
// benchmarks, Data feeds TreeOf, BenchFolder writes the result to disk, and ReadEveryMember enters
// that folder and reads by relative path. The decode benchmarks take their blocks from Encoded and
// never touch the disk. Each benchmark asks for its shared data before its timed loop, so making
// the data is not measured. The key below must serve both for building the archives and for
// reading them.
constexpr char kBenchKey[] = "b3nchKey";

// The three vectors run in parallel: index i names the same member in each, so they must always
// grow together.
struct GameData {
    std::vector<std::string> names;
    std::vector<Bytes> members;
    std::vector<bool> compressible;  // members the decode benchmarks use
    size_t totalBytes = 0;
};

Bytes SpriteSheet(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes pixels(static_cast<size_t>(width) * height * 4);
    // Magenta background with discs and banded gradients, as sprite sheets are.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel. The discs below rewrite only the first three, so the fourth
            // stays 255 over the whole sheet.
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    for (int disc = 0; disc < 60; ++disc) {
        int cx = static_cast<int>(random() % width), cy = static_cast<int>(random() % height);
        int radius = 8 + static_cast<int>(random() % 40);
        uint8_t r = static_cast<uint8_t>(random()), g = static_cast<uint8_t>(random()), b = static_cast<uint8_t>(random());
        // The disc's bounding box is clipped to the sheet, as a centre may lie closer to an edge
        // than the radius.
        for (int y = std::max(0, cy - radius); y < std::min(height, cy + radius); ++y)
            for (int x = std::max(0, cx - radius); x < std::min(width, cx + radius); ++x) {
                int dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy > radius * radius) continue;
                // Fades from 255 at the centre to 127 at the rim. With radius 20, a pixel 10 right
                // and 10 down has a squared distance of 200, so 200 * 128 / 400 = 64 is taken off,
                // leaving 191.
                int shade = 255 - (dx * dx + dy * dy) * 128 / (radius * radius);
                uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                // Dividing by 8 and multiplying back rounds down to a multiple of 8, which gives
                // flat bands that compress better than a smooth ramp. With r = 200 and shade = 191
                // the product gives 149, stored as 144.
                p[0] = static_cast<uint8_t>(r * shade / 255 / 8 * 8);
                p[1] = static_cast<uint8_t>(g * shade / 255 / 8 * 8);
                p[2] = static_cast<uint8_t>(b * shade / 255 / 8 * 8);
            }
    }
    return pixels;
}

Bytes TileMap(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes map(n);
    // The second draw can also give 0, so about 81% of the bytes are zero (80% plus a sixteenth of
    // the other 20%), not 80%.
    for (size_t i = 0; i < n; ++i) map[i] = static_cast<uint8_t>(random() % 100 < 80 ? 0 : random() % 16);
    return map;
}

Bytes StageScript(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    // Seven letters, matching the % 7 below; change both together.
    const char* types = "sabcdeh";
    // Frame numbers rise by 4 to 33 a line, so the lines share a shape but seldom repeat exactly.
    for (int frame = 0; text.size() < n; frame += 4 + static_cast<int>(random() % 30)) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %c %u %u %u %u\n", frame, types[random() % 7],
                      static_cast<unsigned>(640 + random() % 40),
                      static_cast<unsigned>(random() % 480), static_cast<unsigned>(random() % 360), static_cast<unsigned>(2 + random() % 4));
        text += line;
    }
    // The loop stops only once the text has reached n, so the surplus is cut off, perhaps in the
    // middle of a line.
    text.resize(n);
    return Bytes(text.begin(), text.end());
}

Bytes Noise(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

Bytes Deflated(const Bytes& data) {
    // compressBound gives the worst case, so the output always has room. compress2 reads size as
    // the room available and overwrites it with the bytes written, which the resize then trims to.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// The lambda runs once, at the first call, and every later caller gets the same object. Each
// generated member has a seed of its own, so no two are built from the same random sequence.
const GameData& Data() {
    static GameData data = [] {
        GameData d;
        auto add = [&](std::string name, Bytes bytes, bool compressible) {
            // The size must be added before the bytes are moved away below, when the vector would
            // no longer hold them.
            d.totalBytes += bytes.size();
            d.names.push_back(std::move(name));
            d.members.push_back(std::move(bytes));
            d.compressible.push_back(compressible);
        };
        for (int i = 0; i < 4; ++i) add("game/sheet" + std::to_string(i) + ".raw", SpriteSheet(256, 256, i), true);
        add("title/title.raw", SpriteSheet(512, 384, 9), true);
        for (int i = 0; i < 6; ++i) add("game/map" + std::to_string(i) + ".bin", TileMap(40000, 20 + i), true);
        for (int i = 0; i < 12; ++i) add("game/stage" + std::to_string(i) + ".txt", StageScript(30000, 40 + i), true);
        // Marked as not compressible because the pixels are deflated already; the decode
        // benchmarks pass over these members, but the archives still hold them.
        for (int i = 0; i < 4; ++i) add("back/back" + std::to_string(i) + ".png", Deflated(SpriteSheet(256, 256, 60 + i)), false);
        for (int i = 0; i < 4; ++i) add("sound/se" + std::to_string(i) + ".ogg", Noise(200000, 80 + i), false);
        return d;
    }();
    return data;
}

// Turns the flat list of names into a root with one level of folders, in order of first
// appearance. Each name needs a slash: "game/map0.bin" becomes folder "game" and file "map0.bin",
// while a name without one would make the second substr throw.
ArchiveSourceNode TreeOf(const GameData& data) {
    ArchiveSourceNode root;
    root.isDirectory = true;
    for (size_t i = 0; i < data.names.size(); ++i) {
        std::string folder = data.names[i].substr(0, data.names[i].find('/'));
        ArchiveSourceNode* node = nullptr;
        for (ArchiveSourceNode& child : root.children)
            if (child.name == folder) node = &child;
        if (!node) {
            root.children.push_back({folder, true, {}, {}});
            // The pointer is taken after push_back, which may move the children, and is looked up
            // afresh for each name, so it never outlives a later growth of root.children.
            node = &root.children.back();
        }
        node->children.push_back({data.names[i].substr(folder.size() + 1), false, data.members[i], {}});
    }
    return root;
}

// A folder holding res.am (compressed), stored.am and the loose files under loose/.
const fs::path& BenchFolder() {
    static fs::path folder = [] {
        // The process number keeps two runs at the same time from writing into each other's
        // folder.
        fs::path top = fs::temp_directory_path() / ("zorvatto-archive-bench-" + std::to_string(getpid()));
        fs::create_directories(top);
        const GameData& data = Data();
        ArchiveSourceNode tree = TreeOf(data);
        // The same tree is written twice with only the compress flag changed, so the two archive
        // benchmarks differ in how the members are stored and not in what they hold.
        for (bool compress : {true, false}) {
            Bytes archive;
            std::string error;
            BuildArchive(tree, {3, compress}, DeriveArchiveKey(kBenchKey), archive, error);
            FILE* out = std::fopen((top / (compress ? "res.am" : "stored.am")).c_str(), "wb");
            std::fwrite(archive.data(), 1, archive.size(), out);
            std::fclose(out);
        }
        for (size_t i = 0; i < data.names.size(); ++i) {
            fs::path path = top / "loose" / data.names[i];
            // fopen does not create folders, so the member's folder has to exist first.
            fs::create_directories(path.parent_path());
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(data.members[i].data(), 1, data.members[i].size(), out);
            std::fclose(out);
        }
        std::atexit([] { fs::remove_all(BenchFolder()); });
        return top;
    }();
    return folder;
}

// Opens and reads every member of `folder` (res, stored or loose) as the game's loaders do.
void ReadEveryMember(benchmark::State& state, const char* folder) {
    const GameData& data = Data();
    std::string saved = CurrentDirectory();
    if (chdir(BenchFolder().c_str()) != 0) state.SkipWithError("no bench folder");
    // Drops what an earlier benchmark left open, so that its archive is not reused here.
    ShutdownResourceFiles();
    SetArchiveKey(kBenchKey);
    Bytes bytes;
    for (auto _ : state) {
        for (const std::string& name : data.names) {
            // Only loose/ exists as a real folder. "res/game/map0.bin" and "stored/game/map0.bin"
            // have no file of their own on disk and must come out of res.am and stored.am.
            if (!ReadWholeResource((std::string(folder) + "/" + name).c_str(), bytes)) state.SkipWithError("open failed");
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.totalBytes));
    std::error_code noArchive;
    // There is no loose.am, so the loose run gets an error code here instead of an exception, and
    // reports no ratio.
    uintmax_t archiveSize = fs::file_size(BenchFolder() / (std::string(folder) + ".am"), noArchive);
    // Covers the whole archive file, with its tables and the members that do not compress, so it
    // is not comparable with the ratio of the decode benchmarks.
    if (!noArchive) state.counters["ratio"] = static_cast<double>(archiveSize) / static_cast<double>(data.totalBytes);
    // Puts back the closed files, the key and the directory, since the next benchmark runs in the
    // same process.
    ShutdownResourceFiles();
    SetArchiveKey(nullptr);
    if (chdir(saved.c_str()) != 0) state.SkipWithError("cannot go back");
}

void BM_ArchiveReadCompressed(benchmark::State& state) { ReadEveryMember(state, "res"); }
void BM_ArchiveReadStored(benchmark::State& state) { ReadEveryMember(state, "stored"); }
void BM_ArchiveReadLooseFiles(benchmark::State& state) { ReadEveryMember(state, "loose"); }

// Holds blocks for the compressible members only, so a position in ours or zlib is not in general
// a position in GameData::members. The three sums also leave out the other members.
struct EncodedSet {
    std::vector<Bytes> ours;
    std::vector<Bytes> zlib;
    size_t plainBytes = 0;
    size_t oursBytes = 0;
    size_t zlibBytes = 0;
};

const EncodedSet& Encoded() {
    static EncodedSet set = [] {
        EncodedSet s;
        const GameData& data = Data();
        for (size_t i = 0; i < data.members.size(); ++i) {
            if (!data.compressible[i]) continue;
            s.ours.push_back(CompressBlock(data.members[i].data(), data.members[i].size()));
            s.zlib.push_back(Deflated(data.members[i]));
            s.plainBytes += data.members[i].size();
            s.oursBytes += s.ours.back().size();
            s.zlibBytes += s.zlib.back().size();
        }
        return s;
    }();
    return set;
}

void BM_DecodeOurs(benchmark::State& state) {
    const EncodedSet& set = Encoded();
    const GameData& data = Data();
    Bytes out;
    for (auto _ : state) {
        // j counts blocks and i counts members. The compressible members are added first today, so
        // the two agree, but the separate counter keeps the pairing right if that order changes.
        for (size_t i = 0, j = 0; i < data.members.size(); ++i) {
            if (!data.compressible[i]) continue;
            const Bytes& block = set.ours[j++];
            // A result that tests true means failure. The block is given its plain size from
            // outside, taken here from the original member.
            if (DecompressBlock(block.data(), block.size(), static_cast<uint32_t>(data.members[i].size()), out))
                state.SkipWithError("damaged");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.plainBytes));
    state.counters["ratio"] = static_cast<double>(set.oursBytes) / static_cast<double>(set.plainBytes);
}

void BM_DecodeZlibInflate(benchmark::State& state) {
    const EncodedSet& set = Encoded();
    const GameData& data = Data();
    Bytes out;
    for (auto _ : state) {
        for (size_t i = 0, j = 0; i < data.members.size(); ++i) {
            if (!data.compressible[i]) continue;
            const Bytes& block = set.zlib[j++];
            // This is timed too: going from the last 30000-byte script back to the first
            // 262144-byte sheet zero-fills 232144 bytes. The capacity is kept, so later rounds
            // need no new allocation.
            out.resize(data.members[i].size());  // as a member buffer is sized from its entry
            // Goes in as the room in out and comes back as the number of bytes inflated, so it
            // must be set again for every block.
            uLongf size = out.size();
            if (uncompress(out.data(), &size, block.data(), block.size()) != Z_OK) state.SkipWithError("inflate");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.plainBytes));
    state.counters["ratio"] = static_cast<double>(set.zlibBytes) / static_cast<double>(set.plainBytes);
}

void BM_CompressOurs(benchmark::State& state) {
    const GameData& data = Data();
    size_t plain = 0;
    // Summed outside the timed loop, over the same members that the loop compresses.
    for (size_t i = 0; i < data.members.size(); ++i) plain += data.compressible[i] ? data.members[i].size() : 0;
    for (auto _ : state)
        for (size_t i = 0; i < data.members.size(); ++i)
            if (data.compressible[i]) benchmark::DoNotOptimize(CompressBlock(data.members[i].data(), data.members[i].size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
}

BENCHMARK(BM_ArchiveReadCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadLooseFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressOurs)->Unit(benchmark::kMillisecond);

}  // namespace
