// synth.cpp -- oscillators, envelopes, the state-variable filter, instrument patches and the drum kit.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "noise.h"

// Turns notes and drum letters into mono samples appended to the caller's buffer. A Patch is
// started by PresetPatch, which resets it, and then adjusted by SetPatchValue, so they have to run
// in that order. RenderNote takes each sample through oscillators, sub and noise, saturation, the
// low-pass filter and the envelope; RenderDrum builds hits from sines, squares and noise with the
// same filter. Phases, filter memory and noise state advance by one step per sample, so samples
// must be made in order, and the same arguments give the same sound.
float NoteFrequency(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

namespace {

// Polynomial correction that takes the alias out of a jump in a waveform.
float PolyBlep(float t, float dt) {
    // Just after the jump. At t = 0 this gives -1 and at t = dt it reaches 0, so the correction
    // joins the untouched part of the wave without a step.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    // Just before the jump, the mirror image: 0 at 1 - dt, rising towards +1 as the phase nears 1.
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Using floor rather than a cast brings negative values into range too: -0.25 becomes 0.75.
float Wrap01(float x) { return x - std::floor(x); }

}  // namespace

// The ramp falls from 1 to -1 at the wrap. At phase 0 the sum is -1 - (-1) = 0, the middle of that
// fall, which is what softens it.
float SawWave(float phase, float step) { return 2.0f * phase - 1.0f - PolyBlep(phase, step); }

float SquareWave(float phase, float step, float width) {
    float v = phase < width ? 1.0f : -1.0f;
    // The rise sits at phase 0 and the fall at phase == width, so the second correction shifts the
    // phase until the fall lands on 0: with width 0.25, phase 0.25 becomes Wrap01(1.0) = 0. The
    // signs differ because one edge goes up and the other down.
    return v + PolyBlep(phase, step) - PolyBlep(Wrap01(phase + 1.0f - width), step);
}

// Starts at +1, reaches -1 at phase 0.5 and climbs back. It has corners but no jumps, so it needs
// no PolyBlep.
float TriangleWave(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

float Adsr(float t, float gate, float attack, float decay, float sustain, float release) {
    // Level while the note is held. An attack of zero never reaches the division, since u < attack
    // is then false from the first sample.
    auto held = [&](float u) {
        if (u < attack) return u / attack;
        // The factor 5 makes `decay` the time in which the distance to sustain shrinks to e^-5,
        // about 0.7 percent.
        return sustain + (1.0f - sustain) * std::exp(-(u - attack) * 5.0f / std::max(decay, 1e-4f));
    };
    if (t < gate) return held(t);
    // The release starts from whatever level the gate closed at. With a 0.1 s attack and a 0.05 s
    // gate it falls from 0.5, so a short note does not jump.
    return held(gate) * std::exp(-(t - gate) * 5.0f / std::max(release, 1e-4f));
}

SvfCoefficients SvfCoefficientsFor(float cutoff, float resonance) {
    // The upper limit, 19845 Hz, stays below half the sample rate, where the tangent below would
    // run off to infinity.
    cutoff = std::clamp(cutoff, 20.0f, kSampleRate * 0.45f);
    float g = std::tan(3.14159265f * cutoff / kSampleRate);
    // Damping runs from 2 at no resonance down to 0.04 at full, never 0, so some loss always
    // remains in the loop.
    float k = 2.0f - 1.96f * std::clamp(resonance, 0.0f, 1.0f);
    float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
    return {k, a1, a2, a3};
}

SvfOut SvfRun(Svf& f, const SvfCoefficients& c, float in) {
    // v1 is the band output and v2 the low one, both solved from the stored state and the new
    // input without a sample of delay. The high output is what remains of the input after taking
    // off the other two.
    float v3 = in - f.ic2;
    float v1 = c.a1 * f.ic1 + c.a2 * v3;
    float v2 = f.ic2 + c.a2 * f.ic1 + c.a3 * v3;
    // Both memories are updated for the next sample, so a filter needs its own Svf and exactly one
    // call per sample.
    f.ic1 = 2 * v1 - f.ic1;
    f.ic2 = 2 * v2 - f.ic2;
    return {v2, v1, in - c.k * v1 - v2};
}

SvfOut SvfStep(Svf& f, float in, float cutoff, float resonance) {
    // Works out a tangent on every call. That suits the drums, some of which move the cutoff each
    // sample; RenderNote keeps its coefficients for a while instead.
    return SvfRun(f, SvfCoefficientsFor(cutoff, resonance), in);
}

float NextNoise(NoiseSource& noise) {
    // The shifts and xors turn a zero state into zero again, which would give a constant -1. The
    // callers here set the lowest bit of the seed for that reason.
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    // Dividing by 2^31 spreads the 32-bit range over 0 to 2, and the subtraction centres it on
    // zero.
    return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

// ---------------------------------------------------------------- patches

bool PresetPatch(const std::string& name, Patch& p) {
    // Clears earlier edits, even when the name turns out to be unknown. Fields a preset does not
    // mention keep the defaults of the struct.
    p = Patch{};
    if (name == "bass") {  // round, punchy saw bass
        p.wave = "saw";
        p.sub = 0.6f;
        p.attack = 0.003f, p.decay = 0.25f, p.sustain = 0.6f, p.release = 0.06f;
        // At note 60 and full velocity the filter opens at 380 * 2^2.2, about 1750 Hz, and sinks
        // towards 380 Hz as the filter envelope dies.
        p.cutoff = 380, p.resonance = 0.25f, p.envAmount = 2.2f, p.filterDecay = 0.12f, p.keyTrack = 0.6f;
        p.drive = 0.3f;
    } else if (name == "acid") {  // squelchy resonant bass
        p.wave = "saw";
        p.attack = 0.002f, p.decay = 0.2f, p.sustain = 0.5f, p.release = 0.05f;
        p.cutoff = 300, p.resonance = 0.7f, p.envAmount = 3.2f, p.filterDecay = 0.15f, p.keyTrack = 0.5f;
        p.drive = 0.5f;
    } else if (name == "subbass") {
        p.wave = "sine";
        p.sub = 0.0f;
        p.attack = 0.004f, p.decay = 0.4f, p.sustain = 0.85f, p.release = 0.08f;
        p.drive = 0.2f;
        p.cutoff = 2000;
    } else if (name == "pad") {  // wide supersaw chords
        p.wave = "supersaw";
        // Five voices at -0.14, -0.07, 0, 0.07 and 0.14 semitones.
        p.voices = 5, p.detune = 0.14f;
        p.attack = 0.35f, p.decay = 1.2f, p.sustain = 0.8f, p.release = 0.7f;
        p.cutoff = 1400, p.resonance = 0.1f, p.envAmount = 0.6f, p.filterDecay = 1.0f, p.keyTrack = 0.3f;
        p.gain = 0.6f;
    } else if (name == "strings") {
        p.wave = "supersaw";
        p.voices = 3, p.detune = 0.08f;
        p.attack = 0.18f, p.decay = 0.8f, p.sustain = 0.85f, p.release = 0.45f;
        p.cutoff = 2400, p.resonance = 0.05f, p.keyTrack = 0.4f;
        p.vibrato = 0.08f, p.vibratoRate = 5.2f, p.vibratoDelay = 0.3f;
        p.gain = 0.6f;
    } else if (name == "lead") {  // bright singing lead
        p.wave = "square";
        p.pulseWidth = 0.35f;
        p.attack = 0.01f, p.decay = 0.3f, p.sustain = 0.75f, p.release = 0.12f;
        p.cutoff = 2600, p.resonance = 0.2f, p.envAmount = 1.0f, p.filterDecay = 0.25f, p.keyTrack = 0.5f;
        p.vibrato = 0.18f, p.vibratoRate = 5.6f, p.vibratoDelay = 0.22f;
        p.gain = 0.55f;
    } else if (name == "sawlead") {
        p.wave = "supersaw";
        p.voices = 3, p.detune = 0.09f;
        p.attack = 0.008f, p.decay = 0.3f, p.sustain = 0.8f, p.release = 0.15f;
        p.cutoff = 3200, p.resonance = 0.15f, p.envAmount = 0.8f, p.filterDecay = 0.3f;
        p.vibrato = 0.15f, p.vibratoRate = 5.8f, p.vibratoDelay = 0.2f;
        p.gain = 0.5f;
    } else if (name == "pluck") {  // short filtered saw for arpeggios
        p.wave = "saw";
        // With no sustain the note dies within about 0.18 s however long the gate is; the same
        // holds for the bell with its longer decay.
        p.attack = 0.002f, p.decay = 0.18f, p.sustain = 0.0f, p.release = 0.1f;
        p.cutoff = 700, p.resonance = 0.3f, p.envAmount = 3.0f, p.filterDecay = 0.09f;
        p.gain = 0.6f;
    } else if (name == "bell") {  // glassy FM bell
        p.wave = "fm";
        // A modulator at 3.5 times the pitch puts partials off the harmonic series, which gives
        // the metallic ring. The ratio of 1 in epiano keeps them harmonic.
        p.fmRatio = 3.5f, p.fmIndex = 2.4f, p.fmDecay = 0.5f;
        p.attack = 0.002f, p.decay = 1.4f, p.sustain = 0.0f, p.release = 0.8f;
        // No key tracking and no filter envelope, so only velocity moves the cutoff.
        p.cutoff = 9000, p.keyTrack = 0;
        p.gain = 0.5f;
    } else if (name == "epiano") {  // soft FM electric piano
        p.wave = "fm";
        p.fmRatio = 1.0f, p.fmIndex = 1.4f, p.fmDecay = 0.35f;
        p.attack = 0.003f, p.decay = 1.2f, p.sustain = 0.25f, p.release = 0.35f;
        p.cutoff = 5000, p.keyTrack = 0;
        p.gain = 0.6f;
    } else if (name == "chip") {  // plain square, arcade style
        p.wave = "square";
        p.pulseWidth = 0.25f;
        p.attack = 0.002f, p.decay = 0.1f, p.sustain = 0.6f, p.release = 0.05f;
        p.cutoff = 6000, p.keyTrack = 0;
        p.gain = 0.4f;
    } else if (name == "flute") {
        p.wave = "triangle";
        p.noise = 0.04f;
        p.attack = 0.06f, p.decay = 0.4f, p.sustain = 0.8f, p.release = 0.2f;
        p.cutoff = 3000, p.keyTrack = 0.3f;
        p.vibrato = 0.12f, p.vibratoRate = 5.0f, p.vibratoDelay = 0.3f;
        p.gain = 0.8f;
    } else if (name == "brass") {
        p.wave = "saw";
        p.attack = 0.04f, p.decay = 0.4f, p.sustain = 0.7f, p.release = 0.15f;
        p.cutoff = 900, p.resonance = 0.1f, p.envAmount = 1.6f, p.filterDecay = 0.25f, p.keyTrack = 0.6f;
        p.vibrato = 0.06f;
        p.gain = 0.5f;
    } else {
        return false;
    }
    return true;
}

bool SetPatchValue(Patch& p, const std::string& key, const std::string& value) {
    // Handled before the number is parsed, since the value is text. Names are not checked here;
    // RenderNote plays one it does not recognise as a saw.
    if (key == "wave") {
        p.wave = value;
        return true;
    }
    char* end = nullptr;
    float v = std::strtof(value.c_str(), &end);
    // Nothing numeric at the start of the value. Text after a number is ignored, so "0.3s" reads
    // as 0.3.
    if (end == value.c_str()) return false;
    // Maps the spelling used in music files to the field it sets, built once on the first call.
    // Some spellings are close: "vibrato" is the depth and "vibrate" the rate.
    static const std::map<std::string, float Patch::*> fields = {
        {"detune", &Patch::detune},   {"pw", &Patch::pulseWidth},        {"fmratio", &Patch::fmRatio},
        {"fmindex", &Patch::fmIndex}, {"fmdecay", &Patch::fmDecay},      {"sub", &Patch::sub},
        {"noise", &Patch::noise},     {"attack", &Patch::attack},        {"decay", &Patch::decay},
        {"sustain", &Patch::sustain}, {"release", &Patch::release},      {"cutoff", &Patch::cutoff},
        {"reso", &Patch::resonance},  {"env", &Patch::envAmount},        {"fdecay", &Patch::filterDecay},
        {"keytrack", &Patch::keyTrack}, {"vibrato", &Patch::vibrato},    {"vibrate", &Patch::vibratoRate},
        {"vibdelay", &Patch::vibratoDelay}, {"drive", &Patch::drive},    {"gain", &Patch::gain},
        {"slide", &Patch::slideFrom}, {"slidetime", &Patch::slideTime},
    };
    if (key == "voices") {
        // The only integer field, so it is kept out of the table. Fractions are cut off and the
        // result is at least 1: "2.7" gives 2 and "0" gives 1.
        p.voices = std::max(1, static_cast<int>(v));
        return true;
    }
    auto found = fields.find(key);
    if (found == fields.end()) return false;
    p.*(found->second) = v;
    return true;
}

void RenderNote(const Patch& p, float midi, float velocity, float gate, uint32_t seed, std::vector<float>& out) {
    // After 1.5 release times the envelope is down to e^-7.5, under a thousandth, so little is
    // lost by stopping. A 0.5 s gate with a 0.1 s release makes 0.65 s, about 28,666 samples.
    int length = static_cast<int>((gate + p.release * 1.5f) * kSampleRate) + 1;
    int voices = p.wave == "supersaw" ? std::max(1, p.voices) : 1;
    std::vector<float> phases(voices), ratios(voices, 1.0f);
    Rng rng = MakeRng(seed);
    for (int v = 0; v < voices; ++v) {
        // Random phases keep supersaw voices from starting in step and stacking their jumps. A
        // single voice starts at 0.
        phases[v] = voices > 1 ? NextFloat(rng) : 0.0f;
        // Spreads the voices evenly from -detune to +detune semitones. The test also keeps voices
        // - 1 from being zero.
        if (voices > 1) ratios[v] = std::pow(2.0f, p.detune * (2.0f * v / (voices - 1) - 1.0f) / 12.0f);
    }
    // The name is compared once here rather than per sample. "supersaw" matches none of the tests
    // and stays Saw, differing only in its voice count.
    enum class Wave { Saw, Square, Triangle, Sine, Fm, Noise } wave = Wave::Saw;
    if (p.wave == "square") wave = Wave::Square;
    else if (p.wave == "triangle") wave = Wave::Triangle;
    else if (p.wave == "sine") wave = Wave::Sine;
    else if (p.wave == "fm") wave = Wave::Fm;
    else if (p.wave == "noise") wave = Wave::Noise;
    float subPhase = 0, modPhase = 0;
    NoiseSource noise{static_cast<uint32_t>(seed * 2654435761u) | 1u};
    Svf filter;
    // Filled at i = 0, before the first SvfRun reads them.
    SvfCoefficients coefficients{};
    // The buffer may already hold earlier notes; this one is written after them.
    size_t base = out.size();
    out.resize(base + length);
    // Voices with unrelated phases add up by power rather than by height, so the square root keeps
    // loudness about even: 5 voices are scaled by 0.447.
    float norm = 1.0f / std::sqrt(static_cast<float>(voices));
    float driveK = 1.0f + p.drive * 4.0f;
    // Dividing by this makes an input of 1 come out as 1 again, so more drive changes the shape
    // without raising that peak.
    float driveNorm = std::tanh(driveK);
    // A steady note skips the power function on each sample and keeps the pitch and frequency set
    // below.
    bool bends = p.vibrato > 0 || p.slideFrom != 0;
    float pitch = midi, freq = NoteFrequency(midi);
    for (int i = 0; i < length; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        if (bends) {
            pitch = midi;
            // The vibrato fades in over 0.3 s once its delay has passed. With a delay of 0.22 s it
            // is absent until then, at half depth at 0.37 s and full at 0.52 s.
            if (p.vibrato > 0)
                pitch += p.vibrato * std::sin(kTwoPi * p.vibratoRate * t) *
                         std::clamp((t - p.vibratoDelay) / 0.3f, 0.0f, 1.0f);
            // Moves in a straight line to the written pitch. With slideFrom -2 and slideTime 0.04
            // the note is one semitone low at 0.02 s.
            if (p.slideFrom != 0) pitch += p.slideFrom * std::max(0.0f, 1.0f - t / std::max(p.slideTime, 1e-3f));
            freq = NoteFrequency(pitch);
        }
        float x = 0;
        for (int v = 0; v < voices; ++v) {
            float f = freq * ratios[v];
            float dt = f / kSampleRate;
            float ph = phases[v];
            switch (wave) {
                case Wave::Saw: x += SawWave(ph, dt); break;
                case Wave::Square: x += SquareWave(ph, dt, p.pulseWidth); break;
                case Wave::Triangle: x += TriangleWave(ph); break;
                case Wave::Sine: x += std::sin(kTwoPi * ph); break;
                case Wave::Fm: {
                    // The brightness falls from the full index to 15 percent of it, so a held tone
                    // keeps a little modulation: 1.4 settles at 0.21.
                    float index = p.fmIndex * (0.15f + 0.85f * std::exp(-t / std::max(p.fmDecay, 1e-3f)));
                    x += std::sin(kTwoPi * ph + index * std::sin(kTwoPi * modPhase));
                    break;
                }
                case Wave::Noise: x += NextNoise(noise); break;
            }
            // Adding up steps, rather than multiplying t by the frequency, keeps the wave
            // continuous while vibrato or a slide changes the pitch.
            phases[v] = Wrap01(ph + dt);
        }
        x *= norm;
        modPhase = Wrap01(modPhase + freq * p.fmRatio / kSampleRate);
        // Added after the voice scaling, so its level does not depend on the number of voices. Its
        // own phase runs at half the bent frequency and so follows slides and vibrato.
        if (p.sub > 0) {
            x += p.sub * std::sin(kTwoPi * subPhase);
            subPhase = Wrap01(subPhase + freq * 0.5f / kSampleRate);
        }
        if (p.noise > 0) x += p.noise * NextNoise(noise);
        if (p.drive > 0) x = std::tanh(x * driveK) / driveNorm;
        // The filter's coefficients move every 16 samples, fast enough for any envelope here.
        if (i % 16 == 0) {
            // Everything in the exponent is in octaves. With keyTrack 0.5, note 72 raises the
            // cutoff by half an octave; a velocity of 0.5 scales it by 0.875, so softer notes are
            // also duller.
            float cutoff = p.cutoff *
                           std::pow(2.0f, p.keyTrack * (pitch - 60.0f) / 12.0f +
                                              p.envAmount * std::exp(-t / std::max(p.filterDecay, 1e-3f))) *
                           (0.75f + 0.25f * velocity);
            coefficients = SvfCoefficientsFor(cutoff, p.resonance);
        }
        // Filtering after the saturation lets the cutoff tame the harmonics it added.
        x = SvfRun(filter, coefficients, x).low;
        float amp = Adsr(t, gate, p.attack, p.decay, p.sustain, p.release) * velocity * p.gain;
        // The last few milliseconds fade to exact silence, so no note ends in a click.
        float tailFade = std::min(1.0f, static_cast<float>(length - i) / 96.0f);
        out[base + i] = x * amp * tailFade;
    }
}

namespace {

// The six detuned square partials of a classic metallic cymbal.
float Metal(float t, float pitch) {
    static const float kPartials[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    float sum = 0;
    // The phase comes straight from t, which works because pitch stays constant through a hit. A
    // gliding pitch would need a running phase, as in the kick.
    for (float f : kPartials) sum += (Wrap01(t * f * pitch) < 0.5f) ? 1.0f : -1.0f;
    return sum / 6.0f;
}

}  // namespace

// This list has to match the cases in RenderDrum; a new drum needs both.
bool IsDrum(char kind) { return std::string("kschotmxrbz").find(kind) != std::string::npos; }

bool RenderDrum(char kind, float velocity, float beat, uint32_t seed, std::vector<float>& out) {
    // Setting the lowest bit means seeds 2 and 3 give the same noise.
    NoiseSource noise{seed | 1u};
    Svf f1, f2;
    // Appends `seconds` of sound, calling `sample` once per time step in order. The lambdas rely
    // on that, since they advance phase, noise and the filters by reference.
    auto render = [&](float seconds, auto sample) {
        int length = static_cast<int>(seconds * kSampleRate);
        size_t base = out.size();
        out.resize(base + length);
        for (int i = 0; i < length; ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            // The last 128 samples, about 2.9 ms, ramp down, so a sound still ringing at the cut
            // does not stop abruptly.
            float fade = std::min(1.0f, static_cast<float>(length - i) / 128.0f);
            out[base + i] = sample(t) * velocity * fade;
        }
    };
    float phase = 0;
    switch (kind) {
        case 'k':
            render(0.5f, [&](float t) {
                // Drops from 166 Hz towards 46 Hz; most of the fall is over within 0.1 s, which
                // makes the thump.
                float f = 46 + 120 * std::exp(-t / 0.032f);
                phase += f / kSampleRate;
                float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.24f);
                float click = SvfStep(f1, NextNoise(noise), 3000, 0.1f).low * std::exp(-t / 0.004f) * 0.5f;
                return std::tanh(1.6f * body) * 0.95f + click;
            });
            return true;
        case 's':
            render(0.32f, [&](float t) {
                float tone = std::sin(kTwoPi * 188 * t) * std::exp(-t / 0.05f) * 0.55f +
                             std::sin(kTwoPi * 330 * t) * std::exp(-t / 0.03f) * 0.25f;
                // The noise outlasts both tones, 0.11 s against 0.05 and 0.03, so the tail of the
                // snare is nearly all hiss.
                float n = SvfStep(f1, NextNoise(noise), 1800, 0.1f).high;
                return tone + n * std::exp(-t / 0.11f) * 0.75f;
            });
            return true;
        case 'c':
            render(0.35f, [&](float t) {
                float env = 0;
                // Three short bursts at 0, 11 and 22 ms imitate several hands; the longer tail
                // starts at 30 ms.
                for (int k = 0; k < 3; ++k) {
                    float u = t - k * 0.011f;
                    if (u >= 0) env += std::exp(-u / 0.005f);
                }
                if (t > 0.03f) env += 0.7f * std::exp(-(t - 0.03f) / 0.13f);
                return SvfStep(f1, NextNoise(noise), 1300, 0.45f).band * env * 1.6f;
            });
            return true;
        case 'h':
        case 'o': {
            // Both hats share one recipe. The open one is cut at 2.5 decay times, still at about 8
            // percent, so it leans on the fade in render.
            float decay = kind == 'h' ? 0.035f : 0.24f;
            render(kind == 'h' ? 0.14f : 0.6f, [&](float t) {
                float x = Metal(t, 1.6f) * 0.7f + NextNoise(noise) * 0.5f;
                x = SvfStep(f1, x, 7500, 0.2f).high;
                return x * std::exp(-t / decay) * (kind == 'h' ? 0.4f : 0.28f);
            });
            return true;
        }
        case 'r':
            render(1.4f, [&](float t) {
                float x = Metal(t, 2.3f) * 0.6f + NextNoise(noise) * 0.25f;
                x = SvfStep(f1, x, 5200, 0.3f).band;
                // A 20 ms ping over a 0.45 s ring; the weights add up to 1 at the start.
                return x * (0.6f * std::exp(-t / 0.45f) + 0.4f * std::exp(-t / 0.02f)) * 0.5f;
            });
            return true;
        case 'x':
            render(2.2f, [&](float t) {
                float x = Metal(t, 1.3f) * 0.35f + NextNoise(noise) * 0.8f;
                x = SvfStep(f1, x, 4200, 0.1f).high;
                // A second filter state is needed because each Svf remembers its own signal.
                x = SvfStep(f2, x, 12000, 0.0f).low;
                return x * (0.7f * std::exp(-t / 0.65f) + 0.3f * std::exp(-t / 0.05f)) * 0.6f;
            });
            return true;
        case 't':
        case 'm': {
            // The glide starts at 1.6 times the base, so the low tom falls from about 147 to 92
            // Hz.
            float base = kind == 't' ? 92.0f : 146.0f;
            render(0.5f, [&](float t) {
                float f = base * (1.0f + 0.6f * std::exp(-t / 0.05f));
                phase += f / kSampleRate;
                float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.22f);
                float n = SvfStep(f1, NextNoise(noise), 900, 0.2f).band * std::exp(-t / 0.03f) * 0.4f;
                return std::tanh(1.4f * body) * 0.85f + n;
            });
            return true;
        }
        case 'b':
            render(1.8f, [&](float t) {
                float f = 44 + 30 * std::exp(-t / 0.08f);
                phase += f / kSampleRate;
                // The saturation squares off the sine, adding overtones to a very low note.
                return std::tanh(2.0f * std::sin(kTwoPi * phase)) * std::exp(-t / 0.7f) * 0.8f;
            });
            return true;
        case 'z':
            render(beat, [&](float t) {
                // Runs from 0 to 1 over the beat. A beat of zero makes no samples, so this
                // division is not reached.
                float u = t / beat;
                // The band climbs from 1500 to 10500 Hz while the level grows with the cube:
                // halfway it is at 3750 Hz and an eighth of the level.
                float x = SvfStep(f1, NextNoise(noise), 1500 + 9000 * u * u, 0.3f).band;
                return x * u * u * u * 0.9f;
            });
            return true;
        default:
            // Nothing has been appended to out at this point.
            return false;
    }
}
