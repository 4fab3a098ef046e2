// staff_roll.cpp -- the staff roll: the credits strip scrolls up over the
// first stage's background to a piece of its own, then the screen fades out
// and waits in black for that piece to end. Owns its background, the credits
// sheet and cells and the roll music while it runs; the roll music is its
// own sound, not the music player's.
#include "screens/staff_roll.h"

#include "frame/draw_helpers.h"
#include "frame/music.h"
#include "platform/sound.h"
#include "play/stage_script.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"

namespace {

constexpr int32_t kRollFadeFrames = 66;

struct RollAssets {
    ImageList owned;  // every picture below
    ImageHandle background = nullptr;
    ImageHandle upper = nullptr;  // the left column of the sheet, the top half of the strip
    ImageHandle lower = nullptr;  // the right column, continuing it below
    SoundHandle music = nullptr;
};

void Release(RollAssets& assets) {
    ReleaseImages(assets.owned);
    // Releasing the roll music stops it, also when the roll is cut short.
    ReleaseSound(assets.music);
    assets = {};
}

void DrawBackground(const RollAssets& assets, int level) {
    DrawTintedImageAt(assets.background, 0, 0, level, level, level, 255);
}

// Past these heights the 1000-pixel columns are wholly off the screen; the
// clamp keeps a huge scroll distance from making a position no integer can hold.
float ColumnTop(float y) { return y < -1000.0f ? -1000.0f : (y > 480.0f ? 480.0f : y); }

bool RunRoll(const RollAssets& assets, const RollTimings& timings) {
    if (!PumpFrames(kRollFadeFrames, [&](int32_t i) { DrawBackground(assets, 255 * i / kRollFadeFrames); }))
        return false;
    PlaySound(assets.music, false);
    if (!PumpFrames(timings.holdFrames, [&](int32_t) { DrawBackground(assets, 255); })) return false;
    // The strip is 256 pixels wide, centred, and enters from below the screen.
    bool scrolled = PumpFrames(timings.scrollFrames, [&](int32_t j) {
        const float offset = RollOffset(timings, j);
        DrawBackground(assets, 255);
        DrawImageAt(assets.upper, 192, ColumnTop(480.0f - offset), 255);
        DrawImageAt(assets.lower, 192, ColumnTop(1480.0f - offset), 255);
    });
    if (!scrolled) return false;
    if (!PumpFrames(kRollFadeFrames, [&](int32_t i) { DrawBackground(assets, 255 - 255 * i / kRollFadeFrames); }))
        return false;
    // A roll music that failed to load is never playing, so the wait then takes no frame.
    while (IsSoundPlaying(assets.music)) {
        if (FramePump()) return false;
        DrawColourBox(0, 0, 640, 480, 0, 0, 0, 255, true);
    }
    return true;
}

}  // namespace

RollTimings ReadRollTimings(const char* path) {
    RollTimings timings;
    ResourceHandle file = OpenResource(path);
    if (!file) return timings;
    int32_t* const fields[] = {&timings.holdFrames, &timings.scrollFrames, &timings.distanceSteps};
    char token[kTokenBufferSize];
    for (int32_t* field : fields) {
        if (ReadToken(file, token) == TokenResult::End) break;
        *field = TokenInteger(token);
    }
    CloseResource(file);
    return timings;
}

float RollOffset(const RollTimings& timings, int32_t j) {
    if (timings.scrollFrames <= 0) return 0.0f;
    // Worked out wide, so a huge step count cannot overflow a 32-bit product.
    const float distance = static_cast<float>(20.0 * timings.distanceSteps + 500.0);
    return distance / static_cast<float>(timings.scrollFrames) * static_cast<float>(j);
}

void RunStaffRoll() {
    const ScreenId caller = activeScreen;
    activeScreen = ScreenId::StaffRoll;
    RollAssets assets;
    assets.background = LoadKept(assets.owned, "data/res/game/backs.png");
    ImageHandle sheet = LoadKept(assets.owned, "data/res/roll/roll.png");
    assets.upper = CutKept(assets.owned, sheet, 0, 0, 256, 1000);
    assets.lower = CutKept(assets.owned, sheet, 256, 0, 256, 1000);
    SetSoundLoadMode(SoundLoadMode::Stream);
    assets.music = LoadSound("data/res/roll/roll.ogg", 3);
    SetSoundKind(assets.music, SoundKind::Music);
    const RollTimings timings = ReadRollTimings(kRollTimingPath);

    FadeOutMusic();
    RunRoll(assets, timings);
    Release(assets);
    activeScreen = caller;
}
