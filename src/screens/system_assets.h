// system_assets.h -- the three interface sounds and the backdrop that the
// menus share, loaded once at start-up and released at shutdown.
#pragma once
#include "platform/image.h"
#include "platform/sound.h"

struct SystemSounds {
    SoundHandle select = nullptr;  // a cursor moved
    SoundHandle ok = nullptr;      // something opened, chosen or confirmed
    SoundHandle cancel = nullptr;  // something left or cancelled
};
extern SystemSounds systemSounds;
extern ImageHandle systemBackground;  // backdrop of the pause menu and the score screens

void LoadSystemAssets();
void ReleaseSystemAssets();
// Starts the sound once from its beginning, overlapping earlier plays.
void PlaySystemSound(SoundHandle sound);
