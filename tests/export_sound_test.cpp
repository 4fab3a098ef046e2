// export_sound_test.cpp -- an export's sound in step with its frames, and effects thinned while watching at speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/startup.h"
#include "frame/frame_pump.h"
#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/sound.h"
#include "records/replay_log.h"
#include "support/ogg_fixture.h"
#include "video/video_export.h"

namespace {

// The mix as an export takes it: each shown frame's slice, one after another.
std::vector<int16_t> exportedMix;
uint64_t framesTaken = 0;

void TakeFrameSound() {
    const int count = SamplesForFrame(framesTaken++);
    const size_t at = exportedMix.size();
    exportedMix.resize(at + static_cast<size_t>(count) * 2);
    MixOffline(&exportedMix[at], count);
}

struct ExportSoundTest : testing::Test {
    TempDir dir;
    std::vector<SoundHandle> loaded;
    PumpHooks savedHooks;

    void SetUp() override {
        ConnectPumpAndInput();
        savedHooks = CurrentPumpHooks();
        UseVirtualClock(0);
        ResetPacing();
        SetPumpRunOptions({});
        replayLog = {};
        UseInputScript({});
        StopAudio();
        StartAudio(false);
        exportedMix.clear();
        framesTaken = 0;
    }
    void TearDown() override {
        for (SoundHandle sound : loaded) ReleaseSound(sound);
        SetOfflineMixing(false);
        SetEffectThinning(false);
        SetPumpHooks(savedHooks);
        StopAudio();
    }
    SoundHandle LoadTone(int milliseconds) {
        ToneSpec tone;
        tone.milliseconds = milliseconds;
        tone.amplitude = 0.3;  // two plays together stay below full scale
        const std::string path = dir.File("tone" + std::to_string(loaded.size()) + ".ogg");
        WriteBytes(path, EncodeTone(tone));
        SoundHandle sound = LoadSound(path.c_str(), 3);
        EXPECT_NE(sound, nullptr);
        loaded.push_back(sound);
        return sound;
    }
};

int64_t FirstSoundingFrame(const std::vector<int16_t>& mix) {
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::abs(mix[i]) > 64) return static_cast<int64_t>(i / 2);
    return -1;
}

int PeakOf(const std::vector<int16_t>& mix) {
    int peak = 0;
    for (int16_t sample : mix) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

}  // namespace

TEST(ExportSound, FramesShareTheSecondsSamplesExactly) {
    // 125 frames are exactly 4 s: 176400 samples, each frame 1411 or 1412.
    int64_t total = 0;
    for (uint64_t frame = 0; frame < 125; ++frame) {
        const int count = SamplesForFrame(frame);
        EXPECT_TRUE(count == 1411 || count == 1412) << frame;
        total += count;
    }
    EXPECT_EQ(total, 176400);
    // Far into a long game the slices still add up to the frames' time.
    int64_t later = 0;
    for (uint64_t frame = 1000000; frame < 1000125; ++frame) later += SamplesForFrame(frame);
    EXPECT_EQ(later, 176400);
}

TEST_F(ExportSoundTest, ASoundStartedBeforeFrameKBeginsAtKTimes32Ms) {
    SoundHandle tone = LoadTone(200);
    SetOfflineMixing(true);
    PumpHooks hooks = CurrentPumpHooks();
    hooks.framePresented = TakeFrameSound;
    SetPumpHooks(hooks);
    for (int frame = 0; frame < 20; ++frame) {
        // The screen's work for frame 8 starts the sound; frame 8 is then shown with it.
        if (frame == 8) PlaySound(tone, false);
        ASSERT_FALSE(FramePump());
    }
    ASSERT_EQ(framesTaken, 20u);
    EXPECT_EQ(exportedMix.size(), 28224u * 2);  // 20 frames = 640 ms
    const int64_t first = FirstSoundingFrame(exportedMix);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(first * 1000.0 / 44100, 8 * 32.0, 10.0);
}

TEST_F(ExportSoundTest, OfflineMixingLeavesTheClockAlone) {
    // Plays move on only as the export pulls the mix, never with the clock.
    SoundHandle tone = LoadTone(100);
    SetOfflineMixing(true);
    PlaySound(tone, false);
    for (int frame = 0; frame < 30; ++frame) ASSERT_FALSE(FramePump());
    EXPECT_TRUE(IsSoundPlaying(tone));
    std::vector<int16_t> mix(44100 * 2);
    MixOffline(mix.data(), 44100);
    EXPECT_FALSE(IsSoundPlaying(tone));
}

TEST_F(ExportSoundTest, ThinningStartsAnEffectOncePerShownFrame) {
    struct Case {
        const char* name;
        bool thinning;
        bool frameBetween;  // a frame is shown between the two starts
        double peakRatio;   // two starts' peak against one start's
    };
    const Case cases[] = {
        {"normal speed: both starts sound together", false, false, 2.0},
        {"at speed: the second start in the same frame is dropped", true, false, 1.0},
        {"at speed: a start in the next frame sounds", true, true, 2.0},
    };
    SoundHandle tone = LoadTone(300);
    std::vector<int16_t> single(4410 * 2);
    PlaySound(tone, false);
    MixOffline(single.data(), 4410);
    StopSound(tone);
    const int onePeak = PeakOf(single);
    ASSERT_GT(onePeak, 1000);
    for (const Case& c : cases) {
        SetEffectThinning(c.thinning);
        NoteSoundFrame();
        PlaySound(tone, false);
        if (c.frameBetween) NoteSoundFrame();
        PlaySound(tone, false);
        std::vector<int16_t> mix(4410 * 2);
        MixOffline(mix.data(), 4410);
        StopSound(tone);
        EXPECT_NEAR(PeakOf(mix) / static_cast<double>(onePeak), c.peakRatio, 0.1) << c.name;
    }
    SetEffectThinning(false);
}
