// hud_test.cpp -- where the game's arithmetic meets pixels: the head-up
// display, a banner's fade and the background crossfade, drawn with plain
// test pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/draw_helpers.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "play/background.h"
#include "play/effects.h"
#include "play/hud.h"
#include "support/game_fixture.h"

namespace {

uint32_t Pixel(int x, int y) { return BackBuffer().pixels[y * BackBuffer().pitch + x] & 0xffffffu; }

// A sheet of solid rectangles: each (x, y, w, h, colour); the rest is magenta.
void WriteSheet(const std::string& path, int width, int height,
                std::initializer_list<std::tuple<int, int, int, int, uint32_t>> boxes) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xff00ff);
    for (auto [x, y, w, h, colour] : boxes)
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) pixels[static_cast<size_t>(j * width + i)] = colour;
    ASSERT_TRUE(SavePng(path.c_str(), pixels.data(), width, height, width));
}

constexpr uint32_t kIcon = 0x3050f0;

struct HudTest : GameFixture {
    void SetUp() override {
        std::filesystem::create_directories("data/res/game");
        // Life icon at (0, 120) 33 x 30; score digit d at (310 + 16 d, 0) in grey level 10 + d;
        // banner 0 at (0, 0) 204 x 41 in white.
        WriteSheet("data/res/game/chara.png", 460, 200, {{0, 120, 33, 30, kIcon}});
        std::vector<std::tuple<int, int, int, int, uint32_t>> digits;
        WriteSheet("data/res/game/status.png", 480, 60,
                   {{310, 0, 16, 22, 0x0a0a0a}, {326, 0, 16, 22, 0x0b0b0b}, {454, 0, 16, 22, 0x131313}});
        WriteSheet("data/res/game/text.png", 204, 628, {{0, 0, 204, 41, 0xffffff}});
        GameFixture::SetUp();
        SetClipRect(0, 0, 640, 480);
    }
    static void Fill(uint32_t colour) {
        SetColourModulation(255, 255, 255);
        SetBlendOpacity(255);
        DrawRect(0, 0, 640, 480, colour >> 16, (colour >> 8) & 255, colour & 255, true);
    }
};

}  // namespace

TEST_F(HudTest, BandsLivesAndScore) {
    Fill(0);
    DrawHud();
    EXPECT_EQ(Pixel(320, 10), 0xacf59cu);   // (172, 245, 156): the band colour modulated by itself
    EXPECT_EQ(Pixel(320, 470), 0xacf59cu);
    EXPECT_EQ(Pixel(320, 36), 0xacf59cu);
    EXPECT_NE(Pixel(320, 37), 0xacf59cu);   // the edge line, blended over the band
    EXPECT_NE(Pixel(320, 442), 0xacf59cu);
    EXPECT_EQ(Pixel(320, 443), 0xacf59cu);
    EXPECT_EQ(Pixel(320, 240), 0u);         // the field stays clear

    // Five icons 22.4 apart: the last starts at 185.6, drawn from pixel 185 to 217.
    EXPECT_EQ(Pixel(96, 10), kIcon);
    EXPECT_EQ(Pixel(217, 10), kIcon);
    EXPECT_EQ(Pixel(218, 10), 0xacf59cu);
    // Nine zeros from x 460, 18 apart.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Pixel(460 + 18 * i + 8, 460), 0x0a0a0au) << i;
    EXPECT_EQ(Pixel(460 + 18 * 8 + 16, 460), 0xacf59cu);

    WriteMaskedSigned(gameRun.lives, 4);
    WriteMasked(gameRun.score, 999999999u);
    Fill(0);
    DrawHud();
    EXPECT_EQ(Pixel(195, 10), kIcon);
    EXPECT_EQ(Pixel(196, 10), 0xacf59cu);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Pixel(460 + 18 * i + 8, 460), 0x131313u) << i;

    WriteMaskedSigned(gameRun.lives, 0);
    Fill(0);
    DrawHud();
    EXPECT_EQ(Pixel(100, 10), 0xacf59cu);
}

TEST_F(HudTest, BannerFadesInFromTheRight) {
    const struct {
        uint32_t age;
        int x, y;          // a pixel inside the banner
        uint32_t grey;     // white at the banner's opacity over black
    } cases[] = {
        {0, 700, 220, 0},            // fully transparent at first
        {14, 200, 220, 238},         // X = 896 - 28 x 19.2 = 358.4: left edge 154.4
        {15, 120, 220, 255},         // at rest, centred
        {89, 100, 220, 0},           // gone off the left by now; nothing here
    };
    for (const auto& c : cases) {
        Fill(0);
        BannerState banner{0, static_cast<int32_t>(frameCounter - c.age)};
        BannerBehaviour(banner);
        EXPECT_EQ(Pixel(c.x, c.y), c.grey * 0x010101u) << "age " << c.age;
    }
    gameRun.rapidModifier = 1;  // with a caption the banner sits 32 pixels higher
    Fill(0);
    BannerState raised{0, static_cast<int32_t>(frameCounter - 20)};
    BannerBehaviour(raised);
    EXPECT_EQ(Pixel(320, 168), 0xffffffu);
    EXPECT_EQ(Pixel(320, 166), 0u);
}

TEST_F(HudTest, CrossfadeRunsOverWhiteFor128Frames) {
    WriteSheet("data/res/game/backs.png", 640, 480, {{0, 0, 640, 480, 0xff0000}});
    WriteSheet("data/res/game/backa.png", 512, 512, {{0, 0, 512, 512, 0x0000ff}});
    SelectBackground('s');
    for (int k = 0; k < 127; ++k) DrawBackground();
    DrawBackground();  // the 128th frame: the new picture alone
    EXPECT_EQ(background.crossfadeLevel, -1);
    EXPECT_EQ(Pixel(320, 240), 0xff0000u);

    SelectBackground('a');
    for (int k = 1; k <= 64; ++k) DrawBackground();
    EXPECT_EQ(background.crossfadeLevel, 127);  // half way: old at 127, new at 128, over white
    uint32_t mid = Pixel(320, 240);
    int red = static_cast<int>(mid >> 16), green = static_cast<int>((mid >> 8) & 255), blue = static_cast<int>(mid & 255);
    // White, then red at 127 gives (255, 128, 128); then blue (shaded to 200) at 128.
    EXPECT_NEAR(red, 127, 2);
    EXPECT_NEAR(green, 64, 2);
    EXPECT_NEAR(blue, 164, 2);
    for (int k = 65; k <= 128; ++k) DrawBackground();
    EXPECT_EQ(Pixel(320, 240), 0x0000c8u);  // the row picture alone, at modulation 200
    SelectBackground('a');  // the picture fully shown: nothing happens
    EXPECT_EQ(background.crossfadeLevel, -1);
}
