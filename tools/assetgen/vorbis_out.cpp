// vorbis_out.cpp -- libvorbisenc in variable-bit-rate mode, one logical stream with a constant serial.
#include "vorbis_out.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

// Every file gets this serial: the only varying input of the encoder is then the sound itself.
constexpr int kStreamSerial = 0x5A4F5256;

// Header and body lie in separate buffers owned by libogg, which may be reused by the next call on
// the stream. They are therefore copied at once, header first, as a page is laid out in the file.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // At this point only info has been set up, so a refusal clears just that and returns the empty
    // vector.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "zorvatto assetgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);

    ogg_packet header, commentHeader, codeHeader;
    // A decoder needs these three packets first and in this order. The flush after them ends their
    // last page early, so that sound data begins on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here: the block goes through the bitrate engine, which hands out
            // finished packets below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
            }
        }
    };
    // Counts whole frames; a trailing partial one is dropped, so 5 samples in stereo give 2
    // frames.
    size_t frames = samples.size() / channels;
    for (size_t start = 0; start < frames; start += 1024) {
        int count = static_cast<int>(std::min<size_t>(1024, frames - start));
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        // Splits interleaved samples into one array per channel: in stereo, frame 1 comes from
        // samples 2 and 3.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = std::clamp(samples[(start + i) * channels + c], -1.0f, 1.0f);
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    // A count of zero tells the encoder that the sound has ended. The drain after it fetches the
    // remaining blocks, the last of which carries the end-of-stream mark.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

    // Torn down in reverse order of setup, because the block refers to the dsp state and that
    // state to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
