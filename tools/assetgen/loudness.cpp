// loudness.cpp -- measuring with libebur128: integrated loudness with gating, and true peak.
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

// Measures interleaved samples and brings them to a target loudness in place. Each measurement
// uses its own ebur128 state. The setters share one path: remove the offset, measure, apply a
// single gain and measure again, so the caller gets the figures of the finished sound. Peaks are
// reported, not limited.
Loudness MeasureLoudness(const std::vector<float>& samples, int channels, int rate) {
    Loudness result;
    if (samples.empty() || channels < 1) return result;
    double sum = 0;
    for (float v : samples) sum += v;
    result.dcOffset = sum / static_cast<double>(samples.size());
    ebur128_state* state = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                                        EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!state) return result;
    // A mono sound plays on both sides: weigh it as the two channels it becomes.
    if (channels == 1) ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
    // The count is in frames, so samples left over from an incomplete last frame are ignored.
    ebur128_add_frames_float(state, samples.data(), samples.size() / static_cast<size_t>(channels));
    double lufs = -HUGE_VAL;
    // Silence measures as minus infinity; the finite check then leaves the result's default in
    // place.
    if (ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        result.integratedLufs = std::max(lufs, -70.0);
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state, static_cast<unsigned>(c), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    // The peak is linear, so 0.5 becomes about -6 dB; zero skips the logarithm.
    result.truePeakDb = peak > 0 ? std::max(20 * std::log10(peak), -70.0) : -70.0;
    ebur128_destroy(&state);
    return result;
}

Loudness MeasureEffectLoudness(const std::vector<float>& samples, int channels, int rate) {
    // Gated loudness needs blocks of 400 ms: 19200 frames at 48000 Hz, or 38400 samples in stereo.
    const size_t window = static_cast<size_t>(rate) * 4 / 10 * static_cast<size_t>(channels);
    if (samples.size() >= window) return MeasureLoudness(samples, channels, rate);
    std::vector<float> padded = samples;
    padded.resize(window, 0.0f);
    Loudness result = MeasureLoudness(padded, channels, rate);
    // The added zeros would dilute the mean: an offset of 0.1 over 100 ms would read as 0.025.
    result.dcOffset = MeasureLoudness(samples, channels, rate).dcOffset;
    return result;
}

namespace {

Loudness Set(std::vector<float>& samples, int channels, int rate, double targetLufs,
             Loudness (*measure)(const std::vector<float>&, int, int)) {
    const float offset = static_cast<float>(measure(samples, channels, rate).dcOffset);
    for (float& v : samples) v -= offset;
    Loudness centred = measure(samples, channels, rate);
    // At the -70 floor there is nothing to scale by, so silence returns without a gain, though its
    // offset is already gone.
    if (centred.integratedLufs <= -70) return centred;
    // Raising -22 to -16 LUFS is 6 dB, a factor of about 2.
    const float gain = static_cast<float>(std::pow(10.0, (targetLufs - centred.integratedLufs) / 20));
    for (float& v : samples) v *= gain;
    return measure(samples, channels, rate);
}

}  // namespace

Loudness SetLoudness(std::vector<float>& samples, int channels, int rate, double targetLufs) {
    return Set(samples, channels, rate, targetLufs, MeasureLoudness);
}

Loudness SetEffectLoudness(std::vector<float>& samples, int channels, int rate, double targetLufs) {
    return Set(samples, channels, rate, targetLufs, MeasureEffectLoudness);
}
