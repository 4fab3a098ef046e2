// music.h -- the one looping music piece, its fade-out, and the volume law.
#pragma once
#include <cstdint>

#include "platform/sound.h"

enum class MusicState { None, Playing, Fading };

struct MusicPlayer {
    SoundHandle piece = nullptr;  // loaded and playing
    char name[32] = {};           // what it was asked for with; emptied when it stops or starts fading
    MusicState state = MusicState::None;
    int32_t fadeCount = 0;        // frames of the running fade
};
extern MusicPlayer music;

constexpr int32_t kMusicFadeFrames = 66;

// Starts the piece looping, unless the same name is already playing.
void PlayMusic(const char* fileName);
// Lets the piece die away over 66 frames.
void FadeOutMusic();
void StopMusic();
// One frame of the fade; called by the frame pump.
void AdvanceMusicFader();
// Level 0.0 silent ... 1.0 full, by a quartic law on the kit's decibel scale.
int VolumeForLevel(float level);
void SetSoundLevel(SoundHandle sound, float level);
