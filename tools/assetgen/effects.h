// effects.h -- the mix's shared effects (reverb, ping-pong delay), the loop wrap and the final level.
//
// Buffers are interleaved stereo floats unless said otherwise.
#pragma once
#include <cstddef>
#include <vector>

// Room reverb (eight combs and four all-passes per side) of the mono mix of
// `in`; returns the wet signal only, as long as `in`.
std::vector<float> Reverb(const std::vector<float>& in, float roomSize, float damping);
// Echoes that bounce between left and right every `delayFrames`; wet only.
std::vector<float> PingPongDelay(const std::vector<float>& in, size_t delayFrames, float feedback, float damping);
// A loop played from its start again and again: what rings past loopFrames
// (reverb, echoes, released notes) is laid over the beginning, then the buffer
// is cut to loopFrames, so the last frame runs straight into the first.
void WrapTail(std::vector<float>& stereo, size_t loopFrames);
// Gentle soft clipping above `knee` of full scale, then scaling so the peak is `peak`.
void Master(std::vector<float>& samples, float knee, float peak);
// Cuts trailing near-silence (keeping `keepSeconds` after the last sound) and fades the end.
void TrimTail(std::vector<float>& samples, int channels, float threshold, float keepSeconds);
