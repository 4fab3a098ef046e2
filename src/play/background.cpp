// background.cpp -- SelectBackground, DrawBackground and the three styles.
#include "play/background.h"

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "frame/music.h"
#include "play/game_run.h"

// Holds one background on screen and, during a change, two. SelectBackground loads the next
// picture, starts its music and sets the fade level; DrawBackground lowers that level frame by
// frame, draws both pictures with opposite opacities and at the end lets FinishCrossfade move the
// next picture into the current slot. The shared state owns both image handles, so they must be
// released before they are overwritten. Scroll positions are worked out from the frame counter, so
// the drawing styles store nothing between frames.
BackgroundState background;

namespace {

struct BackgroundFiles {
    uint8_t letter;
    const char* picture;
    const char* music;
};
constexpr BackgroundFiles kBackgrounds[] = {
    {'s', "data/res/game/backs.png", "data/res/game/bgmspd.ogg"},
    {'a', "data/res/game/backa.png", "data/res/game/bgmstage.ogg"},
    {'b', "data/res/game/backb.png", "data/res/game/bgmstage.ogg"},
    {'c', "data/res/game/backc.png", "data/res/game/bgmstage.ogg"},
    {'d', "data/res/game/backd.png", "data/res/game/bgmstage.ogg"},
    {'e', "data/res/game/backe.png", "data/res/game/bgmstage.ogg"},
    {'f', "data/res/game/backf.png", "data/res/game/bgmstage.ogg"},
    {'g', "data/res/game/backg.png", "data/res/game/bgmstage.ogg"},
    {'h', "data/res/game/backh.png", "data/res/game/bgmstage.ogg"},
    {'i', "data/res/game/backi.png", "data/res/game/bgmstagei.ogg"},
    {'0', "data/res/game/back0.png", "data/res/game/bgmbonus.ogg"},
    {'1', "data/res/game/back1.png", "data/res/game/bgmboss.ogg"},
};

// A letter without a row gives null; SelectBackground then still runs the fade, but to no picture,
// and leaves the music as it is.
const BackgroundFiles* FilesOf(uint8_t letter) {
    for (const BackgroundFiles& files : kBackgrounds)
        if (files.letter == letter) return &files;
    return nullptr;
}

// The old picture is released before its handle is overwritten. Clearing nextImage leaves a single
// owner, so ReleaseBackground cannot release the same picture twice.
void FinishCrossfade() {
    ReleaseImage(background.currentImage);
    background.currentImage = background.nextImage;
    background.currentLetter = background.nextLetter;
    background.nextImage = nullptr;
    background.nextLetter = 0;
    background.crossfadeLevel = -1;
}

// A window of `span` source units at `offset` along a 512-unit strip,
// stretched over the screen; past the right end it wraps in two pieces.
void DrawWindow(ImageHandle image, int offset, int unit, int sy, int sh, int wrapSy, int opacity, int shade) {
    if (offset + 85 < 512) {
        DrawStrip(image, unit * offset, sy, unit * 85, sh, 0, 640, opacity, shade, shade, shade);
        return;
    }
    // A unit is 7.5 pixels wide on screen. At offset 500 the first piece shows 12 units in 91
    // pixels and the second shows 73 units from x 90 in 551 pixels, ending at 641, so the pieces
    // overlap by a pixel and rounding leaves no gap at the right edge.
    int firstWidth = static_cast<int>(7.5 * (512 - offset));
    DrawStrip(image, unit * offset, sy, unit * (512 - offset), sh, 0, 1 + firstWidth, opacity, shade, shade, shade);
    DrawStrip(image, 0, wrapSy, unit * (offset - 427), sh, firstWidth, 4 + static_cast<int>(7.5 * (offset - 427)),
              opacity, shade, shade, shade);
}

}  // namespace

void ResetBackground() {
    ReleaseBackground();
    background = BackgroundState{};
}

void ReleaseBackground() {
    ReleaseImage(background.currentImage);
    ReleaseImage(background.nextImage);
    background.currentImage = background.nextImage = nullptr;
}

void SelectBackground(uint8_t letter) {
    // With any modifier active the requested letter is ignored, and all stages share the bonus
    // picture and music.
    if (gameRun.rapidModifier || gameRun.speedModifier || gameRun.mirrorModifier || gameRun.healModifier)
        letter = '0';
    if (letter == background.currentLetter) return;
    // A change during a fade completes the running one at once: the picture fading in becomes the
    // old one, which frees the next slot for the new picture.
    if (background.crossfadeLevel != -1) FinishCrossfade();
    background.nextLetter = letter;
    const BackgroundFiles* files = FilesOf(letter);
    background.nextImage = files ? LoadKeyedImage(files->picture) : nullptr;
    if (files) PlayMusic(files->music);
    background.crossfadeLevel = 255;
}

void DrawBackground() {
    if (background.crossfadeLevel != -1) {
        // The level runs 255, 253 and so on to 1 and then -1, reached on the 128th frame. It has
        // to start odd, since an even level would step from 0 to -2 and miss the equality test
        // below.
        background.crossfadeLevel -= 2;
        if (background.crossfadeLevel == -1) FinishCrossfade();
    }
    // Two partly transparent pictures do not add up to full cover, so the white box gives them a
    // definite base to blend over.
    DrawColourBox(0, 0, 640, 480, 255, 255, 255, 255, true);
    if (background.crossfadeLevel == -1) {
        if (background.currentImage)
            DrawBackgroundStyle(background.currentLetter, 255, background.currentImage);
        return;
    }
    if (background.currentImage)
        DrawBackgroundStyle(background.currentLetter, background.crossfadeLevel, background.currentImage);
    if (background.nextImage)
        DrawBackgroundStyle(background.nextLetter, 255 - background.crossfadeLevel, background.nextImage);
}

void DrawBackgroundStyle(uint8_t letter, int opacity, ImageHandle image) {
    const uint32_t t = frameCounter;
    if (letter == 's') {
        DrawImageAt(image, 0.0f, 0.0f, opacity);
    } else if (letter >= 'a' && letter <= 'h') {
        // The strip moves 16 units a frame and a row lasts 32 frames, just when row advances; the
        // wrapped piece comes from the following row, so the rows join up. At t = 40, g is 128 and
        // row is 1.
        int g = static_cast<int>((16u * t) % 512u);
        int row = static_cast<int>((t / 32u) % 8u);
        DrawWindow(image, g, 1, 64 * row, 64, 64 * ((row + 1) % 8), opacity, 200);
    } else if (letter == 'i' || letter == '0' || letter == '1') {
        int h = letter == 'i' ? static_cast<int>((2u * t) % 512u) : static_cast<int>((10u * t) % 512u);
        // Counting down from 511 reverses the scroll and keeps h within 0 to 511.
        if (letter != 'i' && gameRun.mirrorModifier) h = 511 - h;
        DrawWindow(image, h, 2, 0, 128, 0, opacity, 255);
    }
}
