// fps_display.cpp -- the frame-rate gauge: owns its sheet and cells, loaded
// once at start-up and released at shutdown.
#include "screens/fps_display.h"

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "screens/screen_images.h"

namespace {

struct FrameRateImages {
    ImageList owned;  // every picture below
    ImageHandle digits[10] = {};
    ImageHandle label = nullptr;
    ImageHandle suffix = nullptr;
};
FrameRateImages gauge;

constexpr int kGaugeOpacity = 200;  // the gauge lets the screen show through a little

}  // namespace

int32_t ShownFrameRate(int32_t measured) {
    // 33 frames a second is the full pace; the factor is held in single
    // precision, as the gauge has always shown it.
    const float perFrame = 1.0f / 33.0f;
    const float share = static_cast<float>(measured) * perFrame;
    double percent = static_cast<double>(share) * 100.0 + 0.5;
    if (percent > 999.0) return 999;
    // A count can never be negative; the floor keeps the digit cells in range regardless.
    if (percent < 0.0) return 0;
    return static_cast<int32_t>(percent);
}

void LoadFrameRateImages() {
    ImageHandle sheet = LoadKept(gauge.owned, "data/res/fps/fps.png");
    for (int d = 0; d < 10; ++d) gauge.digits[d] = CutKept(gauge.owned, sheet, 20 * d, 0, 20, 28);
    gauge.label = CutKept(gauge.owned, sheet, 0, 32, 45, 28);
    gauge.suffix = CutKept(gauge.owned, sheet, 60, 32, 23, 28);
}

void ReleaseFrameRateImages() {
    ReleaseImages(gauge.owned);
    gauge = {};
}

void DrawFrameRate() {
    const int32_t shown = ShownFrameRate(measuredFrameRate);
    DrawImageAt(gauge.label, 520, 6, kGaugeOpacity);
    DrawImageAt(gauge.digits[shown / 100], 563, 6, kGaugeOpacity);
    DrawImageAt(gauge.digits[shown % 100 / 10], 578, 6, kGaugeOpacity);
    DrawImageAt(gauge.digits[shown % 10], 593, 6, kGaugeOpacity);
    // The percent sign sits one pixel lower than the digits.
    DrawImageAt(gauge.suffix, 608, 7, kGaugeOpacity);
}
