// level_meters_test.cpp -- the music room's meters: bands, pips, and their fall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screens/level_meters.h"

namespace {

// One full window of a tone sampled at 44100 a second, starting at phase zero. MeasureBands takes
// a bare pointer with no length, so the buffer has to be kMeterWindow long here.
std::vector<float> Sine(float hz, float amplitude) {
    std::vector<float> samples(kMeterWindow);
    for (int i = 0; i < kMeterWindow; ++i)
        samples[static_cast<size_t>(i)] = amplitude * std::sin(2.0f * static_cast<float>(M_PI) * hz * i / 44100.0f);
    return samples;
}

// The strict comparison gives a tie to the lower band.
int LoudestBand(const float bands[kMeterColumns]) {
    int loudest = 0;
    for (int k = 1; k < kMeterColumns; ++k)
        if (bands[k] > bands[loudest]) loudest = k;
    return loudest;
}

}  // namespace

TEST(LevelMeters, ATonesLevelLandsInItsOwnBand) {
    const struct {
        float hz, amplitude, db;
    } cases[] = {
        {60, 1.0f, 0.0f}, {440, 1.0f, 0.0f}, {1000, 0.1f, -20.0f}, {3000, 1.0f, 0.0f}, {8000, 0.5f, -6.0f},
    };
    int previousBand = -1;
    for (const auto& c : cases) {
        float bands[kMeterColumns];
        MeasureBands(Sine(c.hz, c.amplitude).data(), bands);
        const int band = LoudestBand(bands);
        // (a tone between two bands gives a little of its power to the other)
        const float tilt = 3.0f * std::log2(c.hz / 500.0f);
        // Bands carry a tilt of 3 dB per octave around 500 Hz, taken off before comparing. 8000 Hz
        // is four octaves up, a tilt of 12, so half amplitude (-6 dB) should read near 6 dB.
        EXPECT_NEAR(bands[band] - tilt, c.db, 4.0f) << c.hz << " Hz at " << c.amplitude;
        // Far from the tone, little leaks (Hann window sidelobes).
        for (int k = 0; k < kMeterColumns; ++k) {
            if (std::abs(k - band) > 3) {
                EXPECT_LT(bands[k], bands[band] - 25.0f) << c.hz << " Hz, band " << k;
            }
        }
        if (c.amplitude == 1.0f) {
            EXPECT_GT(band, previousBand) << "higher tones light bands further right";
            previousBand = band;
        }
    }
}

TEST(LevelMeters, SilenceLightsNothingAndLoudnessLightsMore) {
    std::vector<float> silence(kMeterWindow, 0.0f);
    float bands[kMeterColumns];
    MeasureBands(silence.data(), bands);
    for (float db : bands) EXPECT_EQ(PipsForLevel(db), 0);
    // The table fits steps of 6 dB from -50: -38 is two steps up, hence 3 pips, and -20 is five
    // steps up, hence 6, where it stops. NAN lights nothing.
    const struct {
        float db;
        int pips;
    } levels[] = {{-80, 0}, {-50.5f, 0}, {-50, 1}, {-38, 3}, {-21, 5}, {-20, 6}, {0, 6}, {NAN, 0}};
    for (const auto& l : levels) EXPECT_EQ(PipsForLevel(l.db), l.pips) << l.db << " dB";
}

TEST(LevelMeters, ColumnsRiseAtOnceAndFallAPipEveryThirdFrame) {
    MeterState state;
    int target[kMeterColumns] = {};
    target[0] = 5;
    StepMeters(state, target);
    EXPECT_EQ(state.lit[0], 5);
    target[0] = 0;
    std::vector<int> shown;
    for (int frame = 0; frame < 16; ++frame) {
        StepMeters(state, target);
        shown.push_back(state.lit[0]);
    }
    // The first two steps after the drop hold at 5, the third shows 4, and the fifteenth reaches
    // 0; the sixteenth shows that it stays there.
    EXPECT_EQ(shown, (std::vector<int>{5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0}));
    for (int k = 1; k < kMeterColumns; ++k) EXPECT_EQ(state.lit[k], 0);
}
