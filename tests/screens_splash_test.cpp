// screens_splash_test.cpp -- the logo splash's 115 frames step by step (and
// with reduced flashing), its jingle, and the frame-rate gauge drawn above
// every screen.
#include <algorithm>
#include <cstdlib>

#include "options/options.h"
#include "screens/fps_display.h"
#include "screens/logo_splash.h"
#include "screens_fixture.h"

namespace {

struct ScreensSplash : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/circle/circle.png", 512, 320, kMagenta,
                     {{0, 0, 512, 64, kRed}, {0, 64, 512, 64, kGreen}, {0, 128, 512, 64, kBlue},
                      {0, 192, 512, 128, kYellow}});
        WriteTone("data/res/circle/circle.ogg", 10000);
    }
};

constexpr Rgb kPinkShown{255, 39, 39};  // the pink backdrop modulated by its own colour

}  // namespace

TEST_F(ScreensSplash, FourteenStepsIn115Frames) {
    // First and last frame of each step: the backdrop at a corner, the cell at the centre.
    const struct {
        uint32_t first, last;
        Rgb backdrop, centre;
    } steps[] = {
        {0, 1, kBlack, kBlack},          {2, 6, kBlack, kRed},          {7, 12, kWhite, kBlack},
        {13, 17, kWhite, kWhite},        {18, 23, kWhite, kBlack},      {24, 29, kPinkShown, kGreen},
        {30, 35, kPinkShown, kPinkShown}, {36, 40, kPinkShown, kBlue},  {41, 46, kWhite, kBlack},
        {47, 52, kWhite, kWhite},        {53, 57, kWhite, kBlack},      {58, 73, kBlack, kYellow},
        {74, 74, kBlack, kYellow},       {107, 113, kBlack, kBlack},
    };
    std::vector<uint32_t> frames;
    for (const auto& s : steps) frames.insert(frames.end(), {s.first, s.last});
    for (uint32_t w = 0; w < 33; ++w) frames.push_back(74 + w);
    CaptureFrames(frames);
    const size_t soundsBefore = LoadedSounds();
    RunLogoSplash();
    EXPECT_EQ(FramesRun(), 115u);
    EXPECT_EQ(LoadedSounds(), soundsBefore);  // the jingle is released, not waited for

    for (const auto& s : steps) {
        for (uint32_t k : {s.first, s.last}) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const PixelSheet picture = Captured(k);
            EXPECT_EQ(At(picture, 2, 2), s.backdrop);
            EXPECT_EQ(At(picture, 320, 240), s.centre);
        }
    }
    // The lines are 512 x 64 at (64, 208); the emblem 512 x 128 at (64, 176).
    const PixelSheet line = Captured(2), emblem = Captured(58);
    EXPECT_EQ(At(line, 64, 208), kRed);
    EXPECT_EQ(At(line, 575, 271), kRed);
    EXPECT_EQ(At(line, 63, 240), kBlack);
    EXPECT_EQ(At(line, 320, 207), kBlack);
    EXPECT_EQ(At(line, 320, 272), kBlack);
    EXPECT_EQ(At(emblem, 64, 176), kYellow);
    EXPECT_EQ(At(emblem, 575, 303), kYellow);
    EXPECT_EQ(At(emblem, 320, 175), kBlack);
    EXPECT_EQ(At(emblem, 320, 304), kBlack);
    // The emblem fades over black at opacity 255 - 255 w / 33.
    for (uint32_t w = 0; w < 33; ++w) {
        const int opacity = 255 - static_cast<int>(255 * w / 33);
        EXPECT_EQ(At(Captured(74 + w), 320, 240), (Rgb{opacity, opacity, 0})) << "fade frame " << w;
    }
}

TEST_F(ScreensSplash, WithReducedFlashingTheBackdropStaysBlackAndTheCellsFadeInAndOut) {
    options.flashing = Flashing::Reduced;
    std::vector<uint32_t> frames;
    for (uint32_t k = 0; k < 114; ++k) frames.push_back(k);  // the last is presented after the splash
    CaptureFrames(frames);
    RunLogoSplash();
    options.flashing = Flashing::Full;
    EXPECT_EQ(FramesRun(), 115u);
    // Each cell shows whole in the middle of the steps that show it, and nothing between them.
    const struct {
        uint32_t frame;
        Rgb centre;
    } shown[] = {{7, kRed}, {15, kBlack}, {23, kGreen}, {33, kBlack}, {41, kBlue}, {50, kBlack}, {60, kYellow},
                 {110, kBlack}};
    for (const auto& s : shown) EXPECT_EQ(At(Captured(s.frame), 320, 240), s.centre) << "frame " << s.frame;
    int previous = 0;
    for (uint32_t k = 0; k < 114; ++k) {
        const PixelSheet picture = Captured(k);
        EXPECT_EQ(At(picture, 2, 2), kBlack) << "frame " << k;
        const Rgb c = At(picture, 320, 240);
        const int level = std::max({c.r, c.g, c.b});
        EXPECT_LE(std::abs(level - previous), 70) << "frame " << k << ": a cut, not a fade of 4 frames";
        previous = level;
    }
}

TEST_F(ScreensSplash, PauseDoesNotShortenItButReturnToTitleEndsIt) {
    Script({{50, "ESC"}, {51, "-"}, {53, "Z"}, {54, "-"}});
    RunLogoSplash();
    EXPECT_EQ(FramesRun(), 115u + 3u);  // three frames of the menu, nothing of the splash skipped

    start = frameCounter;
    Script({{50, "ESC"}, {51, "-"}, {53, "DOWN"}, {54, "-"}, {55, "Z"}, {56, "-"}});
    RunLogoSplash();
    EXPECT_EQ(FramesRun(), 57u);
    returnToTitle = 0;
}

TEST_F(ScreensSplash, FrameRateShownAsAPercentageOf33) {
    const struct {
        int32_t measured, shown;
    } cases[] = {{33, 100}, {32, 97}, {31, 94}, {0, 0}, {1, 3}, {66, 200}, {329, 997}, {330, 999}, {5000, 999}};
    for (const auto& c : cases) EXPECT_EQ(ShownFrameRate(c.measured), c.shown) << c.measured;
}

TEST_F(ScreensSplash, FrameRateGaugeDigits) {
    // Digit d is red 25 d and full green; the label blue, the suffix white.
    std::vector<Patch> cells;
    for (int d = 0; d < 10; ++d) cells.push_back({20 * d, 0, 20, 28, Rgb{25 * d, 255, 0}});
    cells.push_back({0, 32, 45, 28, kBlue});
    cells.push_back({60, 32, 23, 28, kWhite});
    WritePicture("data/res/fps/fps.png", 200, 60, kMagenta, cells);
    LoadFrameRateImages();
    // Drawn over black at opacity 200: each channel c shows as (200 c + 127) / 255.
    auto shown = [](int c) { return (200 * c + 127) / 255; };
    auto digitAt = [&](const Canvas& canvas, int x) {
        uint32_t p = canvas.pixels[10 * canvas.pitch + x];
        EXPECT_EQ(static_cast<int>(p >> 8 & 255), shown(255)) << "no digit at x = " << x;
        for (int d = 0; d < 10; ++d)
            if (static_cast<int>(p >> 16 & 255) == shown(25 * d)) return d;
        return -1;
    };
    const struct {
        int32_t measured;
        int hundreds, tens, ones;
    } cases[] = {{33, 1, 0, 0}, {31, 0, 9, 4}, {0, 0, 0, 0}, {400, 9, 9, 9}, {17, 0, 5, 2}};
    const int32_t savedRate = measuredFrameRate;
    Canvas& canvas = BackBuffer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measured);
        std::fill(canvas.pixels, canvas.pixels + canvas.pitch * canvas.height, 0xff000000u);
        measuredFrameRate = c.measured;
        DrawFrameRate();
        EXPECT_EQ(digitAt(canvas, 563), c.hundreds);
        // Each digit is 20 wide at a 15-pixel pitch: the next one covers its right edge.
        EXPECT_EQ(digitAt(canvas, 577), c.hundreds);
        EXPECT_EQ(digitAt(canvas, 592), c.tens);
        EXPECT_EQ(digitAt(canvas, 600), c.ones);
        EXPECT_EQ(canvas.pixels[6 * canvas.pitch + 520] & 0xffffffu, static_cast<uint32_t>(shown(255)));  // the label
        EXPECT_EQ(canvas.pixels[6 * canvas.pitch + 519] & 0xffffffu, 0u);
        // The suffix sits one pixel lower.
        EXPECT_EQ(canvas.pixels[6 * canvas.pitch + 620] & 0xffffffu, 0u);
        EXPECT_EQ(canvas.pixels[7 * canvas.pitch + 620] & 0xffffffu, 0xc8c8c8u);
    }
    measuredFrameRate = savedRate;
    ReleaseFrameRateImages();
}
