// ogg_fixture.cpp -- encodes test tones with libvorbisenc and decodes them back for comparison.
#include "ogg_fixture.h"

#include <vorbis/vorbisenc.h>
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

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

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
    if (base + offset < 0 || base + offset > size) return -1;
    reader.position = static_cast<size_t>(base + offset);
    return 0;
}

long TellBytesCallback(void* source) {
    return static_cast<long>(static_cast<ByteReader*>(source)->position);
}

}  // namespace

std::vector<uint8_t> EncodeTone(const ToneSpec& tone) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, tone.channels, tone.rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kFixtureSerial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
            }
        }
    };

    const double twoPi = 6.283185307179586;
    long frames = static_cast<long>(tone.rate) * tone.milliseconds / 1000;
    for (long start = 0; start < frames; start += 1024) {
        int count = static_cast<int>(std::min<long>(1024, frames - start));
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int i = 0; i < count; ++i) {
            double t = static_cast<double>(start + i) / tone.rate;
            for (int c = 0; c < tone.channels; ++c) {
                double frequency = tone.frequency * (c == 0 ? 1.0 : 1.5);
                buffer[c][i] = static_cast<float>(tone.amplitude * std::sin(twoPi * frequency * t));
            }
        }
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& bytes, int* rate) {
    std::vector<int16_t> out;
    ByteReader reader{&bytes, 0};
    ov_callbacks callbacks{ReadBytesCallback, SeekBytesCallback, nullptr, TellBytesCallback};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return out;
    vorbis_info* info = ov_info(&file, -1);
    int channels = info->channels;
    if (rate) *rate = static_cast<int>(info->rate);
    char buffer[8192];
    int link = 0;
    for (;;) {
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &link);
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
        long frames = got / (2 * channels);
        for (long i = 0; i < frames; ++i) {
            out.push_back(samples[i * channels]);
            out.push_back(samples[i * channels + (channels > 1 ? 1 : 0)]);
        }
    }
    ov_clear(&file);
    return out;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvatto-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path = made;
}

TempDir::~TempDir() {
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
