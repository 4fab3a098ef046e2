// loudness.h -- EBU R 128 loudness of rendered sound (libebur128), and setting it.
#pragma once
#include <vector>

struct Loudness {
    double integratedLufs = -70;  // -70 and below: silence
    double truePeakDb = -70;      // dBTP, the highest of the channels
    double dcOffset = 0;          // mean sample value, of full scale
};

// Measures interleaved float samples (-1 ... 1).
Loudness MeasureLoudness(const std::vector<float>& samples, int channels, int rate);
// Loudness of an effect: integrated over its length, or over a 400 ms window
// (momentary) when it is shorter, as a short sound is heard.
Loudness MeasureEffectLoudness(const std::vector<float>& samples, int channels, int rate);
// Removes any constant offset (a loop stays seamless), then scales the
// samples to `targetLufs` integrated. Returns the figures afterwards.
Loudness SetLoudness(std::vector<float>& samples, int channels, int rate, double targetLufs);
// The same with the effect measure.
Loudness SetEffectLoudness(std::vector<float>& samples, int channels, int rate, double targetLufs);
