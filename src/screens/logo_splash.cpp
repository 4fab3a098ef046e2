// logo_splash.cpp -- the logo splash: fourteen fixed steps of flashing
// backdrops and three text lines, ending with an emblem that fades out, to
// a jingle. With reduced flashing the same steps keep a steady black backdrop
// and each line fades in and out. Owns its sheet, four cells and the jingle
// for the time it runs.
#include "screens/logo_splash.h"

#include <algorithm>
#include <iterator>

#include "frame/draw_helpers.h"
#include "options/options.h"
#include "platform/sound.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"

namespace {

enum class Cell { None, Line1, Line2, Line3, Emblem };
// In colour, as a black silhouette, or in colour fading out over the step.
enum class Look { Colour, Silhouette, FadingColour };

struct SplashStep {
    int32_t frames;
    uint8_t r, g, b;  // backdrop
    Cell cell;
    Look look;
};

constexpr uint8_t kPinkG = 100, kPinkB = 100;

// The whole splash, 115 frames. The backdrop's colour is also its colour
// modulation, so the pink (255, 100, 100) shows as (255, 39, 39).
constexpr SplashStep kSteps[] = {
    {2, 0, 0, 0, Cell::None, Look::Colour},
    {5, 0, 0, 0, Cell::Line1, Look::Colour},
    {6, 255, 255, 255, Cell::Line1, Look::Silhouette},
    {5, 255, 255, 255, Cell::None, Look::Colour},
    {6, 255, 255, 255, Cell::Line2, Look::Silhouette},
    {6, 255, kPinkG, kPinkB, Cell::Line2, Look::Colour},
    {6, 255, kPinkG, kPinkB, Cell::None, Look::Colour},
    {5, 255, kPinkG, kPinkB, Cell::Line3, Look::Colour},
    {6, 255, 255, 255, Cell::Line3, Look::Silhouette},
    {6, 255, 255, 255, Cell::None, Look::Colour},
    {5, 255, 255, 255, Cell::Emblem, Look::Silhouette},
    {16, 0, 0, 0, Cell::Emblem, Look::Colour},
    {33, 0, 0, 0, Cell::Emblem, Look::FadingColour},
    {8, 0, 0, 0, Cell::None, Look::Colour},
};

struct SplashAssets {
    ImageList owned;  // every picture below
    ImageHandle lines[3] = {};
    ImageHandle emblem = nullptr;
    SoundHandle jingle = nullptr;
};

void Release(SplashAssets& assets) {
    ReleaseImages(assets.owned);
    // Releasing the jingle stops it: the splash never waits for it to end.
    ReleaseSound(assets.jingle);
    assets = {};
}

void DrawStepFrame(const SplashAssets& assets, const SplashStep& step, int32_t w) {
    DrawColourBox(0, 0, 640, 480, step.r, step.g, step.b, 255, true);
    if (step.cell == Cell::None) return;
    // Every cell is centred on the screen's middle: the lines are 512 x 64, the emblem 512 x 128.
    ImageHandle image = step.cell == Cell::Emblem ? assets.emblem : assets.lines[static_cast<int>(step.cell) - 1];
    const float y = step.cell == Cell::Emblem ? 176.0f : 208.0f;
    switch (step.look) {
        case Look::Colour:
            DrawImageAt(image, 64, y, 255);
            break;
        case Look::Silhouette:
            DrawTintedImageAt(image, 64, y, 0, 0, 0, 255);
            break;
        case Look::FadingColour:
            DrawImageAt(image, 64, y, 255 - 255 * w / step.frames);
            break;
    }
}

// Reduced flashing: frames a cell takes to fade in or out.
constexpr int32_t kGentleRamp = 4;

// The opacity of step `index`'s cell in its frame `w` with reduced flashing:
// faded in where the cell first shows and out where it last does, however
// many steps show it in between.
int GentleOpacity(size_t index, int32_t w) {
    size_t first = index, last = index;
    while (first > 0 && kSteps[first - 1].cell == kSteps[index].cell) --first;
    while (last + 1 < std::size(kSteps) && kSteps[last + 1].cell == kSteps[index].cell) ++last;
    int32_t into = w, length = 0;
    for (size_t k = first; k < index; ++k) into += kSteps[k].frames;
    for (size_t k = first; k <= last; ++k) length += kSteps[k].frames;
    const int32_t edge = std::min({into + 1, length - into, kGentleRamp});
    int opacity = 255 * edge / kGentleRamp;
    if (kSteps[index].look == Look::FadingColour) opacity = std::min(opacity, 255 - 255 * w / kSteps[index].frames);
    return opacity;
}

void DrawGentleStepFrame(const SplashAssets& assets, size_t index, int32_t w) {
    DrawColourBox(0, 0, 640, 480, 0, 0, 0, 255, true);
    const SplashStep& step = kSteps[index];
    if (step.cell == Cell::None) return;
    ImageHandle image = step.cell == Cell::Emblem ? assets.emblem : assets.lines[static_cast<int>(step.cell) - 1];
    DrawImageAt(image, 64, step.cell == Cell::Emblem ? 176.0f : 208.0f, GentleOpacity(index, w));
}

}  // namespace

void RunLogoSplash() {
    activeScreen = ScreenId::Splash;
    SplashAssets assets;
    ImageHandle sheet = LoadKept(assets.owned, "data/res/circle/circle.png");
    for (int i = 0; i < 3; ++i) assets.lines[i] = CutKept(assets.owned, sheet, 0, 64 * i, 512, 64);
    assets.emblem = CutKept(assets.owned, sheet, 0, 192, 512, 128);
    SetSoundLoadMode(SoundLoadMode::Decode);
    assets.jingle = LoadSound("data/res/circle/circle.ogg", 3);
    SetSoundKind(assets.jingle, SoundKind::Music);
    PlaySound(assets.jingle, false);

    const bool gentle = options.flashing == Flashing::Reduced;
    for (size_t index = 0; index < std::size(kSteps); ++index) {
        const bool shown = PumpFrames(kSteps[index].frames, [&](int32_t w) {
            if (gentle) DrawGentleStepFrame(assets, index, w);
            else DrawStepFrame(assets, kSteps[index], w);
        });
        if (!shown) break;
    }
    Release(assets);
}
