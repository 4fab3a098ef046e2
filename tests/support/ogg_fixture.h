// ogg_fixture.h -- test tones encoded as Ogg Vorbis in memory, a reference decoder, and temp folders.
//
// Tones are encoded by the asset generator's encoder, whose fixed Ogg stream
// serial makes a given tone encode to the same bytes on every run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ToneSpec {
    int rate = 44100;
    int channels = 1;
    int milliseconds = 300;
    double frequency = 440.0;  // the left channel; the right plays 1.5 times higher so a swap shows
    double amplitude = 0.5;    // of full scale
};

// The tone as an Ogg Vorbis file (empty if libvorbisenc refuses the settings).
std::vector<uint8_t> EncodeTone(const ToneSpec& tone);

// Decodes a file with vorbisfile's own 16-bit output, as interleaved stereo
// at the file's rate (mono on both sides). Empty when it does not decode.
std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& bytes, int* rate = nullptr);

// A fresh folder under the system temp folder, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return path + "/" + name; }
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
