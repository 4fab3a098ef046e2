// level_meters.cpp -- band levels by FFT, and pips that rise at once and fall slowly.
#include "screens/level_meters.h"

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr float kLowHz = 100.0f, kHighHz = 16000.0f;
constexpr int kFallFrames = 3;

// In-place radix-2 FFT of a power-of-two length.
void Transform(std::vector<std::complex<float>>& data) {
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const float angle = -2.0f * static_cast<float>(M_PI) / static_cast<float>(length);
        const std::complex<float> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            std::complex<float> turn(1.0f, 0.0f);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<float> a = data[start + k], b = data[start + k + length / 2] * turn;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                turn *= step;
            }
        }
    }
}

}  // namespace

void MeasureBands(const float* samples, float bandsDb[kMeterColumns]) {
    static std::vector<std::complex<float>> spectrum(kMeterWindow);
    for (int i = 0; i < kMeterWindow; ++i) {
        const float hann = 0.5f - 0.5f * std::cos(2.0f * static_cast<float>(M_PI) * i / (kMeterWindow - 1));
        spectrum[static_cast<size_t>(i)] = {samples[i] * hann, 0.0f};
    }
    Transform(spectrum);
    // A full-scale sine gives a bin magnitude of N/4 under a Hann window, and
    // its power spreads over 1.5 bins' worth.
    const float fullScalePower = 1.5f * (kMeterWindow / 4.0f) * (kMeterWindow / 4.0f);
    const float binHz = kSampleRate / kMeterWindow;
    float power[kMeterColumns] = {};
    for (int bin = 1; bin < kMeterWindow / 2; ++bin) {
        const float hz = bin * binHz;
        if (hz >= kHighHz) break;
        const float pitch = hz <= kLowHz ? 0.0f : std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
        power[static_cast<int>(pitch * kMeterColumns)] += std::norm(spectrum[static_cast<size_t>(bin)]);
    }
    // Music has less power the higher the band, and wider bands up there: a
    // tilt of 3 dB an octave about 500 Hz shows a balanced mix about evenly.
    for (int band = 0; band < kMeterColumns; ++band) {
        const float level = power[band] / fullScalePower;
        const float centreHz = kLowHz * std::pow(kHighHz / kLowHz, (band + 0.5f) / kMeterColumns);
        const float tilt = 3.0f * std::log2(centreHz / 500.0f);
        bandsDb[band] = level > 1e-18f ? 10.0f * std::log10(level) + tilt : -180.0f;
    }
}

int PipsForLevel(float db) {
    constexpr float kFloorDb = -50.0f, kStepDb = 6.0f;  // six steps up to -20 dB
    if (!(db >= kFloorDb)) return 0;
    const int pips = 1 + static_cast<int>((db - kFloorDb) / kStepDb);
    return pips > kMeterPips ? kMeterPips : pips;
}

void StepMeters(MeterState& state, const int target[kMeterColumns]) {
    for (int k = 0; k < kMeterColumns; ++k) {
        if (target[k] >= state.lit[k]) {
            state.lit[k] = target[k];
            state.hold[k] = kFallFrames;
        } else if (--state.hold[k] <= 0) {
            --state.lit[k];
            state.hold[k] = kFallFrames;
        }
    }
}
