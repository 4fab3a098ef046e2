// game_assets.h -- the pictures and sounds of a game, loaded at its start and
// released at its end.
#pragma once
#include "platform/image.h"
#include "platform/sound.h"

struct GameImages {
    ImageHandle chara = nullptr, status = nullptr, text = nullptr;  // the three sheets
    ImageHandle ship[3] = {};
    ImageHandle beam = nullptr;
    ImageHandle healItem = nullptr;
    ImageHandle star = nullptr;
    ImageHandle shot[3] = {};       // small, medium, large
    ImageHandle boss = nullptr;
    ImageHandle lifeIcon = nullptr;
    ImageHandle fragment[3] = {};   // streak, chip, ring piece
    ImageHandle countGlyph[11] = {};  // '/', then '0'...'9'
    ImageHandle label = nullptr;
    ImageHandle scoreDigit[10] = {};
    ImageHandle popupDigit[10] = {};
    ImageHandle banner[12] = {};
    ImageHandle caption[4] = {};    // rapid, speed, mirror, heal
};

struct GameSounds {
    SoundHandle fire = nullptr;        // a star's volley
    SoundHandle shotBreak = nullptr;
    SoundHandle bossDamage = nullptr;
    SoundHandle combo = nullptr;
    SoundHandle death = nullptr;
    SoundHandle healing = nullptr;
    SoundHandle beam = nullptr;        // loops for the whole game; silent until the beam is out
    SoundHandle starAppear = nullptr;
    SoundHandle starBreak = nullptr;
};

extern GameImages gameImages;
extern GameSounds gameSounds;

void LoadGameAssets();
void ReleaseGameAssets();
// Plays a game sound once from its start.
void PlayOnce(SoundHandle sound);
