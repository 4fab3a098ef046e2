// system_assets.cpp -- loading and releasing the system sounds and background.
#include "screens/system_assets.h"

#include "frame/draw_helpers.h"

// Holds the backdrop and interface sounds as program-wide handles, null until loaded and null
// again after release. Loading must come before a menu draws or plays them.
SystemSounds systemSounds;
ImageHandle systemBackground = nullptr;

void LoadSystemAssets() {
    systemBackground = LoadKeyedImage("data/res/system/back.jpg");
    // Matched to the paths by index: i = 1 loads seok.ogg into ok. A further sound needs an entry
    // in both arrays, a higher loop count and its own release.
    SoundHandle SystemSounds::*const order[] = {&SystemSounds::select, &SystemSounds::ok, &SystemSounds::cancel};
    const char* const paths[] = {"data/res/system/seselect.ogg", "data/res/system/seok.ogg",
                                 "data/res/system/secancel.ogg"};
    for (int i = 0; i < 3; ++i) {
        SetSoundLoadMode(SoundLoadMode::Decode);
        systemSounds.*order[i] = LoadSound(paths[i], 3);
    }
    for (SoundHandle SystemSounds::*slot : order) SetSoundVolume(systemSounds.*slot, 9375);
}

void ReleaseSystemAssets() {
    ReleaseImage(systemBackground);
    systemBackground = nullptr;
    ReleaseSound(systemSounds.select);
    ReleaseSound(systemSounds.ok);
    ReleaseSound(systemSounds.cancel);
    systemSounds = {};
}

void PlaySystemSound(SoundHandle sound) { PlaySound(sound, false); }
