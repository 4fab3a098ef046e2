// synth.h -- the synthesiser: oscillators, envelopes, a state-variable filter, instrument patches and drums.
//
// Everything renders offline, one note at a time, into float buffers at
// kSampleRate; the sequencer and the sound effects mix the notes themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 44100;
constexpr float kTwoPi = 6.28318530718f;

// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
float NoteFrequency(float midi);

// ---------------------------------------------------------------- building blocks

// Band-limited sawtooth and square from a phase in [0, 1) and its step per sample.
float SawWave(float phase, float step);
float SquareWave(float phase, float step, float width);
float TriangleWave(float phase);

// Attack, decay to sustain, release after the gate closes (all in seconds).
float Adsr(float t, float gate, float attack, float decay, float sustain, float release);

// Zavalishin's topology-preserving state-variable filter.
struct Svf {
    float ic1 = 0, ic2 = 0;
};
struct SvfOut {
    float low, band, high;
};
// cutoff in Hz, resonance 0 (none) … 1 (near self-oscillation).
SvfOut SvfStep(Svf& f, float in, float cutoff, float resonance);
// The same with the coefficients worked out once for many samples.
struct SvfCoefficients {
    float k, a1, a2, a3;
};
SvfCoefficients SvfCoefficientsFor(float cutoff, float resonance);
SvfOut SvfRun(Svf& f, const SvfCoefficients& c, float in);

// Deterministic white noise in [-1, 1].
struct NoiseSource {
    uint32_t state = 0x12345678u;
};
float NextNoise(NoiseSource& noise);

// ---------------------------------------------------------------- instruments

struct Patch {
    std::string wave = "saw";  // saw, square, triangle, sine, supersaw, fm, noise
    int voices = 1;            // supersaw voices
    float detune = 0.12f;      // supersaw spread in semitones
    float pulseWidth = 0.5f;
    float fmRatio = 2, fmIndex = 2, fmDecay = 0.4f;  // fm: modulator ratio, depth and its decay (s)
    float sub = 0;      // sine an octave down, mixed in
    float noise = 0;    // white noise mixed in
    float attack = 0.005f, decay = 0.25f, sustain = 0.7f, release = 0.12f;
    float cutoff = 4000, resonance = 0.15f;  // low-pass
    float envAmount = 0;      // filter envelope depth in octaves
    float filterDecay = 0.2f;  // filter envelope decay (s)
    float keyTrack = 0.5f;     // 1: the cutoff follows the pitch fully
    float vibrato = 0, vibratoRate = 5.5f, vibratoDelay = 0.25f;  // depth in semitones
    float drive = 0;  // soft saturation before the filter
    float gain = 1;
    float slideFrom = 0;  // semitones the pitch glides from at the note's start
    float slideTime = 0.04f;
};

// A named starting patch; false when the name is unknown.
bool PresetPatch(const std::string& name, Patch& patch);
// Sets one field by its name (as written in the music files); false when unknown.
bool SetPatchValue(Patch& patch, const std::string& key, const std::string& value);

// One note: `gate` seconds held, then the release. Appends mono samples to out.
void RenderNote(const Patch& patch, float midi, float velocity, float gate, uint32_t seed, std::vector<float>& out);

// One drum hit by its letter: k kick, s snare, c clap, h closed hat, o open hat,
// t low tom, m high tom, x crash, r ride, b sub boom, z reverse swell (one beat of
// `beat` seconds long). False for an unknown letter.
bool RenderDrum(char kind, float velocity, float beat, uint32_t seed, std::vector<float>& out);
// True for the letters RenderDrum knows.
bool IsDrum(char kind);
