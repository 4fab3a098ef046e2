// music.cpp -- the music player.
#include "frame/music.h"

#include <cstring>

// Holds the single music piece and moves it between None, Playing and Fading. PlayMusic replaces
// whatever was loaded, and a fade ends in StopMusic, which releases the sound.
MusicPlayer music;

// Level 0.5 gives 0.5 to the fourth power, 0.0625, and so 9375 of 10000; level 0 gives 0 and level
// 1 gives 10000.
int VolumeForLevel(float level) {
    // Each step is rounded to single precision, as the game has always done it.
    float d = 1.0f - level;
    float d2 = d * d;
    float d4 = d2 * d2;
    return static_cast<int>((1.0 - static_cast<double>(d4)) * 10000.0);
}

void SetSoundLevel(SoundHandle sound, float level) { SetSoundVolume(sound, VolumeForLevel(level)); }

void StopMusic() {
    music.name[0] = '\0';
    if (music.piece) {
        StopSound(music.piece);
        ReleaseSound(music.piece);
    }
    music.piece = nullptr;
    music.fadeCount = 0;
    music.state = MusicState::None;
}

void PlayMusic(const char* fileName) {
    // A fading piece has an empty name, so asking for it again restarts it at full volume.
    if (std::strncmp(fileName, music.name, sizeof music.name) == 0) return;
    StopMusic();
    SetSoundLoadMode(SoundLoadMode::Stream);
    music.piece = LoadSound(fileName, 3);
    SetSoundKind(music.piece, SoundKind::Music);
    SetSoundVolume(music.piece, 10000);
    PlaySound(music.piece, true);
    music.state = MusicState::Playing;
    music.fadeCount = 0;
    std::strncpy(music.name, fileName, sizeof music.name - 1);
    music.name[sizeof music.name - 1] = '\0';
}

void FadeOutMusic() {
    if (music.state == MusicState::Fading) return;
    music.name[0] = '\0';
    music.fadeCount = 0;
    if (!music.piece) {
        music.state = MusicState::None;
        return;
    }
    SetSoundVolume(music.piece, 10000);
    music.state = MusicState::Fading;
}

void AdvanceMusicFader() {
    if (music.state != MusicState::Fading) return;
    ++music.fadeCount;
    // At count 33 the level is 0.5; at 66 it reaches 0, and the piece is then released.
    float x = static_cast<float>(1.0 - static_cast<double>(music.fadeCount) / kMusicFadeFrames);
    SetSoundLevel(music.piece, x);
    if (music.fadeCount >= kMusicFadeFrames) StopMusic();
}
