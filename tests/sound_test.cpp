// sound_test.cpp -- loading, mixing, looping, silent timing and the audio device of the sound module.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/sound.h"
#include "support/ogg_fixture.h"

namespace {

// All the tones run at 22050 or 44100 Hz, so the output rate is a whole multiple of each: 300 ms
// is 6615 source frames at 22050 Hz and 13230 at 44100 Hz, and either way 13230 output frames.
const ToneSpec kMono22{22050, 1, 300, 440.0, 0.5};
const ToneSpec kStereo44{44100, 2, 300, 440.0, 0.5};
const ToneSpec kStereo22{22050, 2, 300, 330.0, 0.5};
const ToneSpec kMono44{44100, 1, 300, 550.0, 0.5};
// Shorter than a stream play's decode window, so a loop never has to seek.
const ToneSpec kShortMono22{22050, 1, 30, 880.0, 0.5};

// Used only for failure messages; any mode other than Decode is reported as stream.
const char* ModeName(SoundLoadMode mode) {
    return mode == SoundLoadMode::Decode ? "decode" : "stream";
}

std::string ToneName(const ToneSpec& tone) {
    return std::to_string(tone.rate) + " Hz " + (tone.channels == 1 ? "mono" : "stereo") + " " +
           std::to_string(tone.milliseconds) + " ms";
}

// Restores an environment variable when the test ends.
struct EnvSetting {
    // A copy, because the destructor needs the name again when the caller's pointer may no longer
    // be valid.
    std::string name;
    // Empty when the variable was not set at all, which is different from being set to an empty
    // string.
    std::optional<std::string> saved;
    EnvSetting(const char* variable, const std::string& value) : name(variable) {
        // The old value has to be copied before setenv, which may overwrite or free the storage
        // getenv points into.
        if (const char* old = std::getenv(variable)) saved = old;
        setenv(variable, value.c_str(), 1);
    }
    ~EnvSetting() {
        // A variable that did not exist is removed again rather than left empty, since programs
        // can tell the two apart.
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

// Every test starts in silent mode with no sounds of its own; the sounds it
// loads are released when it ends.
struct SoundFixture : testing::Test {
    TempDir dir;
    // Handles TearDown still has to release. Null never gets in, and Release takes out what a test
    // frees early.
    std::vector<SoundHandle> loaded;
    // Numbers the files, so a later load in the same test never overwrites the file of an earlier
    // sound, which a stream may still be reading.
    int fileCount = 0;

    // The load mode and the audio state are global to the sound module, so both are put back to a
    // known state here whatever ran before.
    void SetUp() override {
        StopAudio();
        StartAudio(false);
        SetSoundLoadMode(SoundLoadMode::Decode);
    }
    // Runs before the members are destroyed, so the temporary directory outlives the sounds loaded
    // from it.
    void TearDown() override {
        for (SoundHandle sound : loaded) ReleaseSound(sound);
        SetSoundLoadMode(SoundLoadMode::Decode);
        StopAudio();
    }

    std::string WriteFile(const std::vector<uint8_t>& bytes) {
        std::string path = dir.File("sound" + std::to_string(fileCount++) + ".ogg");
        WriteBytes(path, bytes);
        return path;
    }
    // LoadSound takes no mode argument, so the mode is set globally first and stays set after the
    // call. A null result is handed back without being recorded, which lets the damaged-file tests
    // use this helper too.
    SoundHandle LoadBytes(const std::vector<uint8_t>& bytes, SoundLoadMode mode, int playBuffers = 3) {
        SetSoundLoadMode(mode);
        SoundHandle sound = LoadSound(WriteFile(bytes).c_str(), playBuffers);
        if (sound) loaded.push_back(sound);
        return sound;
    }
    // The checks here are EXPECT because ASSERT needs a function returning void. A failed load
    // therefore still returns null, and callers assert on the handle before they use it.
    SoundHandle Load(const ToneSpec& tone, SoundLoadMode mode, int playBuffers = 3) {
        std::vector<uint8_t> bytes = EncodeTone(tone);
        EXPECT_FALSE(bytes.empty());
        SoundHandle sound = LoadBytes(bytes, mode, playBuffers);
        EXPECT_NE(sound, nullptr) << ToneName(tone);
        return sound;
    }
    // For sounds that must go before the test ends. The handle is also dropped from the list, or
    // TearDown would release it a second time.
    void Release(SoundHandle sound) {
        ReleaseSound(sound);
        loaded.erase(std::remove(loaded.begin(), loaded.end(), sound), loaded.end());
    }
};

// Mixes in uneven pieces so that plays cross the mixer's internal blocks and
// the callback-sized calls at arbitrary points.
std::vector<int16_t> Mix(int64_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int64_t done = 0; done < frames;) {
        int count = static_cast<int>(std::min<int64_t>(777, frames - done));
        // The offset counts samples while the count passed on is in frames, hence the doubling of
        // one and not the other.
        MixOffline(&out[static_cast<size_t>(done) * 2], count);
        done += count;
    }
    return out;
}

// The whole of one play on its own, with nothing else playing.
std::vector<int16_t> SinglePlay(SoundHandle sound) {
    PlaySound(sound, false);
    std::vector<int16_t> out = Mix(SoundLengthFrames(sound));
    StopSound(sound);
    return out;
}

// Frames before the start or past the end read as silence, so tests can add up shifted copies of a
// play without bounds checks: for a play that starts 1000 frames late, frame t - 1000 gives 0
// until t reaches 1000.
int16_t SampleAt(const std::vector<int16_t>& samples, int64_t frame, int channel) {
    if (frame < 0 || static_cast<size_t>(frame) * 2 >= samples.size()) return 0;
    return samples[static_cast<size_t>(frame) * 2 + channel];
}

int PeakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widened to int first, so that -32768 counts as 32768, a value int16_t cannot hold.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// ---------------------------------------------------------------------------
// Volume

struct VolumeCase {
    int requested;
    int stored;
    double gain;
};

using SoundVolume = SoundFixture;

// Gain is 10^((volume - 10000) / 2000): volume 8000 is 2000 hundredths, or 20 dB, below full,
// which gives 0.1, and 9000 is 10 dB below, which gives 0.316. Volume 0 is the exception, a true
// zero instead of the 10^-5 the formula would give. The suite names are aliases of one fixture, so
// each group can be filtered by name.
TEST_F(SoundVolume, GainFollowsHundredthsOfDecibelsAndClamps) {
    const VolumeCase cases[] = {
        {10000, 10000, 1.0}, {8000, 8000, 0.1}, {6000, 6000, 0.01}, {9000, 9000, 0.316227766},
        {0, 0, 0.0},         {-5, 0, 0.0},      {20000, 10000, 1.0},
    };
    SoundHandle sound = Load(kStereo44, SoundLoadMode::Decode);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(GetSoundVolume(sound), 10000) << "new sounds start at full volume";
    std::vector<int16_t> reference = DecodeReference(EncodeTone(kStereo44));
    // The tone is already stereo at the output rate, so samples pair up one to one. Equal sizes
    // also keep the indexing of the reference below in range.
    ASSERT_EQ(reference.size(), static_cast<size_t>(SoundLengthFrames(sound)) * 2);

    for (const VolumeCase& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.requested));
        SetSoundVolume(sound, c.requested);
        EXPECT_EQ(GetSoundVolume(sound), c.stored);
        std::vector<int16_t> out = SinglePlay(sound);
        // Only the largest deviation is checked, giving one message per volume instead of
        // thousands. One step is allowed for rounding.
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            int expected = static_cast<int>(std::lround(reference[i] * c.gain));
            worst = std::max(worst, std::abs(out[i] - expected));
        }
        EXPECT_LE(worst, 1);
        if (c.gain == 0.0) {
            EXPECT_EQ(PeakOf(out), 0) << "volume 0 must be exactly silent";
        }
    }
}

TEST_F(SoundVolume, ZeroIsSilentEvenWhenEveryBufferPlays) {
    // At volume 1 the gain is 10^-5, too small to show in one play but a few
    // steps when a loud tone plays in all eight buffers; volume 0 must add nothing.
    ToneSpec loud = kStereo44;
    loud.amplitude = 0.95;
    SoundHandle sound = Load(loud, SoundLoadMode::Decode, 8);
    ASSERT_NE(sound, nullptr);
    // Near 0.95 of full scale, about 31130, one play at volume 1 contributes roughly 0.31 and
    // would round to nothing, but eight in step reach about 2.5. The nonzero result at volume 1
    // proves the setup is sensitive enough for the zero check to mean something.
    for (int volume : {1, 0}) {
        SetSoundVolume(sound, volume);
        for (int k = 0; k < 8; ++k) PlaySound(sound, false);
        // Mixing the full length ends all eight plays, so the next volume starts with every buffer
        // free.
        int peak = PeakOf(Mix(SoundLengthFrames(sound)));
        if (volume == 0) {
            EXPECT_EQ(peak, 0);
        } else {
            EXPECT_GT(peak, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Mixing several plays

using SoundMix = SoundFixture;

TEST_F(SoundMix, OverlappingPlaysAddUp) {
    ToneSpec quiet = kStereo44;
    quiet.amplitude = 0.2;  // three together stay under the knee
    SoundHandle sound = Load(quiet, SoundLoadMode::Decode, 3);
    ASSERT_NE(sound, nullptr);
    std::vector<int16_t> single = SinglePlay(sound);

    std::vector<int16_t> out;
    for (int k = 0; k < 3; ++k) {
        PlaySound(sound, false);
        // The plays start at frames 0, 1000 and 2000. The last piece is a whole sound long, so the
        // output holds 2000 frames plus one length and stops exactly where the third play does.
        std::vector<int16_t> piece = Mix(k < 2 ? 1000 : SoundLengthFrames(sound));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    for (int64_t t = 0; t < static_cast<int64_t>(out.size() / 2); ++t) {
        for (int c = 0; c < 2; ++c) {
            // Exact equality is possible because at full volume, and below the knee, the mixer has
            // only whole samples to add.
            int expected = SampleAt(single, t, c) + SampleAt(single, t - 1000, c) + SampleAt(single, t - 2000, c);
            ASSERT_EQ(out[t * 2 + c], expected) << "frame " << t << " channel " << c;
        }
    }
    EXPECT_FALSE(IsSoundPlaying(sound));
}

TEST_F(SoundMix, PlayWithAllBuffersBusyRestartsTheOldest) {
    ToneSpec quiet = kStereo44;
    quiet.amplitude = 0.2;  // three together stay under the knee
    SoundHandle sound = Load(quiet, SoundLoadMode::Decode, 3);
    ASSERT_NE(sound, nullptr);
    std::vector<int16_t> single = SinglePlay(sound);

    // Plays start at frames 0, 1000, 2000 and 3000; the last takes the buffer of the first.
    for (int k = 0; k < 3; ++k) {
        PlaySound(sound, false);
        Mix(1000);
    }
    // The three plays in progress stand at 3000, 2000 and 1000. Had the oldest gone on beside the
    // new one, or another been replaced, a term with t + 3000 would show up in the sum below.
    PlaySound(sound, false);
    std::vector<int16_t> out = Mix(2000);
    for (int64_t t = 0; t < 2000; ++t) {
        for (int c = 0; c < 2; ++c) {
            int expected = SampleAt(single, t + 2000, c) + SampleAt(single, t + 1000, c) + SampleAt(single, t, c);
            ASSERT_EQ(out[t * 2 + c], expected) << "frame " << t << " channel " << c;
        }
    }
}

TEST_F(SoundMix, LoudSumsBendSmoothlyBelowFullScale) {
    // Three plays of a tone at 0.55 of full scale add up to 1.65 of it.
    ToneSpec loud = kStereo44;
    loud.amplitude = 0.55;
    SoundHandle sound = Load(loud, SoundLoadMode::Decode, 3);
    ASSERT_NE(sound, nullptr);
    std::vector<int16_t> single = SinglePlay(sound);
    for (int k = 0; k < 3; ++k) PlaySound(sound, false);
    std::vector<int16_t> out = Mix(SoundLengthFrames(sound));
    // Counts of samples above the knee and of samples past the ceiling.
    int bent = 0, rails = 0;
    std::vector<std::pair<int, int>> loudOnes;  // |sum|, |output|
    for (size_t i = 0; i < out.size(); ++i) {
        // The three plays start together and stay in step, so the sum before limiting is just
        // three times the single play.
        const int sum = 3 * single[i];
        // Up to and including the knee the mix must pass through untouched, so quiet sound is
        // never coloured by the limiter.
        if (std::abs(sum) <= kKneeLevel) {
            ASSERT_EQ(out[i], sum) << "sample " << i << " lies below the knee";
            continue;
        }
        ++bent;
        // Above the knee a sample keeps its sign, does not drop under the knee and is never louder
        // than the plain sum.
        ASSERT_EQ(out[i] > 0, sum > 0) << "sample " << i;
        ASSERT_GE(std::abs(out[i]), kKneeLevel) << "sample " << i;
        ASSERT_LE(std::abs(out[i]), std::abs(sum)) << "sample " << i;
        // The extra half step allows for rounding the limited value to an integer.
        rails += std::abs(out[i]) > kMixCeiling + 0.5f;
        loudOnes.push_back({std::abs(sum), std::abs(out[i])});
    }
    // Guards against passing for nothing: if the tone hardly got past the knee, the checks above
    // would rarely have run.
    EXPECT_GT(bent, 1000);
    EXPECT_EQ(rails, 0) << "no sum goes past the ceiling";
    // A louder sum never comes out quieter.
    std::sort(loudOnes.begin(), loudOnes.end());
    for (size_t i = 1; i < loudOnes.size(); ++i) ASSERT_GE(loudOnes[i].second, loudOnes[i - 1].second);
}

TEST(SoftKnee, HoldsEveryMixUnderTheCeiling) {
    // Covers zero, values below and exactly at the knee, full scale and sums far beyond any real
    // mix, with both signs.
    const float cases[] = {0.0f, 1000.0f, kKneeLevel, 30000.0f, 32768.0f, 60000.0f, 1e9f, -1e9f, -32768.0f};
    for (float value : cases) {
        const float out = SoftKnee(value);
        EXPECT_LT(std::fabs(out), kMixCeiling + 0.5f) << value;
        EXPECT_LE(std::fabs(out), std::fabs(value)) << value;
        EXPECT_EQ(out < 0, value < 0) << value;
    }
    // One step past the knee the output may lag by no more than 0.01, so the slope there is still
    // close to 1 and the change cannot be heard as a corner.
    EXPECT_NEAR(SoftKnee(kKneeLevel + 1.0f), kKneeLevel + 1.0f, 0.01f) << "the bend starts smoothly";
}

// ---------------------------------------------------------------------------
// Decode and stream modes, rate conversion

struct ToneModeCase {
    ToneSpec tone;
    SoundLoadMode mode;
};

std::string CaseName(const ToneSpec& tone, SoundLoadMode mode) {
    return ToneName(tone) + ", " + ModeName(mode);
}

using SoundModes = SoundFixture;

// Compares every output frame with an independent decode of the same bytes. At the output rate the
// frames map one to one; at half that rate each source frame gives itself and one interpolated
// frame.
TEST_F(SoundModes, OutputMatchesTheFileAtTheDeviceRate) {
    for (const ToneSpec& tone : {kMono22, kStereo44, kStereo22, kMono44}) {
        std::vector<uint8_t> bytes = EncodeTone(tone);
        int rate = 0;
        std::vector<int16_t> reference = DecodeReference(bytes, &rate);
        int64_t sourceFrames = static_cast<int64_t>(reference.size() / 2);
        ASSERT_EQ(rate, tone.rate);
        for (SoundLoadMode mode : {SoundLoadMode::Decode, SoundLoadMode::Stream}) {
            SCOPED_TRACE(CaseName(tone, mode));
            SoundHandle sound = LoadBytes(bytes, mode);
            ASSERT_NE(sound, nullptr);
            int ratio = kOutputRate / tone.rate;  // 1 or 2 for these files
            ASSERT_EQ(SoundLengthFrames(sound), sourceFrames * ratio);

            PlaySound(sound, false);
            // Splitting the mix just before the last frame pins the end of the play to that exact
            // frame: still playing before it, finished once it has been mixed.
            std::vector<int16_t> out = Mix(SoundLengthFrames(sound) - 1);
            EXPECT_TRUE(IsSoundPlaying(sound)) << "one frame is still to come";
            std::vector<int16_t> last = Mix(1);
            EXPECT_FALSE(IsSoundPlaying(sound)) << "the play ends on the sound's last frame";
            out.insert(out.end(), last.begin(), last.end());
            EXPECT_EQ(PeakOf(Mix(100)), 0) << "nothing after the end";

            int worst = 0;
            for (int64_t t = 0; t < SoundLengthFrames(sound); ++t) {
                // Output frames between two source frames lie halfway between them;
                // the last source frame is held.
                int64_t index = t / ratio;
                int64_t next = std::min(index + 1, sourceFrames - 1);
                for (int c = 0; c < 2; ++c) {
                    double expected = t % ratio == 0
                                          ? reference[index * 2 + c]
                                          : (reference[index * 2 + c] + reference[next * 2 + c]) / 2.0;
                    // Rounded up so that an error of 1.2 counts as 2 and fails, while the half
                    // step left by an average counts as 1 and passes.
                    worst = std::max(worst, static_cast<int>(std::ceil(std::abs(out[t * 2 + c] - expected))));
                }
            }
            EXPECT_LE(worst, 1);
            if (tone.channels == 1) {
                // A mono file must reach both channels as identical samples, not merely close
                // ones.
                for (int64_t t = 0; t < SoundLengthFrames(sound); ++t) ASSERT_EQ(out[t * 2], out[t * 2 + 1]);
            }
            Release(sound);
        }
    }
}

// The two modes must agree bit for bit, a stricter demand than the one-step tolerance against the
// reference decode.
TEST_F(SoundModes, StreamAndDecodeGiveTheSameSamples) {
    for (const ToneSpec& tone : {kMono22, kStereo44, kStereo22, kShortMono22}) {
        SCOPED_TRACE(ToneName(tone));
        std::vector<uint8_t> bytes = EncodeTone(tone);
        SoundHandle decoded = LoadBytes(bytes, SoundLoadMode::Decode);
        SoundHandle streamed = LoadBytes(bytes, SoundLoadMode::Stream);
        ASSERT_NE(decoded, nullptr);
        ASSERT_NE(streamed, nullptr);
        ASSERT_EQ(SoundLengthFrames(decoded), SoundLengthFrames(streamed));
        std::vector<int16_t> fromDecode = SinglePlay(decoded);
        std::vector<int16_t> fromStream = SinglePlay(streamed);
        ASSERT_EQ(fromDecode, fromStream);
        // A second play of the stream rewinds its decoder.
        EXPECT_EQ(SinglePlay(streamed), fromDecode);
    }
}

// ---------------------------------------------------------------------------
// Looping

using SoundLoop = SoundFixture;

// A looped play must equal the single play repeated end to end. At half rate this also means the
// last source frame is held at the loop point, as in a single play, and not blended into the
// first.
TEST_F(SoundLoop, LoopedPlayRepeatsWithoutGapOrClick) {
    const ToneModeCase cases[] = {
        {kStereo44, SoundLoadMode::Decode},     {kStereo44, SoundLoadMode::Stream},
        {kMono22, SoundLoadMode::Decode},       {kMono22, SoundLoadMode::Stream},
        {kShortMono22, SoundLoadMode::Stream},
    };
    for (const ToneModeCase& c : cases) {
        SCOPED_TRACE(CaseName(c.tone, c.mode));
        std::vector<uint8_t> bytes = EncodeTone(c.tone);
        SoundHandle sound = LoadBytes(bytes, c.mode);
        ASSERT_NE(sound, nullptr);
        int64_t length = SoundLengthFrames(sound);
        std::vector<int16_t> single = SinglePlay(sound);

        PlaySound(sound, true);
        // Passes the loop point three times and runs 500 frames into the fourth round.
        std::vector<int16_t> out = Mix(3 * length + 500);
        EXPECT_TRUE(IsSoundPlaying(sound));
        for (int64_t t = 0; t < 3 * length + 500; ++t) {
            for (int ch = 0; ch < 2; ++ch) {
                ASSERT_EQ(out[t * 2 + ch], single[(t % length) * 2 + ch]) << "frame " << t << " channel " << ch;
            }
        }
        // Only without rate conversion is an output frame number also a frame number of the file.
        if (c.tone.rate == kOutputRate) {
            // Around each loop point the output is the end of the file, then its start.
            std::vector<int16_t> reference = DecodeReference(bytes);
            // The first loop point is enough here, since the comparison above already ties the
            // later ones to the same samples.
            for (int64_t t = length - 8; t < length + 8; ++t) {
                for (int ch = 0; ch < 2; ++ch) {
                    EXPECT_NEAR(out[t * 2 + ch], reference[(t % length) * 2 + ch], 1) << "frame " << t;
                }
            }
        }
        StopSound(sound);
        EXPECT_FALSE(IsSoundPlaying(sound));
        Release(sound);
    }
}

// ---------------------------------------------------------------------------
// Silent mode: plays move on with the clock and end on time

struct ClockCase {
    uint32_t startMs;
    SoundLoadMode mode;
};

using SoundSilent = SoundFixture;

TEST_F(SoundSilent, PlayEndsAfterTheSoundsLength) {
    // 300 ms at either rate is 13230 output frames: exactly 300 ms.
    const ClockCase cases[] = {
        {1000, SoundLoadMode::Decode},
        {1000, SoundLoadMode::Stream},
        {0xFFFFFF00u, SoundLoadMode::Decode},  // the clock wraps during the play
        {0xFFFFFFFFu, SoundLoadMode::Stream},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.startMs) + ", " + ModeName(c.mode));
        StartAudio(false);  // a fresh clock reference for each case
        SoundHandle sound = Load(kMono22, c.mode);
        SoundHandle looped = Load(kStereo44, c.mode);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(looped, nullptr);
        PlaySound(sound, false);
        PlaySound(looped, true);

        // If this call counted as 5000 ms of elapsed time, the 300 ms sound would already be over.
        UpdateSilentAudio(c.startMs + 5000);  // the first call only sets the starting point
        EXPECT_TRUE(IsSoundPlaying(sound));
        // Forgets the starting point just set, as the next time given lies before it. The plays
        // themselves survive the restart, which is why neither sound is started again.
        StartAudio(false);
        UpdateSilentAudio(c.startMs);
        // 299 ms is about 13185.9 frames, short of the 13230 the sound lasts; one millisecond more
        // reaches it exactly.
        UpdateSilentAudio(c.startMs + 299);
        EXPECT_TRUE(IsSoundPlaying(sound));
        UpdateSilentAudio(c.startMs + 300);
        EXPECT_FALSE(IsSoundPlaying(sound));
        // A single jump of almost a minute, many lengths of the looped sound, must wrap the
        // position and not end the play.
        UpdateSilentAudio(c.startMs + 60000);
        EXPECT_TRUE(IsSoundPlaying(looped)) << "looped plays go on";

        // Millisecond steps carry the part-frames (44.1 frames a millisecond), so the end does not drift.
        PlaySound(sound, false);
        uint32_t now = c.startMs + 60000;
        // Dropping the fraction would move 44 frames a step, only 13200 after 300 steps, and the
        // play would end late. Rounding up to 45 would end it early, before the 299 steps are
        // done.
        for (int step = 0; step < 299; ++step) UpdateSilentAudio(++now);
        EXPECT_TRUE(IsSoundPlaying(sound));
        UpdateSilentAudio(++now);
        EXPECT_FALSE(IsSoundPlaying(sound));

        StopSound(looped);
        Release(sound);
        Release(looped);
    }
}

// Silent time and real mixing share one play position, so sound that comes back after a silent
// stretch must continue at the right place.
TEST_F(SoundSilent, MixingAfterSilentTimeResumesWhereTheClockLeftIt) {
    for (SoundLoadMode mode : {SoundLoadMode::Decode, SoundLoadMode::Stream}) {
        SCOPED_TRACE(ModeName(mode));
        // Needed for the second round, since the first leaves the clock at 400 and the next one
        // starts again from 0.
        StartAudio(false);
        SoundHandle sound = Load(kMono22, mode);
        ASSERT_NE(sound, nullptr);
        std::vector<int16_t> single = SinglePlay(sound);
        int64_t length = SoundLengthFrames(sound);

        PlaySound(sound, true);
        Mix(100);
        // Sets the starting point only; the 400 ms count from here.
        UpdateSilentAudio(0);
        UpdateSilentAudio(400);  // 17640 frames: past the end, so the loop has wrapped
        // 17740 frames less one length of 13230 puts the play at frame 4510 of its second round.
        int64_t at = (100 + 17640) % length;
        std::vector<int16_t> out = Mix(3000);
        for (int64_t t = 0; t < 3000; ++t) {
            // The left channel is enough, because a mono source gives the same samples on both.
            ASSERT_EQ(out[t * 2], single[((at + t) % length) * 2]) << "frame " << t;
        }
        Release(sound);
    }
}

// ---------------------------------------------------------------------------
// Stopping and releasing

using SoundStop = SoundFixture;

// Stopping or releasing one sound must leave the others exactly where they were, and a stopped
// sound must start over when played again.
TEST_F(SoundStop, StopAndReleaseDuringPlay) {
    for (SoundLoadMode mode : {SoundLoadMode::Decode, SoundLoadMode::Stream}) {
        SCOPED_TRACE(ModeName(mode));
        ToneSpec low = kStereo44, high = kStereo22;
        low.amplitude = high.amplitude = 0.25;
        SoundHandle a = Load(low, mode);
        SoundHandle b = Load(high, mode);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        std::vector<int16_t> singleA = SinglePlay(a);
        std::vector<int16_t> singleB = SinglePlay(b);

        // Two plays of the same sound, one looped and one not, so that the stop has more than one
        // to end.
        PlaySound(a, true);
        PlaySound(a, false);
        PlaySound(b, false);
        Mix(1000);
        StopSound(a);
        EXPECT_FALSE(IsSoundPlaying(a)) << "stop ends every play of the sound";
        std::vector<int16_t> out = Mix(1000);
        // Only the second sound is left, 1000 frames into its play; any remainder of the first
        // would break the equality.
        for (int64_t t = 0; t < 1000; ++t) ASSERT_EQ(out[t * 2], singleB[(1000 + t) * 2]) << "frame " << t;

        PlaySound(a, false);  // starts again from the beginning
        Release(b);           // while it plays
        out = Mix(1000);
        // The released sound had reached frame 2000 and was not finished, so an exact match shows
        // that its play went with it.
        for (int64_t t = 0; t < 1000; ++t) ASSERT_EQ(out[t * 2], singleA[t * 2]) << "frame " << t;
        Release(a);
        EXPECT_EQ(PeakOf(Mix(500)), 0);
    }
}

// A browser page's music piece that has not arrived yet: a play asked for
// meanwhile counts as playing (the staff roll lasts as long as its music), a
// stop takes it back, and the piece stays silent until it comes.
TEST_F(SoundStop, PieceStillOnItsWayCountsAsPlayingOnceAskedFor) {
    // Built by hand on the stack instead of loaded, so it never joins the list TearDown releases.
    Sound awaited;
    awaited.mode = SoundLoadMode::Stream;
    awaited.awaitedPath = "data/res/roll/roll.ogg";
    // One play buffer, so there is a slot whose active flag can be checked below.
    awaited.plays.resize(1);
    EXPECT_FALSE(IsSoundPlaying(&awaited)) << "nothing asked for yet";
    PlaySound(&awaited, false);
    EXPECT_TRUE(IsSoundPlaying(&awaited));
    // The sound counts as playing because of the request alone, not because a buffer has become
    // active.
    EXPECT_FALSE(awaited.plays[0].active) << "no samples to play before the piece arrives";
    StopSound(&awaited);
    EXPECT_FALSE(IsSoundPlaying(&awaited));
}

// Every call that takes a handle must accept null, so that a failed load only leaves the game
// without that sound. Time is then advanced and mixed to show that the null plays left nothing
// behind.
TEST_F(SoundStop, NullHandlesAreHarmless) {
    EXPECT_EQ(LoadSound(nullptr, 3), nullptr);
    SoundHandle none = nullptr;
    PlaySound(none, false);
    PlaySound(none, true);
    StopSound(none);
    SetSoundVolume(none, 5000);
    EXPECT_EQ(GetSoundVolume(none), 0);
    EXPECT_FALSE(IsSoundPlaying(none));
    UpdateSilentAudio(0);
    UpdateSilentAudio(1000);
    ReleaseSound(none);
    EXPECT_EQ(SoundLengthFrames(none), 0);
    EXPECT_EQ(PeakOf(Mix(100)), 0);
}

// ---------------------------------------------------------------------------
// Damaged files

// Where each Ogg page of a file starts. The Vorbis headers take the first
// two pages, so audio starts at the third.
std::vector<size_t> PageStarts(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> starts;
    // Written as i + 4 <= size because size - 4 would wrap to a huge number for inputs of fewer
    // than four bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S') starts.push_back(i);
    }
    return starts;
}

// The length of the headers in bytes. With fewer than three pages it gives the full size, which
// the caller's check for audio after the headers then rejects.
size_t HeaderEnd(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> starts = PageStarts(bytes);
    return starts.size() > 2 ? starts[2] : bytes.size();
}

// A linear congruential generator, so the same seed gives the same bytes and a failure can be
// repeated. The top byte is used because the low bits of such a generator repeat after short
// periods.
std::vector<uint8_t> Garbage(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

struct DamageCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

using SoundLoad = SoundFixture;

TEST_F(SoundLoad, UnreadableFilesGiveNull) {
    std::vector<uint8_t> good = EncodeTone(kStereo44);
    size_t headerEnd = HeaderEnd(good);
    ASSERT_LT(headerEnd, good.size());
    std::vector<uint8_t> oggThenGarbage = Garbage(4000, 7);
    std::copy_n("OggS", 4, oggThenGarbage.begin());
    std::vector<uint8_t> badSetup = good;
    // XOR with a nonzero value is sure to change each of the 64 bytes, while the file keeps its
    // length.
    for (size_t i = headerEnd / 2; i < headerEnd / 2 + 64; ++i) badSetup[i] ^= 0xA5;

    // The cases go from nothing readable to nearly complete. The 58 bytes are one whole Ogg page:
    // a 27-byte header, one segment size and the 30-byte Vorbis identification packet. The two
    // cuts around the end of the headers differ by one byte: one leaves the last header page
    // incomplete, the other has full headers but no sound.
    const DamageCase cases[] = {
        {"empty file", {}},
        {"garbage", Garbage(5000, 1)},
        {"Ogg capture pattern then garbage", oggThenGarbage},
        {"first page only", std::vector<uint8_t>(good.begin(), good.begin() + 58)},
        {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + headerEnd / 2)},
        {"cut just before the audio", std::vector<uint8_t>(good.begin(), good.begin() + headerEnd - 1)},
        {"headers without audio", std::vector<uint8_t>(good.begin(), good.begin() + headerEnd)},
        {"damaged setup header", badSetup},
    };
    for (SoundLoadMode mode : {SoundLoadMode::Decode, SoundLoadMode::Stream}) {
        SetSoundLoadMode(mode);
        // Calls LoadSound directly, since LoadBytes would create the file first. That is why the
        // mode is set by hand above.
        EXPECT_EQ(LoadSound(dir.File("missing.ogg").c_str(), 3), nullptr) << ModeName(mode);
        for (const DamageCase& c : cases) {
            EXPECT_EQ(LoadBytes(c.bytes, mode), nullptr) << c.name << ", " << ModeName(mode);
        }
    }
}

// Damage after the headers must not make a load fail. Both modes have to agree on the length and
// on every sample, and a play must still end on time.
TEST_F(SoundLoad, DamagedAudioStillPlaysToItsEnd) {
    // Long enough for several audio pages, so that damage can spare the first
    // (without which nothing decodes) and a cut leaves some whole ones.
    ToneSpec tone = kStereo44;
    tone.milliseconds = 4000;
    std::vector<uint8_t> good = EncodeTone(tone);
    std::vector<size_t> pages = PageStarts(good);
    ASSERT_GE(pages.size(), 5u) << "the tone needs at least three audio pages";
    size_t lastPage = pages.back();
    std::vector<uint8_t> scribbled = good;
    // Starts 100 bytes into the page, so the page keeps the capture pattern that marks its
    // beginning.
    size_t middle = pages[pages.size() / 2] + 100;
    for (size_t i = middle; i < middle + 200; ++i) scribbled[i] = 0x55;

    struct AudioDamageCase {
        const char* name;
        std::vector<uint8_t> bytes;
        bool shortened;  // the sound ends with the last whole page
    };
    const AudioDamageCase cases[] = {
        {"cut in the last page", std::vector<uint8_t>(good.begin(), good.begin() + lastPage + (good.size() - lastPage) / 2),
         true},
        {"scribbled over in the audio", scribbled, false},
    };
    for (const AudioDamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundHandle decoded = LoadBytes(c.bytes, SoundLoadMode::Decode);
        SoundHandle streamed = LoadBytes(c.bytes, SoundLoadMode::Stream);
        ASSERT_NE(decoded, nullptr);
        ASSERT_NE(streamed, nullptr);
        int64_t length = SoundLengthFrames(decoded);
        EXPECT_GT(length, 0);
        if (c.shortened) {
            // 4000 ms at 44100 Hz is 176400 frames, the length of the undamaged tone.
            EXPECT_LT(length, 176400);
        } else {
            EXPECT_EQ(length, 176400) << "the stated length stands; lost audio reads as silence";
        }
        // Decoding everything ahead and decoding during the play must treat the damaged stretch
        // alike.
        EXPECT_EQ(SinglePlay(decoded), SinglePlay(streamed));
        for (SoundHandle sound : {decoded, streamed}) {
            PlaySound(sound, true);
            // Two full rounds and a little more take the loop over the damage and back to the
            // start twice. The plain play that follows shows that the decoder recovers and still
            // ends after exactly one length.
            Mix(2 * length + 10);
            StopSound(sound);
            PlaySound(sound, false);
            Mix(length);
            EXPECT_FALSE(IsSoundPlaying(sound));
        }
    }
}

// ---------------------------------------------------------------------------
// The audio device

using SoundDevice = SoundFixture;

TEST_F(SoundDevice, DiskDriverReceivesTheMix) {
    std::string rawPath = dir.File("out.raw");
    // SDL reads both variables when audio is opened, so they have to be set before StartAudio. The
    // disk driver writes to the named file what a sound card would have received.
    EnvSetting driver("SDL_AUDIODRIVER", "disk");
    EnvSetting file("SDL_DISKAUDIOFILE", rawPath);
    ToneSpec tone = kStereo44;
    tone.milliseconds = 200;
    SoundHandle sound = Load(tone, SoundLoadMode::Stream);
    ASSERT_NE(sound, nullptr);

    // Without a device nothing would pull the mix, and the wait below would run to its limit, so
    // the test stops here.
    ASSERT_TRUE(StartAudio(true));
    PlaySound(sound, false);
    // The disk driver pulls the mix at about real speed; the bound only keeps a broken device from hanging the test.
    Uint32 started = SDL_GetTicks();
    while (IsSoundPlaying(sound) && SDL_GetTicks() - started < 10000) SDL_Delay(10);
    // The wait can also end by running out of time; this tells the two apart.
    EXPECT_FALSE(IsSoundPlaying(sound));
    // Closes the device before the file is read, so that nothing is still being written to it.
    StopAudio();

    std::vector<uint8_t> raw = ReadBytes(rawPath);
    // A frame is two 16-bit samples, 4 bytes. The file may be longer, because the device also
    // writes the silence before and after the play.
    ASSERT_GE(raw.size(), static_cast<size_t>(SoundLengthFrames(sound)) * 4);
    std::vector<int16_t> samples(raw.size() / 2);
    // Copied bytewise into int16_t storage, which avoids reading the byte buffer through a pointer
    // of another type; an odd last byte is dropped.
    std::copy_n(raw.data(), samples.size() * 2, reinterpret_cast<uint8_t*>(samples.data()));
    int peak = PeakOf(samples);
    // At amplitude 0.5 the peak should be near 16384. The bounds, about 13107 and 19661, leave
    // room for lossy coding but not for a missing or doubled play.
    EXPECT_GT(peak, 0.4 * 32768) << "the tone reached the device";
    EXPECT_LT(peak, 0.6 * 32768);
}

TEST_F(SoundDevice, MissingDeviceWarnsOnceAndPlaysSilently) {
    EnvSetting driver("SDL_AUDIODRIVER", "zorvatto-no-such-driver");
    // Capture starts before the first attempt, so the output of both failed starts is counted
    // together.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartAudio(true));
    StopAudio();
    EXPECT_FALSE(StartAudio(true));
    std::string printed = testing::internal::GetCapturedStderr();
    // Two failures but a single line: the second attempt has to stay quiet.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("zorvatto: no audio device ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("); playing silently"), std::string::npos) << printed;

    SoundHandle sound = Load(kMono22, SoundLoadMode::Decode);
    PlaySound(sound, false);
    // After the failed start the clock drives the plays as in silent mode. The first call sets the
    // starting point at 10, so 309 is 299 ms into the sound and 310 is its end.
    UpdateSilentAudio(10);
    UpdateSilentAudio(309);
    EXPECT_TRUE(IsSoundPlaying(sound));
    UpdateSilentAudio(310);
    EXPECT_FALSE(IsSoundPlaying(sound));
}

TEST_F(SoundDevice, HeadlessRunOpensNoDevice) {
    // With a driver that cannot exist, any attempt to open a device would fail and print a
    // warning, so empty output shows that none was made.
    EnvSetting driver("SDL_AUDIODRIVER", "zorvatto-no-such-driver");
    // Compared with the state before the call, not with zero, because something earlier in the
    // process may have left SDL audio initialised.
    Uint32 audioBefore = SDL_WasInit(SDL_INIT_AUDIO);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(StartAudio(false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "asking for no device is not a failure";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), audioBefore) << "SDL audio is left alone";
}

}  // namespace
