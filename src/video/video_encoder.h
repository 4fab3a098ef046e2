// video_encoder.h -- turns the game's frames and mix into a video or sound file.
//
// Owns everything that touches FFmpeg's libraries: the container, the video
// and audio encoders, the colour conversion and the resampling. It takes
// 640 x 480 pictures as the back buffer holds them (0xAARRGGBB words) and the
// mix as 44100 Hz stereo 16-bit frames, stamps them on its own clock (one
// picture every 32 ms, one sample every 1/44100 s) and writes them out. It
// knows nothing of the game. Not thread-safe: one thread drives an encoder.
#pragma once
#include <cstdint>
#include <string>

#include "export/export_formats.h"

struct EncoderSettings {
    ExportFormat format = ExportFormat::Mp4;
    int scale = 1;     // picture size as a whole multiple of 640 x 480 (1-4)
    std::string path;  // written as given; the caller renames it when done
};

struct VideoEncoder;

// Opens the file and the encoders; nullptr with `error` set when it cannot.
VideoEncoder* OpenVideoEncoder(const EncoderSettings& settings, std::string& error);
// One 640 x 480 picture (ignored for a sound-only file).
bool EncodePicture(VideoEncoder* encoder, const uint32_t* pixels, std::string& error);
// `frames` stereo frames of the mix.
bool EncodeSound(VideoEncoder* encoder, const int16_t* samples, int frames, std::string& error);
// Flushes the encoders and closes the file; false when any of it failed.
bool FinishVideoEncoder(VideoEncoder* encoder, std::string& error);
// Frees the encoder, finished or not (an unfinished file is left as it is).
void CloseVideoEncoder(VideoEncoder* encoder);
