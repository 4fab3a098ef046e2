// vorbis_out.h -- Ogg Vorbis encoding with a fixed stream serial, so the same samples give the same bytes.
#pragma once
#include <cstdint>
#include <vector>

// Encodes interleaved float samples (-1 … 1) at the given quality (-0.1 … 1).
// Empty when libvorbisenc refuses the settings.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality);
