// mix_probe.cpp -- how loud a game's exported mix is: reads 16-bit stereo WAV files
// and prints, one line each, the integrated loudness (EBU R 128), the true peak and
// how many samples sit on full scale:
//   FILE lufs=-18.2 truepeak=-1.4 fullscale=0 seconds=745.1
#include <ebur128.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 as an int
// would run into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The samples of a canonical 16-bit stereo WAV file; false when it is not one.
bool ReadWav(const char* path, std::vector<int16_t>& samples, unsigned& rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return false;
    bool formatOk = false;
    // Walks the chunks from just past the 12-byte RIFF header; each needs its 8-byte id and size
    // in the file to be looked at.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Le32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        // A chunk that claims more bytes than the file holds is cut to what is there, so a
        // truncated recording is still measured.
        const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && available >= 16) {
            rate = Le32(body + 4);
            // Format tag 1 is plain PCM; the extensible tag 0xFFFE is refused even when it wraps
            // 16-bit stereo.
            formatOk = Le16(body) == 1 && Le16(body + 2) == 2 && Le16(body + 14) == 16;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && formatOk) {
            samples.resize(available / 2);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le16(body + 2 * i));
            return true;
        }
        // RIFF pads odd chunks to an even length: a size of 5 moves on 14 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mix_probe FILE.wav...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::vector<int16_t> samples;
        unsigned rate = 0;
        // A zero rate is refused here because the seconds are divided by it below.
        if (!ReadWav(argv[i], samples, rate) || rate == 0) {
            std::fprintf(stderr, "mix_probe: %s: not a 16-bit stereo WAV file\n", argv[i]);
            return 1;
        }
        ebur128_state* state = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        // The library counts frames, one sample per channel, hence half the interleaved samples.
        ebur128_add_frames_short(state, samples.data(), samples.size() / 2);
        double lufs = -HUGE_VAL, peak = 0;
        ebur128_loudness_global(state, &lufs);
        for (unsigned c = 0; c < 2; ++c) {
            double channelPeak = 0;
            // The peak comes back as linear amplitude, 1.0 being full scale; the louder channel is
            // kept.
            ebur128_true_peak(state, c, &channelPeak);
            peak = std::max(peak, channelPeak);
        }
        ebur128_destroy(&state);
        size_t fullScale = 0;
        for (int16_t s : samples) fullScale += s == 32767 || s == -32768;
        // Silence has no finite level, so -70 is printed instead; a peak of 0.5 prints as -6.02.
        std::printf("%s lufs=%.1f truepeak=%.2f fullscale=%zu seconds=%.1f\n", argv[i],
                    std::isfinite(lufs) ? lufs : -70.0, peak > 0 ? 20 * std::log10(peak) : -70.0, fullScale,
                    static_cast<double>(samples.size() / 2) / rate);
    }
    return 0;
}
