// mixer.h -- the mixing core shared by the sound calls, the audio device and the tests.
//
// Everything here that touches plays runs either in the audio callback (with
// the device locked by SDL) or on the main thread between LockAudio() and
// UnlockAudio(). The callback side never allocates and never reads files:
// decoded samples, compressed bytes and each stream's decode window are all
// made ready on the main thread before a play is switched on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// vorbisfile.h otherwise defines unused static callback tables in every file.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/sound.h"

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kMaxPlayBuffers = 8;
// Source frames a streaming play keeps decoded ahead of the mixer.
constexpr int kStreamWindowFrames = 2048;

// The compressed bytes of a sound, read by vorbisfile as if they were a file.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// One streaming play's own decoder. Heap-allocated and never moved, because
// vorbisfile keeps pointers into `file` itself.
struct StreamDecoder {
    OggVorbis_File file{};
    bool open = false;
    bool broken = false;  // a seek failed: the rest of this play reads as silence
    MemoryReader reader;
    std::vector<float> window;  // kStreamWindowFrames stereo source frames
    int64_t windowStart = 0;    // source frame held in window[0..1]
    int windowCount = 0;        // frames held; the decoder reads on from windowStart + windowCount
};

struct Play {
    bool active = false;
    bool looped = false;
    uint64_t startSerial = 0;  // larger = started later
    int64_t position = 0;      // next output frame within the sound
    std::unique_ptr<StreamDecoder> stream;  // stream mode only, made on first play
};

struct Sound {
    SoundLoadMode mode = SoundLoadMode::Decode;
    int sourceRate = 0;
    int sourceChannels = 0;
    int64_t sourceFrames = 0;
    int64_t outputFrames = 0;         // length at kOutputRate
    std::vector<int16_t> pcm;         // decode mode: outputFrames stereo frames at kOutputRate
    // Stream mode: the whole Ogg Vorbis file (shared with the resource store, when that keeps it).
    std::shared_ptr<const std::vector<uint8_t>> compressed;
    int volume = 10000;
    float gain = 1.0f;
    SoundKind kind = SoundKind::Effect;
    std::vector<Play> plays;  // sized once at load, never resized
    // A piece still on its way to a browser page: silent until it arrives,
    // then started if a play was asked for meanwhile (and not stopped).
    std::string awaitedPath;
    bool playWhenArrived = false;
    bool loopWhenArrived = false;
};

// The audio device lock (a no-op while no device is open). Defined in audio_device.cpp.
void LockAudio();
void UnlockAudio();

// 10^((volume - 10000) / 2000) for volume in 1...10000; exactly 0 for 0 and below.
float GainForVolume(int volume);
// Frames at the output rate covering `sourceFrames` at `sourceRate`.
int64_t OutputFramesFor(int64_t sourceFrames, int sourceRate);
// Where output frame `outputFrame` of a sound falls in its source: between
// source frames `index` and `next`, `numerator / kOutputRate` of the way.
struct SourceStep {
    int64_t index = 0;
    int64_t next = 0;
    int64_t numerator = 0;
};
SourceStep SourceStepFor(const Sound& sound, int64_t outputFrame);
// One output frame by linear interpolation between the stereo source frames
// `a` and `b`, `numerator / kOutputRate` of the way from a to b. Decode and
// stream modes both go through here, so they give the same samples.
void ResampleFrame(const float* a, const float* b, int64_t numerator, int16_t* out);
// Copies `frames` frames of vorbisfile's per-channel output as stereo into `out`.
void StereoFromChannels(float** channels, int channelCount, int frames, float* out);

// Vorbisfile callbacks over a MemoryReader.
ov_callbacks MemoryCallbacks();
// Opens (or rewinds) the play's stream decoder over the sound's bytes and
// decodes the first window. Main thread, with the play switched off.
bool PrepareStream(Sound& sound, Play& play);
void FreeStream(Play& play);

// The player's volume gains by SoundKind. Changed only under LockAudio().
extern float kindGains[2];
// The sounds the mixer walks. Changed only under LockAudio().
std::vector<Sound*>& MixerSounds();

// Where the mix starts to bend: 63% of full scale (about -4 dBFS), well above
// the music's peaks, so only a pile of effects (or three plays of one loud
// sound started together) ever reaches it.
constexpr float kKneeLevel = 0.63f * 32768.0f;
// What the bend approaches and never reaches: 79% of full scale (about -2 dBFS),
// so that even between samples the mix stays under -1 dBFS.
constexpr float kMixCeiling = 0.79f * 32768.0f;
// The mix's soft knee: samples up to the knee level pass unchanged; above it
// they bend smoothly (tanh) towards the ceiling. So where many effects pile up
// the output stays clean: it never wraps, never sits on a rail and leaves
// headroom for a player's converter or an encoder. It has no memory, so it
// cannot carry anything from one moment of a game to another.
float SoftKnee(float value);
// Mixes `frames` stereo frames of every active play into `out`. Called with
// the lock held (SDL holds it around the callback).
void MixFrames(int16_t* out, int frames);
// Silent mode: moves every play on by `frames` without decoding anything.
void AdvancePlays(int64_t frames);

// The length of a sound in output frames (0 for nullptr), for the tests.
int64_t SoundLengthFrames(SoundHandle sound);
