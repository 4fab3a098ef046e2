// sound.h -- sounds and music: loading, playing, volume, and the mixer.
//
// Ogg Vorbis files are read through the resource file layer and either
// decoded whole into memory or kept compressed and decoded while they play
// (streaming). Each sound has a number of play buffers (the game uses 3), so
// that many plays of it may overlap. Our own mixer runs in the SDL audio
// callback; when no audio device can be opened it keeps running silently,
// advanced by the clock, so that playing tests and the ends of pieces behave
// as they would with sound. Handles are plain pointers; nullptr is the handle
// of a sound that failed to load: it plays nothing and is never playing.
#pragma once
#include <cstdint>

enum class SoundLoadMode { Decode, Stream };
// Which of the player's two volumes a sound follows.
enum class SoundKind { Effect, Music };

struct Sound;
using SoundHandle = Sound*;

// Opens the audio device (unless `wantDevice` is false). When the device does
// not open, warns once on stderr and carries on silently. True when a device is open.
bool StartAudio(bool wantDevice);
void StopAudio();
// Silent mode only: advance every play to the time `nowMs` of the millisecond
// clock (the first call only sets the starting point). Does nothing with a device.
void UpdateSilentAudio(uint32_t nowMs);

// The mode applies to sounds loaded after it is set.
void SetSoundLoadMode(SoundLoadMode mode);
SoundHandle LoadSound(const char* path, int playBuffers);
// While on, sounds loaded in decode mode keep their decoded samples, by path,
// and later loads copy them. For a process that plays many replays.
void KeepDecodedSounds(bool on);
// Decodes a sound into that store without loading it; false when it does not decode.
bool KeepDecodedSound(const char* path);
// Starts a play from the beginning on a free play buffer (when all are busy,
// the one that started first is restarted). Looped plays repeat from the start.
void PlaySound(SoundHandle sound, bool looped);
// Stops every play of the sound.
void StopSound(SoundHandle sound);
bool IsSoundPlaying(SoundHandle sound);
// Volume on the scale 0...10000: hundredths of a decibel above -100 dB,
// 10000 full, 0 silent. Values outside are clamped. New sounds start at 10000.
void SetSoundVolume(SoundHandle sound, int volume);
int GetSoundVolume(SoundHandle sound);
// New sounds are effects.
void SetSoundKind(SoundHandle sound, SoundKind kind);
// The player's music and effects volumes: gains (0 silent ... 1 full) on top
// of each sound's own volume, so fades and levels keep their proportions.
void SetMixVolumes(float musicGain, float effectsGain);
// Stops and frees the sound.
void ReleaseSound(SoundHandle sound);

// Watching at speed: while thinning is on, an effect that has already
// started since the last NoteSoundFrame() is not started again, so four game
// frames to one shown do not pile up four times the effects. Music is never thinned.
void SetEffectThinning(bool on);
void NoteSoundFrame();

// A video export pulls the mix itself, in step with the frames it writes:
// with offline mixing on, neither a device nor the clock moves the plays on.
void SetOfflineMixing(bool on);
// The next `frames` stereo frames of the mix (offline mixing).
void MixOffline(int16_t* out, int frames);

// For level meters: the last `count` (at most kRecentMixFrames) frames the mix
// put out, as mono samples in -1...1, oldest first. Returns how many were
// mixed; the rest, at the front, read 0. Without an audio device nothing is
// mixed (plays are only moved on by the clock), so there is nothing to show.
constexpr int kRecentMixFrames = 2048;
int RecentMix(float* samples, int count);
