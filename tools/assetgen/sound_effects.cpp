// sound_effects.cpp -- the nine game sounds and the three menu sounds, each synthesised from a few voices.
//
// The frequent sounds (a star's volley, a shot breaking, the boss taking a hit,
// a star appearing) are short and soft so that a busy screen does not turn
// into noise; the rare ones (a hit, a stage jump, a heal) are longer and richer.
// The breaks are short and dark, and the beam's hum moves slowly instead of
// holding one tone; the hum is built from whole cycles of one loop length, so
// it loops without a seam.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <cmath>
#include <functional>
#include <string>

#include "effects.h"
#include "families.h"
#include "loudness.h"
#include "synth.h"
#include "vorbis_out.h"

namespace {

using Samples = std::vector<float>;

// Renders `seconds` of a per-sample function of time.
Samples Render(float seconds, const std::function<float(float)>& sample) {
    Samples out(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < out.size(); ++i) out[i] = sample(static_cast<float>(i) / kSampleRate);
    return out;
}

void AddInto(Samples& to, const Samples& from, float at, float gain) {
    size_t start = static_cast<size_t>(at * kSampleRate);
    if (to.size() < start + from.size()) to.resize(start + from.size(), 0.0f);
    for (size_t i = 0; i < from.size(); ++i) to[start + i] += from[i] * gain;
}

// A phase accumulator for swept tones.
struct Sweep {
    float phase = 0;
    float Next(float frequency) {
        phase += frequency / kSampleRate;
        phase -= std::floor(phase);
        return phase;
    }
};

// A breath of silence and short fades at both ends, and a peak level, so every
// sound starts and ends in silence even after lossy coding smears its onset.
void Finish(Samples& s, float peak) {
    s.insert(s.begin(), static_cast<size_t>(kSampleRate / 500), 0.0f);
    size_t lead = kSampleRate / 500;
    size_t in = std::min<size_t>(s.size() - lead, 88), out = std::min<size_t>(s.size(), 220);
    for (size_t i = 0; i < in; ++i) s[lead + i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
    float highest = 0;
    for (float v : s) highest = std::max(highest, std::fabs(v));
    if (highest > 0)
        for (float& v : s) v *= peak / highest;
}

Samples StarFire() {
    // A quick falling zap.
    Sweep osc;
    Svf filter;
    return Render(0.15f, [&](float t) {
        float f = 320 + 1300 * std::exp(-t / 0.035f);
        float x = SquareWave(osc.Next(f), f / kSampleRate, 0.3f);
        x = SvfStep(filter, x, 2500 + 3000 * std::exp(-t / 0.03f), 0.3f).low;
        return x * std::exp(-t / 0.05f);
    });
}

Samples ShotBreak() {
    // A soft wooden tick: a low knock and a short, dull crackle. It is heard
    // dozens of times a minute, so nothing in it is bright or ringing.
    NoiseSource noise{0xB3EA1u};
    Svf band, body;
    return Render(0.12f, [&](float t) {
        float knock = std::sin(kTwoPi * 880 * t) * std::exp(-t / 0.018f) +
                      0.4f * std::sin(kTwoPi * 1320 * t) * std::exp(-t / 0.01f);
        float crack = SvfStep(band, NextNoise(noise), 1600, 0.3f).band * std::exp(-t / 0.02f);
        float dull = SvfStep(body, crack, 1800, 0.1f).low;
        return knock * 0.5f + dull * 1.2f;
    });
}

Samples BossDamage() {
    // A dull metallic knock: inharmonic FM with a low thump.
    NoiseSource noise{0xB055u};
    Svf low;
    return Render(0.13f, [&](float t) {
        float mod = std::sin(kTwoPi * 427 * t) * 3.0f * std::exp(-t / 0.03f);
        float metal = std::sin(kTwoPi * 300 * t + mod) * std::exp(-t / 0.045f);
        float thump = std::sin(kTwoPi * (90 + 60 * std::exp(-t / 0.02f)) * t) * std::exp(-t / 0.05f);
        float grit = SvfStep(low, NextNoise(noise), 1800, 0.2f).low * std::exp(-t / 0.015f);
        return metal * 0.6f + thump * 0.7f + grit * 0.5f;
    });
}

Samples Combo() {
    // A bright rising arpeggio that opens into a shimmering chord.
    Patch bell;
    PresetPatch("bell", bell);
    Patch chip;
    PresetPatch("chip", chip);
    Samples out;
    const float notes[6] = {72, 76, 79, 84, 88, 91};
    for (int k = 0; k < 6; ++k) {
        Samples n;
        RenderNote(bell, notes[k], 0.9f, 0.25f, 100 + k, n);
        AddInto(out, n, k * 0.055f, 0.7f);
        Samples c;
        RenderNote(chip, notes[k], 0.7f, 0.045f, 200 + k, c);
        AddInto(out, c, k * 0.055f, 0.35f);
    }
    for (float midi : {72.0f, 79.0f, 84.0f, 88.0f}) {
        Samples n;
        RenderNote(bell, midi, 0.8f, 0.6f, 300 + static_cast<int>(midi), n);
        AddInto(out, n, 0.33f, 0.5f);
    }
    // A rising whoosh under it.
    NoiseSource noise{0xC0B0u};
    Svf band;
    Samples whoosh = Render(0.4f, [&](float t) {
        return SvfStep(band, NextNoise(noise), 800 + 6000 * t / 0.4f, 0.5f).band * std::sin(3.14159f * t / 0.4f);
    });
    AddInto(out, whoosh, 0.0f, 0.35f);
    std::vector<float> stereo(out.size() * 2);
    for (size_t i = 0; i < out.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = out[i];
    std::vector<float> wet = Reverb(stereo, 0.6f, 0.3f);
    for (size_t i = 0; i < out.size(); ++i) out[i] += (wet[2 * i] + wet[2 * i + 1]) * 1.5f;
    return out;
}

Samples Death() {
    // The ship breaking up: a falling roar, a deep boom and a sinking wail.
    NoiseSource noise{0xDEAD1u};
    Svf roar, crackle;
    Sweep boom, wail;
    return Render(1.5f, [&](float t) {
        float cutoff = 200 + 7000 * std::exp(-t / 0.25f);
        float n = SvfStep(roar, NextNoise(noise), cutoff, 0.2f).low * std::exp(-t / 0.5f);
        float c = NextNoise(noise);
        c = SvfStep(crackle, c * c * c, 2500, 0.3f).band * std::exp(-t / 0.3f) * 2.0f;
        float b = std::sin(kTwoPi * boom.Next(30 + 70 * std::exp(-t / 0.15f))) * std::exp(-t / 0.45f);
        float wf = 80 + 520 * std::exp(-t / 0.35f);
        float w = SawWave(wail.Next(wf), wf / kSampleRate) * 0.25f * std::exp(-t / 0.4f);
        return std::tanh(1.5f * (n * 0.9f + c * 0.4f + b * 0.9f + w));
    });
}

Samples Healing() {
    // A warm upward shimmer.
    Patch bell;
    PresetPatch("bell", bell);
    bell.fmIndex = 1.2f;
    Samples out;
    const float notes[5] = {79, 83, 86, 91, 95};
    for (int k = 0; k < 5; ++k) {
        Samples n;
        RenderNote(bell, notes[k], 0.8f, 0.2f, 400 + k, n);
        AddInto(out, n, k * 0.045f, 0.6f);
    }
    Sweep rise;
    Samples glide = Render(0.45f, [&](float t) {
        float f = 500 + 1400 * (t / 0.45f);
        return std::sin(kTwoPi * rise.Next(f)) * std::sin(3.14159f * t / 0.45f) * (0.7f + 0.3f * std::sin(kTwoPi * 18 * t));
    });
    AddInto(out, glide, 0.0f, 0.3f);
    return out;
}

Samples BeamHum() {
    // One loop of 2 s: every partial and every sweep makes whole cycles in it,
    // and the noise is filtered over three passes of a periodic table, so the
    // last sample runs into the first. The hum is a low buzz in two slightly
    // different voices that beat slowly, with a breath of noise whose colour
    // drifts up and down: it moves, so the ear stops noticing it, and there is
    // no steady tone high up to sit on one band for a whole game.
    const int period = kSampleRate * 2;
    NoiseSource noise{0xBEA4u};
    Samples table(period);
    for (float& v : table) v = NextNoise(noise);
    Svf air, body;
    Samples airNoise(period), bodyNoise(period);
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < period; ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            // The air's centre drifts between about 900 Hz and 2.5 kHz, once a loop.
            float centre = 1700 + 800 * std::sin(kTwoPi * 0.5f * t);
            airNoise[i] = SvfStep(air, table[i], centre, 0.35f).band;
            bodyNoise[i] = SvfStep(body, table[i], 600, 0.5f).band;
        }
    Samples out(period);
    for (int i = 0; i < period; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        // 110 Hz and 110.5 Hz (220 and 221 cycles a loop): a slow beat, once a loop.
        float buzz = 0;
        for (int h = 1; h <= 12; ++h) {
            float weight = 1.0f / std::pow(static_cast<float>(h), 1.6f);
            buzz += weight * (std::sin(kTwoPi * 110 * h * t + h * 0.7f) + std::sin(kTwoPi * 110.5f * h * t + h * 1.9f));
        }
        float wobble = 0.8f + 0.2f * std::sin(kTwoPi * 6 * t);  // 12 wobbles per loop
        float swell = 0.75f + 0.25f * std::sin(kTwoPi * 1.5f * t);
        out[i] = buzz * 0.25f * wobble + airNoise[i] * 0.09f * swell + bodyNoise[i] * 0.16f * wobble;
    }
    float highest = 0;
    for (float v : out) highest = std::max(highest, std::fabs(v));
    for (float& v : out) v *= 0.7f / highest;
    return out;
}

Samples StarAppear() {
    // A soft rising shing.
    Sweep osc;
    Patch bell;
    PresetPatch("bell", bell);
    bell.fmIndex = 1.0f;
    Samples out = Render(0.09f, [&](float t) {
        float f = 700 + 2000 * (t / 0.09f);
        return std::sin(kTwoPi * osc.Next(f)) * std::sin(3.14159f * t / 0.09f) * 0.6f;
    });
    Samples ring;
    RenderNote(bell, 93, 0.6f, 0.05f, 500, ring);
    AddInto(out, ring, 0.07f, 0.5f);
    return out;
}

Samples StarBreak() {
    // A muffled pop: a falling thump and a puff of dark noise that closes down
    // fast. Long runs of these follow each other, so it stays short and low:
    // nothing above a few kilohertz, no hiss left ringing.
    NoiseSource noise{0x57A2u};
    Svf puff, smooth;
    Sweep thump;
    return Render(0.32f, [&](float t) {
        float n = SvfStep(puff, NextNoise(noise), 250 + 2600 * std::exp(-t / 0.035f), 0.2f).low * std::exp(-t / 0.07f);
        float f = 70 + 160 * std::exp(-t / 0.03f);
        float b = std::sin(kTwoPi * thump.Next(f)) * std::exp(-t / 0.08f);
        float x = std::tanh(1.4f * (n * 0.9f + b * 0.8f));
        return SvfStep(smooth, x, 3000, 0.0f).low;
    });
}

Samples MenuSelect() {
    Sweep osc;
    return Render(0.06f, [&](float t) {
        float f = 1320;
        return (SquareWave(osc.Next(f), f / kSampleRate, 0.5f) * 0.3f + std::sin(kTwoPi * f * t) * 0.7f) *
               std::exp(-t / 0.02f);
    });
}

Samples MenuTwoTone(float first, float second) {
    Patch tone;
    PresetPatch("chip", tone);
    tone.pulseWidth = 0.5f;
    tone.cutoff = 4000;
    Patch bell;
    PresetPatch("bell", bell);
    bell.fmIndex = 0.8f;
    Samples out;
    Samples a, b, c, d;
    RenderNote(tone, first, 0.8f, 0.05f, 600, a);
    RenderNote(tone, second, 0.8f, 0.08f, 601, b);
    RenderNote(bell, first, 0.6f, 0.05f, 602, c);
    RenderNote(bell, second, 0.6f, 0.08f, 603, d);
    AddInto(out, a, 0.0f, 0.4f);
    AddInto(out, c, 0.0f, 0.6f);
    AddInto(out, b, 0.065f, 0.4f);
    AddInto(out, d, 0.065f, 0.6f);
    out.resize(std::min<size_t>(out.size(), static_cast<size_t>(0.32f * kSampleRate)));
    return out;
}

// The sound at its intended level (content/sound/levels.txt), after the fades.
void Save(Workshop& shop, const std::map<std::string, std::string>& levels, const std::string& path, Samples samples,
          float peak, bool looped = false) {
    // No constant offset: it would only eat headroom in the mix. Taken out
    // before the fades, so the sound still starts and ends in silence.
    double sum = 0;
    for (float v : samples) sum += v;
    const float offset = samples.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(samples.size()));
    for (float& v : samples) v -= offset;
    if (!looped) Finish(samples, peak);
    const std::string level = Lookup(shop, levels, path);
    const Loudness set = SetEffectLoudness(samples, 1, kSampleRate, std::atof(level.c_str()));
    // Mono plays on both sides of the mix at the same level.
    if (set.truePeakDb > -1) shop.errors.push_back(path + ": true peak " + std::to_string(set.truePeakDb) + " dBTP");
    std::vector<uint8_t> bytes = EncodeVorbis(samples, 1, kSampleRate, 0.45f);
    if (bytes.empty()) {
        shop.errors.push_back(path + ": the Vorbis encoder refused the settings");
        return;
    }
    SaveBytes(shop, path, bytes);
}

}  // namespace

void MakeSoundEffects(Workshop& shop) {
    const auto levels = ReadTable(shop, "sound/levels.txt");
    Save(shop, levels, "game/sebeamact.ogg", StarFire(), 0.5f);
    Save(shop, levels, "game/sebeambreak.ogg", ShotBreak(), 0.55f);
    Save(shop, levels, "game/sebossdamage.ogg", BossDamage(), 0.55f);
    Save(shop, levels, "game/secombo.ogg", Combo(), 0.8f);
    Save(shop, levels, "game/sedeath.ogg", Death(), 0.75f);
    Save(shop, levels, "game/sehealing.ogg", Healing(), 0.7f);
    Save(shop, levels, "game/selaser.ogg", BeamHum(), 0.7f, true);
    Save(shop, levels, "game/sestaract.ogg", StarAppear(), 0.4f);
    Save(shop, levels, "game/sestarbreak.ogg", StarBreak(), 0.7f);
    Save(shop, levels, "system/seselect.ogg", MenuSelect(), 0.5f);
    Save(shop, levels, "system/seok.ogg", MenuTwoTone(81, 88), 0.6f);
    Save(shop, levels, "system/secancel.ogg", MenuTwoTone(76, 69), 0.55f);
}
