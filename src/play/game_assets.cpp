// game_assets.cpp -- the game's sheets, their cells and the game sounds.
#include "play/game_assets.h"

#include "frame/draw_helpers.h"

// Fills two global structs with the pictures and sounds that the rest of the game draws and plays.
// LoadGameAssets loads three sheets, cuts the sprites out of them, then loads the sounds and
// starts the beam loop. ReleaseGameAssets gives everything back and nulls the handles, so it must
// follow the last use of any of them. One sound table drives loading, volume and release, so a new
// sound needs a field and a row there.
GameImages gameImages;
GameSounds gameSounds;

namespace {

struct GameSoundFile {
    // A pointer to member: it names a field of GameSounds, and gameSounds.*file.slot reaches the
    // handle itself.
    SoundHandle GameSounds::*slot;
    const char* path;
    int volume;
};

// The beam row has volume 0 because its loop is started at loading time and would otherwise be
// heard before the beam is out.
constexpr GameSoundFile kSounds[] = {
    {&GameSounds::fire, "data/res/game/sebeamact.ogg", 9375},
    {&GameSounds::shotBreak, "data/res/game/sebeambreak.ogg", 9744},
    {&GameSounds::bossDamage, "data/res/game/sebossdamage.ogg", 10000},
    {&GameSounds::combo, "data/res/game/secombo.ogg", 10000},
    {&GameSounds::death, "data/res/game/sedeath.ogg", 10000},
    {&GameSounds::healing, "data/res/game/sehealing.ogg", 10000},
    {&GameSounds::beam, "data/res/game/selaser.ogg", 0},
    {&GameSounds::starAppear, "data/res/game/sestaract.ogg", 9744},
    {&GameSounds::starBreak, "data/res/game/sestarbreak.ogg", 10000},
};

// The array is taken by reference, so its length is deduced and follows any change in GameImages.
template <size_t N>
void ReleaseAll(ImageHandle (&cells)[N]) {
    for (ImageHandle& cell : cells) {
        ReleaseImage(cell);
        cell = nullptr;
    }
}

void ReleaseOne(ImageHandle& image) {
    ReleaseImage(image);
    image = nullptr;
}

}  // namespace

void LoadGameAssets() {
    GameImages& g = gameImages;
    g.chara = LoadKeyedImage("data/res/game/chara.png");
    for (int i = 0; i < 3; ++i) g.ship[i] = CutCell(g.chara, 64 * i, 0, 64, 40);
    g.beam = CutCell(g.chara, 0, 40, 193, 7);
    g.healItem = CutCell(g.chara, 0, 50, 49, 49);
    g.star = CutCell(g.chara, 50, 50, 65, 63);
    g.shot[0] = CutCell(g.chara, 120, 50, 20, 21);
    g.shot[1] = CutCell(g.chara, 150, 50, 33, 35);
    g.shot[2] = CutCell(g.chara, 190, 50, 65, 63);
    g.boss = CutCell(g.chara, 260, 0, 193, 193);
    g.lifeIcon = CutCell(g.chara, 0, 120, 33, 30);
    g.fragment[0] = CutCell(g.chara, 40, 120, 17, 35);
    g.fragment[1] = CutCell(g.chara, 60, 120, 25, 23);
    g.fragment[2] = CutCell(g.chara, 90, 120, 25, 27);

    g.status = LoadKeyedImage("data/res/game/status.png");
    // The slash comes first, so digit d is at index d + 1: a 3 is cell 4, cut at x 88. The score
    // and pop-up digits below have no such shift.
    for (int i = 0; i < 11; ++i) g.countGlyph[i] = CutCell(g.status, 22 * i, 0, 22, 32);
    g.label = CutCell(g.status, 250, 0, 57, 23);
    for (int d = 0; d < 10; ++d) g.scoreDigit[d] = CutCell(g.status, 310 + 16 * d, 0, 16, 22);
    for (int i = 0; i < 10; ++i) g.popupDigit[i] = CutCell(g.status, 9 * i, 34, 9, 13);

    g.text = LoadKeyedImage("data/res/game/text.png");
    // The twelfth banner ends at 451 + 41 = 492, just above the captions, which start at 500.
    for (int i = 0; i < 12; ++i) g.banner[i] = CutCell(g.text, 0, 41 * i, 204, 41);
    for (int k = 0; k < 4; ++k) g.caption[k] = CutCell(g.text, 0, 500 + 32 * k, 121, 32);

    for (const GameSoundFile& file : kSounds) {
        SetSoundLoadMode(SoundLoadMode::Decode);
        gameSounds.*file.slot = LoadSound(file.path, 3);
    }
    for (const GameSoundFile& file : kSounds) SetSoundVolume(gameSounds.*file.slot, file.volume);
    // Started after the volumes are set, so the loop is silent from its first moment.
    PlaySound(gameSounds.beam, true);
}

void ReleaseGameAssets() {
    GameImages& g = gameImages;
    // Cells are released before the sheets they were cut from, so no cell outlives its sheet. A
    // new picture in GameImages needs its own line here.
    ReleaseAll(g.ship);
    ReleaseOne(g.beam);
    ReleaseOne(g.healItem);
    ReleaseOne(g.star);
    ReleaseAll(g.shot);
    ReleaseOne(g.boss);
    ReleaseOne(g.lifeIcon);
    ReleaseAll(g.fragment);
    ReleaseAll(g.countGlyph);
    ReleaseOne(g.label);
    ReleaseAll(g.scoreDigit);
    ReleaseAll(g.popupDigit);
    ReleaseAll(g.banner);
    ReleaseAll(g.caption);
    ReleaseOne(g.chara);
    ReleaseOne(g.status);
    ReleaseOne(g.text);
    for (const GameSoundFile& file : kSounds) {
        ReleaseSound(gameSounds.*file.slot);
        gameSounds.*file.slot = nullptr;
    }
}

void PlayOnce(SoundHandle sound) { PlaySound(sound, false); }
