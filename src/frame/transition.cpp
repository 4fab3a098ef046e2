// transition.cpp -- fade and closing-bars overlays.
#include "frame/transition.h"

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "options/options.h"

ScreenTransition screenTransition;

void StartTransition(TransitionKind kind, int32_t duration, int32_t r, int32_t g, int32_t b) {
    screenTransition = {kind, 0, duration, r, g, b};
}

void StartWhiteFade() { StartTransition(TransitionKind::Fade, 100, 255, 255, 255); }

void StartClosingBars() { StartTransition(TransitionKind::ClosingBars, 33, 0, 0, 0); }

bool IsTransitionRunning() {
    return screenTransition.kind != TransitionKind::None && screenTransition.count < screenTransition.duration;
}

namespace {

// The gentle fade: the same opacity ramp in a grey that turns to black over the
// second half, so the screen never turns white and what follows (the staff
// roll rises from black) comes without a cut.
void DrawGentleFade(const ScreenTransition& t, int opacity) {
    constexpr int kVeil = 150;  // the grey of the first half
    const int half = t.duration / 2;
    const int level = t.count <= half ? kVeil : kVeil * (t.duration - t.count) / (t.duration - half);
    DrawColourBox(0, 0, 640, 480, t.r * level / 255, t.g * level / 255, t.b * level / 255, opacity, true);
}

}  // namespace

void DrawTransition() {
    ScreenTransition& t = screenTransition;
    if (t.kind == TransitionKind::None || pauseActive) return;
    if (t.kind == TransitionKind::Fade) {
        // Computed in floating point and truncated, as the opacity steps 0, 2, 5, 7, 10 ... show.
        int opacity = static_cast<int>(255.0 / t.duration * t.count);
        if (options.flashing == Flashing::Reduced && t.duration > 1) DrawGentleFade(t, opacity);
        else DrawColourBox(0, 0, 640, 480, t.r, t.g, t.b, opacity, true);
    } else {
        // Sixteen 40-pixel bars, started one after another from the right edge,
        // each growing leftward by 2 pixels a frame.
        for (int k = 0; k < 16; ++k) {
            int right = 640 - 40 * k;
            int start = static_cast<int>((t.duration - 20) * 0.0625 * k);
            if (t.count < start) continue;
            int width = t.count > start + 20 ? 40 : 2 * (t.count - start);
            DrawColourBox(right, 0, right - width, 480, t.r, t.g, t.b, 255, true);
        }
    }
    int before = t.count;
    ++t.count;
    if (before == t.duration) t.kind = TransitionKind::None;
}
