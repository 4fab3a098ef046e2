// The picture fitted into a window by hand: where it lands, which source pixel
// each window pixel shows, and black bars around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/present_scale.h"

namespace {

struct FitCase {
    const char* name;
    int windowWidth, windowHeight;
    int x, y, width, height;
    bool wholeMultiples = false;
};

class PresentScaleTest : public testing::TestWithParam<FitCase> {};

// A source picture whose every pixel says where it is.
constexpr int kSourceWidth = 64, kSourceHeight = 48;
uint32_t SourcePixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 8 | x); }

TEST_P(PresentScaleTest, FillsTheWindowKeepingTheShape) {
    const FitCase& c = GetParam();
    const PresentLayout layout =
        LayoutPicture(c.windowWidth, c.windowHeight, kSourceWidth, kSourceHeight, c.wholeMultiples);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);

    std::vector<uint32_t> source(kSourceWidth * kSourceHeight);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) source[y * kSourceWidth + x] = SourcePixel(x, y);
    const int pitch = c.windowWidth + 3;  // rows padded, as window surfaces may be
    std::vector<uint32_t> window(static_cast<size_t>(pitch) * c.windowHeight + 1, 0x12345678u);
    ScalePicture(source.data(), kSourceWidth, window.data(), pitch, layout);
    int wrong = 0;
    for (int y = 0; y < c.windowHeight && wrong < 5; ++y) {
        for (int x = 0; x < c.windowWidth; ++x) {
            const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
            // The source pixel under the window pixel's centre.
            const int sx = static_cast<int>(std::floor((x - c.x + 0.5) * kSourceWidth / c.width));
            const int sy = static_cast<int>(std::floor((y - c.y + 0.5) * kSourceHeight / c.height));
            const uint32_t want = inside ? SourcePixel(sx, sy) : 0u;
            const uint32_t got = window[static_cast<size_t>(y) * pitch + x];
            if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << got;
        }
    }
    // The padding past each row and past the last one is left alone.
    for (int y = 0; y < c.windowHeight; ++y) EXPECT_EQ(window[static_cast<size_t>(y) * pitch + c.windowWidth], 0x12345678u);
    EXPECT_EQ(window.back(), 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PresentScaleTest,
    testing::Values(FitCase{"SameSize", 64, 48, 0, 0, 64, 48}, FitCase{"Double", 128, 96, 0, 0, 128, 96},
                    FitCase{"Triple", 192, 144, 0, 0, 192, 144},
                    FitCase{"TallerBarsAboveAndBelow", 128, 102, 0, 3, 128, 96},
                    FitCase{"WiderBarsLeftAndRight", 192, 108, 24, 0, 144, 108},
                    FitCase{"Smaller", 40, 30, 0, 0, 40, 30}, FitCase{"OddUnevenFit", 101, 77, 0, 1, 101, 75},
                    FitCase{"OnePixelHigh", 100, 1, 49, 0, 1, 1},
                    // Whole multiples: the largest that fits, centred in black bars.
                    FitCase{"WholeTwiceInARoomyWindow", 190, 110, 31, 7, 128, 96, true},
                    FitCase{"WholeTripleExactly", 192, 144, 0, 0, 192, 144, true},
                    FitCase{"WholeOnceInAWideWindow", 300, 95, 118, 23, 64, 48, true},
                    FitCase{"WholeTooSmallShrinksToFit", 40, 30, 0, 0, 40, 30, true}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(PresentScale, AWindowWithNoAreaGetsNothing) {
    for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-5, -5}}) {
        const PresentLayout layout = LayoutPicture(w, h, kSourceWidth, kSourceHeight);
        EXPECT_EQ(layout.width, 0);
        EXPECT_EQ(layout.height, 0);
        std::vector<uint32_t> source(kSourceWidth * kSourceHeight, 1u);
        uint32_t untouched = 7u;
        ScalePicture(source.data(), kSourceWidth, &untouched, 1, layout);
        EXPECT_EQ(untouched, 7u);
    }
}

}  // namespace
