// ogg_fixture.cpp -- encodes test tones with libvorbisenc and decodes them back for comparison.
#include "ogg_fixture.h"

#include "vorbis_out.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Turns sine tones into Ogg Vorbis bytes and decodes such bytes again through vorbisfile, without
// touching the disk. ByteReader is the cursor behind the three callbacks: it borrows the byte
// vector, which must outlive the decoding, and its position stays between 0 and the size. The rest
// manages temporary folders and reads and writes whole files.
struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

// Works like fread and returns whole items, not bytes: with 10 bytes left and items of 4, it
// copies 8 and returns 2.
size_t ReadBytesCallback(void* destination, size_t size, size_t count, void* source) {
    ByteReader& reader = *static_cast<ByteReader*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (reader.bytes->size() - reader.position) / size);
    std::memcpy(destination, reader.bytes->data() + reader.position, items * size);
    reader.position += items * size;
    return items;
}

int SeekBytesCallback(void* source, ogg_int64_t offset, int whence) {
    ByteReader& reader = *static_cast<ByteReader*>(source);
    ogg_int64_t size = static_cast<ogg_int64_t>(reader.bytes->size());
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.position) : size;
    // The end itself is a valid position. A refused seek leaves the position as it was, which
    // keeps the subtraction in the read callback from wrapping.
    if (base + offset < 0 || base + offset > size) return -1;
    reader.position = static_cast<size_t>(base + offset);
    return 0;
}

long TellBytesCallback(void* source) {
    return static_cast<long>(static_cast<ByteReader*>(source)->position);
}

}  // namespace

std::vector<uint8_t> EncodeTone(const ToneSpec& tone) {
    const double twoPi = 6.283185307179586;
    // Samples per channel: 44100 x 300 / 1000 = 13230.
    const long frames = static_cast<long>(tone.rate) * tone.milliseconds / 1000;
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(std::max(tone.channels, 0)));
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / tone.rate;
        for (int c = 0; c < tone.channels; ++c) {
            const double frequency = tone.frequency * (c == 0 ? 1.0 : 1.5);
            samples.push_back(static_cast<float>(tone.amplitude * std::sin(twoPi * frequency * t)));
        }
    }
    return EncodeVorbis(samples, tone.channels, tone.rate, 0.4f);
}

std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& bytes, int* rate) {
    std::vector<int16_t> out;
    ByteReader reader{&bytes, 0};
    // No close callback, because the reader owns nothing.
    ov_callbacks callbacks{ReadBytesCallback, SeekBytesCallback, nullptr, TellBytesCallback};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return out;
    vorbis_info* info = ov_info(&file, -1);
    int channels = info->channels;
    if (rate) *rate = static_cast<int>(info->rate);
    char buffer[8192];
    int link = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples.
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        // A hole is a gap in the data that decoding can continue after; other negative results and
        // the end stop the loop.
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
        // Bytes to frames: 4096 bytes of stereo are 4096 / (2 x 2) = 1024 frames.
        long frames = got / (2 * channels);
        for (long i = 0; i < frames; ++i) {
            out.push_back(samples[i * channels]);
            // Mono has no second sample, so the first is repeated.
            out.push_back(samples[i * channels + (channels > 1 ? 1 : 0)]);
        }
    }
    ov_clear(&file);
    return out;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvatto-test-XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure path stays empty, and the destructor then
    // removes nothing.
    if (char* made = mkdtemp(pattern.data())) path = made;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
