// effects.cpp -- FragmentBehaviour, PopupBehaviour and BannerBehaviour.
#include "play/effects.h"

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"

namespace {

// Frames since birth; an effect lives while age x 16 stays within 255, that is 16 frames.
int32_t Age(int32_t birth) {
    // Unsigned subtraction stays right when the counter wraps. A birth later than the counter
    // gives a huge age, and the cap at 1000 then ends the effect and keeps age * 16 from
    // overflowing.
    uint32_t age = frameCounter - static_cast<uint32_t>(birth);
    return age > 1000u ? 1000 : static_cast<int32_t>(age);
}

}  // namespace

bool FragmentBehaviour(FragmentState& fragment) {
    fragment.x += fragment.speed * CosDeg(fragment.angle);
    fragment.y += fragment.speed * SinDeg(fragment.angle);
    int32_t age = Age(fragment.birth);
    // At age 15 the product is 240 and the fragment is drawn at opacity 15; at age 16 it is 256
    // and the fragment ends.
    if (age * 16 > 255) return true;
    int opacity = 255 - 16 * age;
    float angle;
    // Looks 0 and 2 keep to the direction of flight, 0 with a quarter turn added, while look 1
    // spins 16 degrees a frame. The default case also keeps a bad look from indexing past the
    // pictures.
    switch (fragment.look) {
        case 0: angle = static_cast<float>(fragment.angle + 90); break;
        case 1: angle = static_cast<float>((frameCounter * 16u) % 360u); break;
        case 2: angle = static_cast<float>(fragment.angle); break;
        default: return false;  // no picture, but it lives its 16 frames
    }
    DrawImageRotated(gameImages.fragment[fragment.look], fragment.x, fragment.y, 1.0f, angle, opacity);
    return false;
}

bool PopupBehaviour(PopupState& popup) {
    int32_t age = Age(popup.birth);
    if (age * 16 > 255) return true;
    // Centres the number on x at 10 pixels a character, so three digits start 15 pixels to the
    // left.
    float left = popup.x - static_cast<float>(popup.length) * 0.5f * 10.0f;
    for (int32_t i = 0; i < popup.length && i < 9; ++i) {
        char c = popup.text[i];
        // Other characters leave a gap; they have no cell in popupDigit.
        if (c < '0' || c > '9') continue;
        DrawImageAt(gameImages.popupDigit[c - '0'], left + 10.0f * static_cast<float>(i),
                    popup.y - 3.0f * static_cast<float>(age), 255 - 16 * age);
    }
    return false;
}

bool BannerBehaviour(BannerState& banner) {
    int caption = -1;
    // Later tests win, so heal hides the other captions; with all four modifiers on, none is
    // shown.
    if (gameRun.rapidModifier) caption = 0;
    if (gameRun.speedModifier) caption = 1;
    if (gameRun.mirrorModifier) caption = 2;
    if (gameRun.healModifier) caption = 3;
    if (gameRun.rapidModifier && gameRun.speedModifier && gameRun.mirrorModifier && gameRun.healModifier)
        caption = -1;
    const float raise = caption >= 0 ? 32.0f : 0.0f;

    int32_t age = Age(banner.birth);
    int opacity;
    float x;
    // The banner slides in at 38.4 pixels a frame, from 896 to 358.4 at age 14, and rests at 320
    // from age 15. After 60 frames it leaves at the same speed.
    if (age < 15) {
        opacity = static_cast<int>(17.0f * static_cast<float>(age));
        x = 896.0f - static_cast<float>(2 * age) * 19.2f;
    } else if (age < 75) {
        opacity = 255;
        x = 320.0f;
    } else if (age < 90) {
        int32_t k = age - 75;
        opacity = 255 - static_cast<int>(17.0f * static_cast<float>(k));
        x = 320.0f - static_cast<float>(2 * k) * 19.2f;
    } else {
        return true;
    }
    if (banner.banner >= 0 && banner.banner < 12)
        DrawImageStretched(gameImages.banner[banner.banner], x - 204.0f, 199.0f - raise, 408.0f, 82.0f, opacity);
    if (caption >= 0) DrawImageStretched(gameImages.caption[caption], x - 121.0f, 249.0f, 242.0f, 64.0f, opacity);
    return false;
}
