// sound.cpp -- loading sounds and music, and the calls that start, stop and turn them up or down.
#include "platform/sound.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/mixer.h"
#include "platform/resource_file.h"
#include "platform/web_resources.h"

namespace {

// A run of damaged pages makes vorbisfile report holes; past this many in a
// row the rest of the sound is taken as silence.
constexpr int kMaxHolesInARow = 64;
// Far beyond any real recording; keeps the length arithmetic well inside 64 bits.
constexpr long kMaxSourceRate = 1000000;

SoundLoadMode loadMode = SoundLoadMode::Decode;
uint64_t playSerial = 0;
bool effectThinning = false;
uint64_t serialAtFrameMark = 0;  // plays started after it began in the current shown frame
std::vector<Sound*> awaitedSounds;  // streamed pieces a browser page is still fetching

// Reads the rate, channels and length of an opened file. Every link of a
// chained file must agree, since one play has one rate conversion.
bool DescribeFile(OggVorbis_File& file, Sound& sound) {
    long links = ov_streams(&file);
    if (!ov_seekable(&file) || links < 1) return false;
    vorbis_info* first = ov_info(&file, 0);
    if (!first || first->channels < 1 || first->rate < 1 || first->rate > kMaxSourceRate) return false;
    for (int link = 1; link < links; ++link) {
        vorbis_info* info = ov_info(&file, link);
        if (!info || info->channels != first->channels || info->rate != first->rate) return false;
    }
    ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total <= 0) return false;
    sound.sourceRate = static_cast<int>(first->rate);
    sound.sourceChannels = first->channels;
    sound.sourceFrames = total;
    sound.outputFrames = OutputFramesFor(total, sound.sourceRate);
    return true;
}

// Decodes up to `wanted` frames as stereo into `out`; returns the frames
// decoded, 0 at the end or on damage that cannot be read past.
long DecodeSome(OggVorbis_File& file, const Sound& sound, float* out, int wanted) {
    for (int holes = 0; holes < kMaxHolesInARow; ++holes) {
        float** channels = nullptr;
        int link = 0;
        long got = ov_read_float(&file, &channels, wanted, &link);
        if (got == OV_HOLE) continue;
        if (got <= 0) return 0;
        got = std::min<long>(got, wanted);
        StereoFromChannels(channels, sound.sourceChannels, static_cast<int>(got), out);
        return got;
    }
    return 0;
}

// Decode mode: the whole sound at the output rate. False when not even the
// first frames decode; a file that gives out later is padded with silence to
// its stated length.
bool DecodeWhole(OggVorbis_File& file, Sound& sound) {
    std::vector<float> source(static_cast<size_t>(sound.sourceFrames) * kOutputChannels, 0.0f);
    int64_t decoded = 0;
    while (decoded < sound.sourceFrames) {
        int wanted = static_cast<int>(std::min<int64_t>(4096, sound.sourceFrames - decoded));
        long got = DecodeSome(file, sound, &source[static_cast<size_t>(decoded) * kOutputChannels], wanted);
        if (got <= 0) break;
        decoded += got;
    }
    if (decoded == 0) return false;
    sound.pcm.resize(static_cast<size_t>(sound.outputFrames) * kOutputChannels);
    if (sound.sourceRate == kOutputRate) {
        // Every output frame is its own source frame, none of the way to the next:
        // the same samples as the general case below, without its divisions.
        for (size_t i = 0; i < sound.pcm.size(); i += kOutputChannels)
            ResampleFrame(&source[i], &source[i], 0, &sound.pcm[i]);
        return true;
    }
    for (int64_t frame = 0; frame < sound.outputFrames; ++frame) {
        SourceStep step = SourceStepFor(sound, frame);
        ResampleFrame(&source[static_cast<size_t>(step.index) * kOutputChannels],
                      &source[static_cast<size_t>(step.next) * kOutputChannels], step.numerator,
                      &sound.pcm[static_cast<size_t>(frame) * kOutputChannels]);
    }
    return true;
}

// Stream mode decodes while playing; loading only checks that the first frames decode.
bool FirstFramesDecode(OggVorbis_File& file, const Sound& sound) {
    float frames[256 * kOutputChannels];
    return DecodeSome(file, sound, frames, 256) > 0;
}

bool keepDecoded = false;
// A decoded sound's description and samples, kept for later loads.
struct KeptSound {
    int sourceRate = 0;
    int sourceChannels = 0;
    int64_t sourceFrames = 0;
    int64_t outputFrames = 0;
    std::vector<int16_t> pcm;
};
std::unordered_map<std::string, KeptSound> keptSounds;

// The file described and decoded (decode mode) or checked (stream mode), not yet in the mixer.
std::unique_ptr<Sound> ReadSound(const char* path, SoundLoadMode mode) {
    if (mode == SoundLoadMode::Decode && keepDecoded) {
        auto kept = keptSounds.find(path);
        if (kept != keptSounds.end()) {
            auto sound = std::make_unique<Sound>();
            sound->sourceRate = kept->second.sourceRate;
            sound->sourceChannels = kept->second.sourceChannels;
            sound->sourceFrames = kept->second.sourceFrames;
            sound->outputFrames = kept->second.outputFrames;
            sound->pcm = kept->second.pcm;
            return sound;
        }
    }
    std::shared_ptr<const std::vector<uint8_t>> bytes = SharedWholeResource(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto sound = std::make_unique<Sound>();
    sound->mode = mode;
    MemoryReader reader{bytes->data(), bytes->size(), 0};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, MemoryCallbacks()) != 0) return nullptr;
    bool ok = DescribeFile(file, *sound) &&
              (sound->mode == SoundLoadMode::Decode ? DecodeWhole(file, *sound) : FirstFramesDecode(file, *sound));
    ov_clear(&file);
    if (!ok) return nullptr;
    if (sound->mode == SoundLoadMode::Stream) sound->compressed = std::move(bytes);
    if (mode == SoundLoadMode::Decode && keepDecoded)
        keptSounds.emplace(path, KeptSound{sound->sourceRate, sound->sourceChannels, sound->sourceFrames,
                                           sound->outputFrames, sound->pcm});
    return sound;
}

}  // namespace

void KeepDecodedSounds(bool on) {
    keepDecoded = on;
    if (!on) keptSounds.clear();
}

bool KeepDecodedSound(const char* path) { return path && keepDecoded && ReadSound(path, SoundLoadMode::Decode); }

void SetSoundLoadMode(SoundLoadMode mode) {
    loadMode = mode;
}

namespace {

// Pieces that have arrived are read in, and started when a play was asked for.
void TakeArrivedSounds() {
    for (size_t i = 0; i < awaitedSounds.size();) {
        Sound* sound = awaitedSounds[i];
        if (ResourceStillComing(sound->awaitedPath.c_str())) {
            ++i;
            continue;
        }
        awaitedSounds.erase(awaitedSounds.begin() + static_cast<std::ptrdiff_t>(i));
        std::unique_ptr<Sound> read = ReadSound(sound->awaitedPath.c_str(), sound->mode);
        sound->awaitedPath.clear();
        if (!read) continue;
        LockAudio();
        sound->sourceRate = read->sourceRate;
        sound->sourceChannels = read->sourceChannels;
        sound->sourceFrames = read->sourceFrames;
        sound->outputFrames = read->outputFrames;
        sound->compressed = std::move(read->compressed);
        UnlockAudio();
        if (sound->playWhenArrived) PlaySound(sound, sound->loopWhenArrived);
    }
}

}  // namespace

SoundHandle LoadSound(const char* path, int playBuffers) {
    if (!path) return nullptr;
    std::unique_ptr<Sound> sound;
    if (loadMode == SoundLoadMode::Stream && ResourceStillComing(path)) {
        sound = std::make_unique<Sound>();
        sound->mode = loadMode;
        sound->awaitedPath = path;
        awaitedSounds.push_back(sound.get());
    } else {
        sound = ReadSound(path, loadMode);
        if (!sound) return nullptr;
    }
    sound->plays.resize(static_cast<size_t>(std::clamp(playBuffers, 1, kMaxPlayBuffers)));
    LockAudio();
    MixerSounds().push_back(sound.get());
    UnlockAudio();
    return sound.release();
}

void PlaySound(SoundHandle sound, bool looped) {
    if (!sound) return;
    if (!sound->awaitedPath.empty()) {
        sound->playWhenArrived = true;
        sound->loopWhenArrived = looped;
        return;
    }
    LockAudio();
    if (effectThinning && sound->kind == SoundKind::Effect) {
        for (const Play& play : sound->plays) {
            if (play.active && play.startSerial > serialAtFrameMark) {
                UnlockAudio();
                return;
            }
        }
    }
    Play* chosen = nullptr;
    for (Play& play : sound->plays) {
        if (!play.active) {
            chosen = &play;
            break;
        }
    }
    if (!chosen) {
        chosen = &*std::min_element(sound->plays.begin(), sound->plays.end(),
                                    [](const Play& a, const Play& b) { return a.startSerial < b.startSerial; });
    }
    // Switched off while its decoder is rewound, so the callback leaves it alone.
    chosen->active = false;
    UnlockAudio();

    if (sound->mode == SoundLoadMode::Stream && !PrepareStream(*sound, *chosen)) return;

    LockAudio();
    chosen->looped = looped;
    chosen->position = 0;
    chosen->startSerial = ++playSerial;
    chosen->active = true;
    UnlockAudio();
}

void SetEffectThinning(bool on) { effectThinning = on; }

void NoteSoundFrame() {
    serialAtFrameMark = playSerial;
    if (!awaitedSounds.empty()) TakeArrivedSounds();
}

void StopSound(SoundHandle sound) {
    if (!sound) return;
    sound->playWhenArrived = false;
    LockAudio();
    for (Play& play : sound->plays) play.active = false;
    UnlockAudio();
}

bool IsSoundPlaying(SoundHandle sound) {
    if (!sound) return false;
    // A piece asked for while still on its way counts as playing: a screen that
    // lasts as long as its music (the staff roll) waits for it, not ends at once.
    if (!sound->awaitedPath.empty()) return sound->playWhenArrived;
    LockAudio();
    bool playing = std::any_of(sound->plays.begin(), sound->plays.end(), [](const Play& play) { return play.active; });
    UnlockAudio();
    return playing;
}

void SetSoundVolume(SoundHandle sound, int volume) {
    if (!sound) return;
    volume = std::clamp(volume, 0, 10000);
    LockAudio();
    sound->volume = volume;
    sound->gain = GainForVolume(volume);
    UnlockAudio();
}

int GetSoundVolume(SoundHandle sound) {
    return sound ? sound->volume : 0;
}

void ReleaseSound(SoundHandle sound) {
    if (!sound) return;
    awaitedSounds.erase(std::remove(awaitedSounds.begin(), awaitedSounds.end(), sound), awaitedSounds.end());
    LockAudio();
    std::vector<Sound*>& all = MixerSounds();
    all.erase(std::remove(all.begin(), all.end(), sound), all.end());
    for (Play& play : sound->plays) play.active = false;
    UnlockAudio();
    for (Play& play : sound->plays) FreeStream(play);
    delete sound;
}

void SetSoundKind(SoundHandle sound, SoundKind kind) {
    if (!sound) return;
    LockAudio();
    sound->kind = kind;
    UnlockAudio();
}

void SetMixVolumes(float musicGain, float effectsGain) {
    LockAudio();
    kindGains[static_cast<int>(SoundKind::Effect)] = effectsGain;
    kindGains[static_cast<int>(SoundKind::Music)] = musicGain;
    UnlockAudio();
}
