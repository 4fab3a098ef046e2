// effects.cpp -- reverb, ping-pong delay, loop wrapping, mastering and tail trimming.
#include "effects.h"

#include <algorithm>
#include <cmath>

#include "synth.h"

namespace {

// Two effects build a new wet buffer from their input, and three functions change the samples in
// place. Reverb feeds one mono signal through damped feedback delays (Comb) side by side, sums
// them and smears the sum through AllPass stages in a row. PingPongDelay instead crosses two delay
// lines. WrapTail folds a loop's overhang back, Master shapes and scales the level, and TrimTail
// shortens and fades the end.
struct Comb {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0;
    float Step(float in, float feedback, float damp) {
        float out = buffer[index];
        store = out * (1 - damp) + store * damp;
        buffer[index] = in + store * feedback;
        index = (index + 1) % buffer.size();
        return out;
    }
};

struct AllPass {
    std::vector<float> buffer;
    size_t index = 0;
    float Step(float in) {
        float held = buffer[index];
        float out = held - in;
        buffer[index] = in + held * 0.5f;
        index = (index + 1) % buffer.size();
        return out;
    }
};

}  // namespace

std::vector<float> Reverb(const std::vector<float>& in, float roomSize, float damping) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPasses[4] = {556, 441, 341, 225};
    // The right side's delays are 23 samples longer (1139 against 1116), so the two sides differ
    // although both are fed the same mono signal.
    const int spread = 23;
    // A roomSize of 0 gives 0.7 and 1 gives 0.98; the feedback must stay below 1 for the tail to
    // die away.
    float feedback = roomSize * 0.28f + 0.7f;
    float damp = damping * 0.4f;
    std::vector<Comb> combs[2];
    std::vector<AllPass> passes[2];
    for (int side = 0; side < 2; ++side) {
        for (int c : kCombs) combs[side].push_back(Comb{std::vector<float>(c + side * spread, 0.0f)});
        for (int a : kAllPasses) passes[side].push_back(AllPass{std::vector<float>(a + side * spread, 0.0f)});
    }
    size_t frames = in.size() / 2;
    std::vector<float> out(in.size(), 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        float mono = (in[2 * i] + in[2 * i + 1]) * 0.015f;
        for (int side = 0; side < 2; ++side) {
            float acc = 0;
            for (Comb& comb : combs[side]) acc += comb.Step(mono, feedback, damp);
            for (AllPass& pass : passes[side]) acc = pass.Step(acc);
            out[2 * i + side] = acc;
        }
    }
    return out;
}

std::vector<float> PingPongDelay(const std::vector<float>& in, size_t delayFrames, float feedback, float damping) {
    size_t frames = in.size() / 2;
    std::vector<float> out(in.size(), 0.0f);
    // delayFrames must be at least 1, since it is both the line length and the divisor of the
    // index.
    std::vector<float> lineL(delayFrames, 0.0f), lineR(delayFrames, 0.0f);
    float lowL = 0, lowR = 0;
    size_t index = 0;
    for (size_t i = 0; i < frames; ++i) {
        float echoL = lineL[index], echoR = lineR[index];
        out[2 * i] = echoL;
        out[2 * i + 1] = echoR;
        // Each echo crosses to the other side, a little darker each time.
        lowL = echoR * (1 - damping) + lowL * damping;
        lowR = echoL * (1 - damping) + lowR * damping;
        float mono = (in[2 * i] + in[2 * i + 1]) * 0.5f;
        // Only the left line takes the input. With feedback 0.5 and no damping, a full-scale click
        // returns as 1 on the left, 0.5 on the right, then 0.25 on the left.
        lineL[index] = mono + lowL * feedback;
        lineR[index] = lowR * feedback;
        index = (index + 1) % delayFrames;
    }
    return out;
}

void WrapTail(std::vector<float>& stereo, size_t loopFrames) {
    size_t frames = stereo.size() / 2;
    for (size_t i = loopFrames; i < frames; ++i) {
        // The modulo folds tails longer than a whole loop: with 100 loop frames, frame 250 lands
        // on 50.
        size_t target = (i - loopFrames) % loopFrames;
        stereo[2 * target] += stereo[2 * i];
        stereo[2 * target + 1] += stereo[2 * i + 1];
    }
    stereo.resize(loopFrames * 2);
}

void Master(std::vector<float>& samples, float knee, float peak) {
    for (float& s : samples) {
        float a = std::fabs(s);
        if (a > knee) {
            // The curve meets the straight part at the knee and stays below 1: with knee 0.8, a
            // level of 1.0 becomes about 0.952. The knee itself must be below 1.
            float over = (a - knee) / (1.0f - knee);
            a = knee + (1.0f - knee) * std::tanh(over);
            s = s < 0 ? -a : a;
        }
    }
    float highest = 0;
    for (float s : samples) highest = std::max(highest, std::fabs(s));
    // Silence has no peak to scale by.
    if (highest <= 0) return;
    float gain = peak / highest;
    for (float& s : samples) s *= gain;
}

void TrimTail(std::vector<float>& samples, int channels, float threshold, float keepSeconds) {
    size_t frames = samples.size() / channels;
    size_t last = 0;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            if (std::fabs(samples[i * channels + c]) > threshold) last = i;
    // If nothing exceeds the threshold, `last` stays 0 and keepSeconds are kept from the start.
    size_t keep = std::min(frames, last + static_cast<size_t>(keepSeconds * kSampleRate));
    samples.resize(keep * channels);
    size_t fade = std::min<size_t>(keep, kSampleRate / 20);
    for (size_t i = 0; i < fade; ++i) {
        // Counting runs backwards from the end, so the final frame gets gain 0.
        float g = static_cast<float>(i) / fade;
        for (int c = 0; c < channels; ++c) samples[(keep - 1 - i) * channels + c] *= g;
    }
}
