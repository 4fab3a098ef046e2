// The picture fitted into a window by hand: where it lands, which source pixel
// each window pixel shows (nearest neighbour, or enlarged by a whole multiple
// and filtered down for the sharp rule), black bars around it, and every
// source pixel as wide as the next under the sharp rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "platform/present_scale.h"

namespace {

struct FitCase {
    const char* name;
    int windowWidth, windowHeight;
    int x, y, width, height;
    ScaleRule rule = ScaleRule::Fill;
    int multiple = 1;  // the sharp rule's enlargement
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class PresentScaleTest : public testing::TestWithParam<FitCase> {};

// A source picture whose every pixel says where it is, with colours that
// change a lot from pixel to pixel so that any blending shows.
constexpr int kSourceWidth = 64, kSourceHeight = 48;
uint32_t SourcePixel(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 37) & 0xFF) << 16 | static_cast<uint32_t>((y * 53) & 0xFF) << 8 |
           static_cast<uint32_t>((x * 11 + y * 29) & 0xFF);
}

std::vector<uint32_t> SourcePicture() {
    std::vector<uint32_t> source(kSourceWidth * kSourceHeight);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) source[y * kSourceWidth + x] = SourcePixel(x, y);
    return source;
}

// Two roundings (blending rows, then columns) and weights in 256ths: at most two levels off.
constexpr double kSharpTolerance = 2.0;

int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// The sharp rule by its definition, in doubles: the source enlarged `multiple`
// times pixel by pixel, then sampled linearly at the centre of picture pixel (i, j).
double SharpReference(int i, int j, int width, int height, int multiple, int shift) {
    auto axis = [multiple](int index, int count, int sourceCount, int& a, int& b, double& t) {
        const double enlarged = sourceCount * multiple;
        const double u = (index + 0.5) * enlarged / count - 0.5;
        const double left = std::floor(u);
        t = u - left;
        a = static_cast<int>(std::clamp(left, 0.0, enlarged - 1)) / multiple;
        b = static_cast<int>(std::clamp(left + 1, 0.0, enlarged - 1)) / multiple;
    };
    int x0, x1, y0, y1;
    double tx, ty;
    axis(i, width, kSourceWidth, x0, x1, tx);
    axis(j, height, kSourceHeight, y0, y1, ty);
    auto c = [shift](int x, int y) { return static_cast<double>(Channel(SourcePixel(x, y), shift)); };
    const double top = c(x0, y0) * (1 - tx) + c(x1, y0) * tx;
    const double bottom = c(x0, y1) * (1 - tx) + c(x1, y1) * tx;
    return top * (1 - ty) + bottom * ty;
}

TEST_P(PresentScaleTest, PlacesThePictureAndShowsTheRightPixels) {
    const FitCase& c = GetParam();
    const PresentLayout layout = LayoutPicture(c.windowWidth, c.windowHeight, kSourceWidth, kSourceHeight, c.rule);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.multiple, c.multiple);

    const std::vector<uint32_t> source = SourcePicture();
    const int pitch = c.windowWidth + 3;  // rows padded, as window surfaces may be
    std::vector<uint32_t> window(static_cast<size_t>(pitch) * c.windowHeight + 1, 0x12345678u);
    ScalePicture(source.data(), kSourceWidth, window.data(), pitch, layout);
    int wrong = 0;
    for (int y = 0; y < c.windowHeight && wrong < 5; ++y) {
        for (int x = 0; x < c.windowWidth; ++x) {
            const uint32_t got = window[static_cast<size_t>(y) * pitch + x];
            const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
            if (!inside) {
                if (got != 0u && ++wrong <= 5) ADD_FAILURE() << "bar pixel " << x << "," << y << " is not black";
                continue;
            }
            const int i = x - c.x, j = y - c.y;
            if (c.rule != ScaleRule::Sharp) {
                // The source pixel under the window pixel's centre.
                const int sx = static_cast<int>(std::floor((i + 0.5) * kSourceWidth / c.width));
                const int sy = static_cast<int>(std::floor((j + 0.5) * kSourceHeight / c.height));
                if (got != SourcePixel(sx, sy) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << got;
                continue;
            }
            for (int shift : {0, 8, 16}) {
                const double want = SharpReference(i, j, c.width, c.height, c.multiple, shift);
                if (std::abs(Channel(got, shift) - want) > kSharpTolerance && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << shift << ": " << Channel(got, shift)
                                  << ", wanted " << want;
            }
            if ((got >> 24) != 0xFFu && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " not opaque";
        }
    }
    // The padding past each row and past the last one is left alone.
    for (int y = 0; y < c.windowHeight; ++y) EXPECT_EQ(window[static_cast<size_t>(y) * pitch + c.windowWidth], 0x12345678u);
    EXPECT_EQ(window.back(), 0x12345678u);
}

constexpr ScaleRule kWhole = ScaleRule::WholeMultiples, kSharp = ScaleRule::Sharp;

INSTANTIATE_TEST_SUITE_P(
    Windows, PresentScaleTest,
    testing::Values(FitCase{"SameSize", 64, 48, 0, 0, 64, 48}, FitCase{"Double", 128, 96, 0, 0, 128, 96},
                    FitCase{"Triple", 192, 144, 0, 0, 192, 144},
                    FitCase{"TallerBarsAboveAndBelow", 128, 102, 0, 3, 128, 96},
                    FitCase{"WiderBarsLeftAndRight", 192, 108, 24, 0, 144, 108},
                    FitCase{"Smaller", 40, 30, 0, 0, 40, 30}, FitCase{"OddUnevenFit", 101, 77, 0, 1, 101, 75},
                    FitCase{"OnePixelHigh", 100, 1, 49, 0, 1, 1},
                    // Whole multiples: the largest that fits, centred in black bars.
                    FitCase{"WholeTwiceInARoomyWindow", 190, 110, 31, 7, 128, 96, kWhole},
                    FitCase{"WholeTripleExactly", 192, 144, 0, 0, 192, 144, kWhole},
                    FitCase{"WholeOnceInAWideWindow", 300, 95, 118, 23, 64, 48, kWhole},
                    FitCase{"WholeTooSmallShrinksToFit", 40, 30, 0, 0, 40, 30, kWhole},
                    // Sharp: the largest picture of its shape, from the smallest whole multiple that covers it.
                    FitCase{"SharpWideScreenLikeFullHd", 192, 108, 24, 0, 144, 108, kSharp, 3},
                    FitCase{"SharpLaptopLike1366x768", 137, 77, 17, 0, 102, 77, kSharp, 2},
                    FitCase{"SharpJustAboveAWholeMultiple", 130, 98, 0, 0, 130, 97, kSharp, 3},
                    FitCase{"SharpAWholeMultipleIsPlain", 200, 96, 36, 0, 128, 96, kSharp, 2},
                    FitCase{"SharpSmallerIsPlainLinear", 40, 30, 0, 0, 40, 30, kSharp, 1},
                    FitCase{"SharpTallWindow", 101, 200, 0, 62, 101, 75, kSharp, 2}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(PresentScale, AWindowWithNoAreaGetsNothing) {
    for (ScaleRule rule : {ScaleRule::WholeMultiples, ScaleRule::Fill, ScaleRule::Sharp}) {
        for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-5, -5}}) {
            const PresentLayout layout = LayoutPicture(w, h, kSourceWidth, kSourceHeight, rule);
            EXPECT_EQ(layout.width, 0);
            EXPECT_EQ(layout.height, 0);
            std::vector<uint32_t> source(kSourceWidth * kSourceHeight, 1u);
            uint32_t untouched = 7u;
            ScalePicture(source.data(), kSourceWidth, &untouched, 1, layout);
            EXPECT_EQ(untouched, 7u);
        }
    }
}

// The game's own picture on real screens, full screen.
TEST(PresentScale, FullScreenPlacesOnRealScreens) {
    const struct {
        int screenWidth, screenHeight;
        ScaleRule rule;
        int x, y, width, height, multiple, repeat;
    } cases[] = {
        {1366, 768, kSharp, 171, 0, 1024, 768, 2, 0},
        {1920, 1080, kSharp, 240, 0, 1440, 1080, 3, 0},
        {2560, 1440, kSharp, 320, 0, 1920, 1440, 3, 3},  // exactly 3x: plain copies
        {3840, 2160, kSharp, 480, 0, 2880, 2160, 5, 0},
        {1920, 1080, ScaleRule::Fill, 240, 0, 1440, 1080, 1, 0},
        {1366, 768, kWhole, 363, 144, 640, 480, 1, 1},
        {3840, 2160, kWhole, 640, 120, 2560, 1920, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " rule " << int(c.rule));
        const PresentLayout layout = LayoutPicture(c.screenWidth, c.screenHeight, 640, 480, c.rule);
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.multiple, c.multiple);
        EXPECT_EQ(layout.repeat, c.repeat);
    }
}

// How wide each source pixel shows: the sum of its shares of the picture
// pixels. Nearest neighbour at 1.6 times makes some 1 pixel wide and others 2;
// the sharp rule keeps each within a quarter of a pixel of the true width.
std::vector<double> ShownWidths(const std::vector<ScaleTap>& taps, int sourceCount) {
    std::vector<double> widths(static_cast<size_t>(sourceCount), 0.0);
    for (const ScaleTap& tap : taps) {
        widths[static_cast<size_t>(tap.source)] += (256 - tap.weight) / 256.0;
        if (tap.weight) widths[static_cast<size_t>(tap.source + 1)] += tap.weight / 256.0;
    }
    return widths;
}

TEST(PresentScale, SharpKeepsEveryPixelAsWideAsTheNext) {
    const struct {
        int count, sourceCount;
        double nearestSpread;  // what nearest neighbour does instead: widest less narrowest
    } cases[] = {
        {1024, 640, 1.0}, {1440, 640, 1.0}, {2880, 640, 1.0}, {768, 480, 1.0},
        {1080, 480, 1.0}, {2160, 480, 1.0}, {97, 64, 1.0},    {1920, 640, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.sourceCount);
        const int multiple = CoveringMultiple(c.count, 0, c.sourceCount, 1);
        const double trueWidth = static_cast<double>(c.count) / c.sourceCount;
        const std::vector<double> sharp = ShownWidths(ScaleTaps(c.count, c.sourceCount, multiple), c.sourceCount);
        // The two edge pixels lose what would blend beyond the picture.
        for (int s = 1; s + 1 < c.sourceCount; ++s) EXPECT_NEAR(sharp[static_cast<size_t>(s)], trueWidth, 0.25) << s;
        const std::vector<double> nearest = ShownWidths(ScaleTaps(c.count, c.sourceCount, 0), c.sourceCount);
        const auto [narrowest, widest] = std::minmax_element(nearest.begin(), nearest.end());
        EXPECT_EQ(*widest - *narrowest, c.nearestSpread);
        // Each picture pixel blends at most the two source pixels either side of an edge.
        for (const ScaleTap& tap : ScaleTaps(c.count, c.sourceCount, multiple)) {
            EXPECT_GE(tap.weight, 0);
            EXPECT_LT(tap.weight, 256);
            EXPECT_LT(tap.source + (tap.weight ? 1 : 0), c.sourceCount);
        }
    }
}

TEST(PresentScale, CoveringMultipleIsTheSmallestThatCovers) {
    const struct {
        int width, height, multiple;
    } cases[] = {{640, 480, 1}, {641, 480, 2}, {1024, 768, 2}, {1280, 960, 2}, {1440, 1080, 3},
                 {2880, 2160, 5}, {100, 100, 1}, {0, 0, 1},    {640, 481, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CoveringMultiple(c.width, c.height, 640, 480), c.multiple) << c.width << "x" << c.height;
}

}  // namespace
