// level_meters.h -- the music room's meters: the sound that plays, in bands.
//
// Twenty-four columns of six pips, bass on the left and treble on the right,
// each lit by the level of its band in the last stretch of the mix, falling
// back slowly so the eye can follow. Only what the audio device was sent can
// be measured: without a device the columns stay dark.
#pragma once
#include <cstdint>

constexpr int kMeterColumns = 24;
constexpr int kMeterPips = 6;
constexpr int kMeterWindow = 2048;  // samples analysed per frame (about 46 ms)

// The level of each band, in dB against a full-scale sine and tilted 3 dB an
// octave about 500 Hz (as a spectrum meter shows music evenly), of `kMeterWindow`
// mono samples at 44100 Hz (Hann window; bands spaced evenly in pitch from
// 100 Hz to 16 kHz, the first taking the deep bass below it too). Silence
// reads far below any pip.
void MeasureBands(const float* samples, float bandsDb[kMeterColumns]);
// Pips lit by a level: none below -50 dB, all six from -20 dB.
int PipsForLevel(float db);

struct MeterState {
    int lit[kMeterColumns] = {};    // pips shown now
    int hold[kMeterColumns] = {};   // frames until the column may fall a pip
};
// A new frame's pips: a louder band lights at once, a quieter one falls a pip every third frame.
void StepMeters(MeterState& state, const int target[kMeterColumns]);
