// mixer.cpp -- the mixing core: volume law, resampling, stream windows and the mix itself.
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMixBlockFrames = 512;
// A run of damaged pages makes vorbisfile report holes; past this many in one
// fill the rest of the window is taken as silence rather than spinning.
constexpr int kMaxHolesPerFill = 64;

std::vector<Sound*> sounds;
float mixBlock[kMixBlockFrames * kOutputChannels];  // only touched under the audio lock

// The last frames the mix put out, as mono, for level meters. Under the audio lock.
constexpr uint32_t kTapFrames = kRecentMixFrames;
static_assert((kTapFrames & (kTapFrames - 1)) == 0, "the tap is a ring of a power of two");
float tap[kTapFrames] = {};
uint64_t tapWritten = 0;

int16_t ToSample(float value) {
    // Written so that a NaN from a damaged file lands on the bottom rail, not on undefined behaviour.
    if (!(value >= -32768.0f)) value = -32768.0f;
    if (!(value <= 32767.0f)) value = 32767.0f;
    return static_cast<int16_t>(std::lrintf(value));
}

size_t MemoryRead(void* destination, size_t size, size_t count, void* source) {
    MemoryReader& reader = *static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (reader.size - reader.position) / size);
    std::memcpy(destination, reader.data + reader.position, items * size);
    reader.position += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    MemoryReader& reader = *static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.position)
                                                                   : static_cast<ogg_int64_t>(reader.size);
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(reader.size)) return -1;
    reader.position = static_cast<size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->position);
}

// Decodes on from the end of the window until it is full or holds the last
// frame of the sound. Data that ends early or will not decode reads as silence,
// so the play still lasts exactly the sound's known length.
void FillWindow(const Sound& sound, StreamDecoder& decoder) {
    int holes = 0;
    while (decoder.windowCount < kStreamWindowFrames) {
        int64_t next = decoder.windowStart + decoder.windowCount;
        int wanted = static_cast<int>(
            std::min<int64_t>(kStreamWindowFrames - decoder.windowCount, sound.sourceFrames - next));
        if (wanted <= 0) return;
        float** channels = nullptr;
        int link = 0;
        long got = decoder.open && !decoder.broken ? ov_read_float(&decoder.file, &channels, wanted, &link) : 0;
        if (got == OV_HOLE && ++holes < kMaxHolesPerFill) continue;
        float* destination = &decoder.window[static_cast<size_t>(decoder.windowCount) * kOutputChannels];
        if (got <= 0) {
            std::fill(destination, destination + static_cast<size_t>(wanted) * kOutputChannels, 0.0f);
            decoder.windowCount += wanted;
            return;
        }
        int frames = static_cast<int>(std::min<long>(got, wanted));
        StereoFromChannels(channels, sound.sourceChannels, frames, destination);
        decoder.windowCount += frames;
    }
}

// Makes the window hold the source frames `first` and `last` (last is first or first + 1).
void EnsureWindow(const Sound& sound, StreamDecoder& decoder, int64_t first, int64_t last) {
    int64_t end = decoder.windowStart + decoder.windowCount;
    if (first < decoder.windowStart || first > end) {
        // A jump: a looped play back at its start, or a play moved on while silent.
        if (!decoder.open || decoder.broken || ov_pcm_seek(&decoder.file, first) != 0) decoder.broken = true;
        decoder.windowStart = first;
        decoder.windowCount = 0;
        end = first;
    }
    if (last < end) return;
    int keep = static_cast<int>(end - first);
    std::memmove(decoder.window.data(),
                 decoder.window.data() + static_cast<size_t>(first - decoder.windowStart) * kOutputChannels,
                 static_cast<size_t>(keep) * kOutputChannels * sizeof(float));
    decoder.windowStart = first;
    decoder.windowCount = keep;
    FillWindow(sound, decoder);
}

const float* WindowFrame(const StreamDecoder& decoder, int64_t sourceFrame) {
    return &decoder.window[static_cast<size_t>(sourceFrame - decoder.windowStart) * kOutputChannels];
}

void RenderPlay(Sound& sound, Play& play, float* mix, int frames) {
    const float gain = sound.gain * kindGains[static_cast<int>(sound.kind)];
    int done = 0;
    while (done < frames && play.active) {
        int count = static_cast<int>(std::min<int64_t>(frames - done, sound.outputFrames - play.position));
        float* destination = mix + static_cast<size_t>(done) * kOutputChannels;
        if (sound.mode == SoundLoadMode::Decode) {
            const int16_t* source = &sound.pcm[static_cast<size_t>(play.position) * kOutputChannels];
            for (int i = 0; i < count * kOutputChannels; ++i) destination[i] += static_cast<float>(source[i]) * gain;
        } else {
            StreamDecoder& decoder = *play.stream;
            for (int i = 0; i < count; ++i) {
                SourceStep step = SourceStepFor(sound, play.position + i);
                EnsureWindow(sound, decoder, step.index, step.next);
                int16_t frame[kOutputChannels];
                ResampleFrame(WindowFrame(decoder, step.index), WindowFrame(decoder, step.next), step.numerator, frame);
                destination[2 * i] += static_cast<float>(frame[0]) * gain;
                destination[2 * i + 1] += static_cast<float>(frame[1]) * gain;
            }
        }
        play.position += count;
        done += count;
        if (play.position >= sound.outputFrames) {
            if (play.looped) {
                play.position = 0;
            } else {
                play.active = false;
            }
        }
    }
}

}  // namespace

float GainForVolume(int volume) {
    if (volume <= 0) return 0.0f;
    if (volume >= 10000) return 1.0f;
    return static_cast<float>(std::pow(10.0, (volume - 10000) / 2000.0));
}

int64_t OutputFramesFor(int64_t sourceFrames, int sourceRate) {
    if (sourceFrames <= 0 || sourceRate <= 0) return 0;
    return (sourceFrames * kOutputRate + sourceRate - 1) / sourceRate;
}

SourceStep SourceStepFor(const Sound& sound, int64_t outputFrame) {
    int64_t scaled = outputFrame * sound.sourceRate;
    SourceStep step;
    step.index = scaled / kOutputRate;
    step.numerator = scaled % kOutputRate;
    // The last frame of the sound is held rather than faded towards silence or
    // the start, so that a single play and every pass of a loop are the same.
    step.next = std::min(step.index + 1, sound.sourceFrames - 1);
    return step;
}

void ResampleFrame(const float* a, const float* b, int64_t numerator, int16_t* out) {
    float t = static_cast<float>(numerator) / static_cast<float>(kOutputRate);
    for (int c = 0; c < kOutputChannels; ++c) out[c] = ToSample((a[c] + (b[c] - a[c]) * t) * 32768.0f);
}

void StereoFromChannels(float** channels, int channelCount, int frames, float* out) {
    // Vorbis channel order: with 3, 5 or 6 channels the centre comes second
    // and the right front third.
    const float* left = channels[0];
    const float* right = channelCount == 1                      ? channels[0]
                         : channelCount == 3 || channelCount >= 5 ? channels[2]
                                                                  : channels[1];
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
}

ov_callbacks MemoryCallbacks() {
    ov_callbacks callbacks;
    callbacks.read_func = MemoryRead;
    callbacks.seek_func = MemorySeek;
    callbacks.close_func = nullptr;  // the bytes belong to the sound
    callbacks.tell_func = MemoryTell;
    return callbacks;
}

bool PrepareStream(Sound& sound, Play& play) {
    if (!play.stream) {
        play.stream = std::make_unique<StreamDecoder>();
        play.stream->window.assign(static_cast<size_t>(kStreamWindowFrames) * kOutputChannels, 0.0f);
    }
    StreamDecoder& decoder = *play.stream;
    // A window that still starts at the beginning (a short sound, or a play
    // stopped early) is already what a fresh play needs.
    if (decoder.open && !decoder.broken && decoder.windowStart == 0 && decoder.windowCount > 0) return true;
    if (decoder.open && (decoder.broken || ov_pcm_seek(&decoder.file, 0) != 0)) {
        ov_clear(&decoder.file);
        decoder.open = false;
    }
    if (!decoder.open) {
        decoder.reader = {sound.compressed->data(), sound.compressed->size(), 0};
        if (ov_open_callbacks(&decoder.reader, &decoder.file, nullptr, 0, MemoryCallbacks()) != 0) return false;
        decoder.open = true;
    }
    decoder.broken = false;
    decoder.windowStart = 0;
    decoder.windowCount = 0;
    FillWindow(sound, decoder);
    return true;
}

void FreeStream(Play& play) {
    if (play.stream && play.stream->open) ov_clear(&play.stream->file);
    play.stream.reset();
}

float kindGains[2] = {1.0f, 1.0f};

std::vector<Sound*>& MixerSounds() {
    return sounds;
}

float SoftKnee(float value) {
    const float size = std::fabs(value);
    if (!(size > kKneeLevel)) return value;  // quiet samples (and a NaN) pass unchanged
    const float room = kMixCeiling - kKneeLevel;
    const float bent = kKneeLevel + room * std::tanh((size - kKneeLevel) / room);
    return value < 0 ? -bent : bent;
}

void MixFrames(int16_t* out, int frames) {
    while (frames > 0) {
        int count = std::min(frames, kMixBlockFrames);
        std::fill(mixBlock, mixBlock + count * kOutputChannels, 0.0f);
        for (Sound* sound : sounds) {
            for (Play& play : sound->plays) {
                if (play.active) RenderPlay(*sound, play, mixBlock, count);
            }
        }
        for (int i = 0; i < count * kOutputChannels; ++i) out[i] = ToSample(SoftKnee(mixBlock[i]));
        for (int i = 0; i < count; ++i)
            tap[tapWritten++ & (kTapFrames - 1)] = (out[2 * i] + out[2 * i + 1]) * (0.5f / 32768.0f);
        out += count * kOutputChannels;
        frames -= count;
    }
}

void AdvancePlays(int64_t frames) {
    for (Sound* sound : sounds) {
        for (Play& play : sound->plays) {
            if (!play.active) continue;
            play.position += frames;
            if (play.position < sound->outputFrames) continue;
            if (play.looped) {
                play.position %= sound->outputFrames;
            } else {
                play.active = false;
            }
        }
    }
}

int RecentMix(float* samples, int count) {
    count = std::clamp(count, 0, static_cast<int>(kTapFrames));
    LockAudio();
    const int held = static_cast<int>(std::min<uint64_t>(tapWritten, static_cast<uint64_t>(count)));
    const uint64_t first = tapWritten - static_cast<uint64_t>(held);
    std::fill(samples, samples + (count - held), 0.0f);
    for (int i = 0; i < held; ++i) samples[count - held + i] = tap[(first + static_cast<uint64_t>(i)) & (kTapFrames - 1)];
    UnlockAudio();
    return held;
}

int64_t SoundLengthFrames(SoundHandle sound) {
    return sound ? sound->outputFrames : 0;
}
