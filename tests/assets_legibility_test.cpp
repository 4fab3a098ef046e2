// assets_legibility_test.cpp -- the small pictures that must read at a glance where the game shows them:
// pop-up scores over any sky, the lives row on the top band, the quiet REPLAY sign (with its line of keys, set by
// the game) and the music room's lit row.
//
// Each check looks at the generated files under build/data/res the way a
// player meets them: drawn at the game's own positions over what lies behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/draw_helpers.h"
#include "options/options.h"
#include "platform/display.h"
#include "platform/image.h"
#include "screens/key_hint.h"
#include "support/temp_cwd.h"

namespace {

const std::string kLegibilityResDir = std::string(ZORVATTO_BINARY_DIR) + "/data/res/";

struct Rgb8 {
    int r = 0, g = 0, b = 0;
    bool key() const { return r == 255 && g == 0 && b == 255; }
    int luma() const { return (299 * r + 587 * g + 114 * b) / 1000; }
};

// A picture decoded without its key, so the magenta stays visible.
struct Sheet {
    PixelSheet pixels;
    Rgb8 At(int x, int y) const {
        uint32_t argb = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
        return {static_cast<int>(argb >> 16 & 255), static_cast<int>(argb >> 8 & 255), static_cast<int>(argb & 255)};
    }
};

Sheet Load(const std::string& path) {
    std::ifstream in(kLegibilityResDir + path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Sheet sheet;
    if (bytes.empty() || !DecodeImage(bytes.data(), bytes.size(), false, sheet.pixels)) ADD_FAILURE() << path;
    return sheet;
}

// ---------------------------------------------------------------- pop-up scores

// The lit face of a digit: bright pixels, as against its dark rim and the key.
bool Face(const Rgb8& p) { return !p.key() && p.luma() >= 170; }

TEST(AssetsPopupDigits, BoldBrightAndRimmedInDarkSoTheyReadOverAnySky) {
    Sheet status = Load("game/status.png");
    ASSERT_GE(status.pixels.width, 90);
    std::vector<std::vector<bool>> faces;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE("digit " + std::to_string(d));
        const int x0 = 9 * d, y0 = 34;
        auto face = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < 9 && y < 13 && Face(status.At(x0 + x, y0 + y));
        };
        int top = 13, bottom = -1;
        std::vector<bool> mask(9 * 13);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 9; ++x) {
                if (!face(x, y)) continue;
                mask[y * 9 + x] = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                const Rgb8 p = status.At(x0 + x, y0 + y);
                // Warm white: never bluish, never dim.
                EXPECT_GE(p.r, p.b) << "at " << x << "," << y;
                EXPECT_GE(p.luma(), 200) << "at " << x << "," << y;
                // A dark rim all round: nothing bright touches the key or the cell's edge.
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const int u = x + i, v = y + j;
                        ASSERT_TRUE(u >= 0 && v >= 0 && u < 9 && v < 13) << "bright at the cell's edge " << x << "," << y;
                        const Rgb8 q = status.At(x0 + u, y0 + v);
                        EXPECT_TRUE(Face(q) || (!q.key() && q.luma() < 70)) << "no dark rim next to " << x << "," << y;
                    }
                // Strokes at least two pixels thick: every bright pixel lies in a bright 2 × 2 block.
                bool inBlock = false;
                for (int j = -1; j <= 0; ++j)
                    for (int i = -1; i <= 0; ++i)
                        inBlock = inBlock || (face(x + i, y + j) && face(x + i + 1, y + j) && face(x + i, y + j + 1) &&
                                              face(x + i + 1, y + j + 1));
                EXPECT_TRUE(inBlock) << "a hairline stroke at " << x << "," << y;
            }
        // The face stands the cell's full height inside its rim.
        EXPECT_EQ(top, 1);
        EXPECT_EQ(bottom, 11);
        faces.push_back(mask);
    }
    // No two digits may be mistaken for each other.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int differ = 0;
            for (size_t k = 0; k < faces[a].size(); ++k) differ += faces[a][k] != faces[b][k];
            EXPECT_GE(differ, 4) << a << " and " << b << " look alike";
        }
}

// ---------------------------------------------------------------- lives row

// The engine's spark, which may stand past the outline at the ship's tail.
bool Flame(const Rgb8& p) { return p.r > 200 && p.b < 140; }

TEST(AssetsLifeIcon, FiveSpareShipsStandApartOnTheTopBand) {
    Sheet chara = Load("game/chara.png");
    ASSERT_GE(chara.pixels.height, 150);
    const int cellX = 0, cellY = 120, cellW = 33, cellH = 30;
    // The top band as the game paints it, 640 × 37, with the icons at 96 + 22.4 i, y 5.
    const Rgb8 band{172, 245, 156};
    const int rowW = 640, rowH = 37;
    std::vector<int> owner(rowW * rowH, -1);  // which icon drew each pixel
    std::vector<Rgb8> row(rowW * rowH, band);
    for (int i = 0; i < 5; ++i) {
        const int left = static_cast<int>(96.0 + 22.4 * i);
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                const Rgb8 p = chara.At(cellX + x, cellY + y);
                if (p.key() || 5 + y >= rowH) continue;
                owner[(5 + y) * rowW + left + x] = i;
                row[(5 + y) * rowW + left + x] = p;
            }
    }
    for (int i = 0; i + 1 < 5; ++i) {
        SCOPED_TRACE("icons " + std::to_string(i) + " and " + std::to_string(i + 1));
        // A clear column of band between neighbours: no icon overlaps the next.
        bool gap = false;
        for (int x = static_cast<int>(96.0 + 22.4 * i) + 16; x <= static_cast<int>(96.0 + 22.4 * (i + 1)) + 16 && !gap;
             ++x) {
            bool clear = true;
            for (int y = 0; y < rowH; ++y) clear = clear && owner[y * rowW + x] == -1;
            gap = clear;
        }
        EXPECT_TRUE(gap) << "the icons run into each other";
    }
    // Each icon is dark-edged against the light band: the first and last drawn
    // pixel of every row and column of it is dark.
    const int left = 96;
    int width = 0, height = 0, white = 0, cyan = 0;
    for (int y = 0; y < rowH; ++y) {
        int first = -1, last = -1;
        for (int x = left; x < left + cellW; ++x)
            if (owner[y * rowW + x] == 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        ++height;
        width = std::max(width, last - first + 1);
        if (!Flame(row[y * rowW + first])) {
            EXPECT_LT(row[y * rowW + first].luma(), 90) << "light left edge in row " << y;
        }
        EXPECT_LT(row[y * rowW + last].luma(), 90) << "light right edge in row " << y;
    }
    for (int x = left; x < left + cellW; ++x) {
        int first = -1, last = -1;
        for (int y = 0; y < rowH; ++y)
            if (owner[y * rowW + x] == 0) {
                if (first < 0) first = y;
                last = y;
            }
        if (first < 0) continue;
        const Rgb8 a = row[first * rowW + x], b = row[last * rowW + x];
        if (Flame(a)) continue;
        EXPECT_LT(a.luma(), 90) << "light top edge in column " << x;
        EXPECT_LT(b.luma(), 90) << "light bottom edge in column " << x;
    }
    for (int y = 0; y < rowH; ++y)
        for (int x = left; x < left + cellW; ++x) {
            if (owner[y * rowW + x] != 0) continue;
            const Rgb8 p = row[y * rowW + x];
            white += p.luma() > 215 && p.b >= p.r;
            cyan += p.b > 200 && p.g > 150 && p.r < 150;
        }
    // Compact but bold: about 20 pixels wide, a solid silhouette, in the ship's ice-white and cyan.
    EXPECT_GE(width, 17);
    EXPECT_LE(width, 21);
    EXPECT_GE(height, 14);
    EXPECT_GT(white, 0) << "no ice-white";
    EXPECT_GT(cyan, 0) << "no cyan";
}

// ---------------------------------------------------------------- replay sign

TEST(AssetsReplaySign, QuietAndAlongTheTopOfItsCell) {
    // The sign as the game draws it with the default keys: its cell at
    // (67, 153) and its line of keys, over magenta.
    TempCwd cwd;
    std::filesystem::create_directories("data/res/replay");
    for (const char* file : {"replay.png", "replayhints.png", "replayhints.txt"})
        std::filesystem::copy_file(kLegibilityResDir + "replay/" + file, std::string("data/res/replay/") + file);
    const Options saved = options;
    options = DefaultOptions();
    DrawColourBox(0, 0, 640, 480, 255, 0, 255, 255, true);
    ImageHandle cell = LoadKeyedImage("data/res/replay/replay.png");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->width, 505);
    DrawImageAt(cell, 67, 153, 255);
    KeyHints hints;
    LoadKeyHints("data/res/replay/replayhints", hints);
    DrawKeyHint(hints, "replay.small", 67, 153, 255);
    ReleaseKeyHints(hints);
    ReleaseImage(cell);
    options = saved;
    auto at = [](int x, int y) {
        const uint32_t p = BackBuffer().pixels[(153 + y) * BackBuffer().pitch + 67 + x];
        return Rgb8{static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
    };
    int x0 = 9999, x1 = -1, y0 = 9999, y1 = -1, ink = 0, lit = 0;
    long lumaSum = 0;
    int brightest = 0;
    for (int y = 0; y < 173; ++y)
        for (int x = 0; x < 505; ++x) {
            const Rgb8 p = at(x, y);
            if (p.key()) continue;
            ++ink;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            if (p.luma() < 90) continue;  // the dark rim
            ++lit;
            lumaSum += p.luma();
            brightest = std::max({brightest, p.r, p.g, p.b});
        }
    ASSERT_GT(lit, 0);
    EXPECT_NEAR(67 + (x0 + x1) / 2.0, 320, 8) << "off the screen's centre";
    // Along the cell's top, under the boss's health bar (y 48-56) and clear of
    // the field's middle band (y 210-265), where the ship spends most of a game.
    EXPECT_GE(153 + y0, 153) << "above its cell";
    EXPECT_LT(153 + y1, 210) << "over the field's middle";
    // Small: it leaves most of the play field in view, far under the old banner's 130-pixel height.
    EXPECT_LE(y1 - y0, 80);
    EXPECT_LE(ink, 505 * 173 / 8) << "covers too much of the field";
    // Moderate brightness: no pure white and a calm mean; still readable.
    EXPECT_LE(brightest, 240);
    EXPECT_LE(lumaSum / lit, 215);
    EXPECT_GE(lumaSum / lit, 130);
}

// ---------------------------------------------------------------- music room

TEST(AssetsMusicRoom, LitRowSitsBehindTheMiddleStripOnACalmPanel) {
    Sheet back = Load("listen/back.jpg");
    ASSERT_EQ(back.pixels.height, 480);
    // The game draws five strips 256 × 28 at x 192, y 168 + 30 k; the middle one plays.
    auto meanLuma = [&](int y0, int y1) {
        long sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 200; x < 440; ++x, ++n) sum += back.At(x, y).luma();
        return static_cast<double>(sum) / n;
    };
    const double middle = meanLuma(230, 254);
    for (int k : {0, 1, 3, 4}) {
        const double other = meanLuma(170 + 30 * k, 194 + 30 * k);
        EXPECT_GT(middle, other + 8) << "strip " << k << " is lit like the playing one";
        EXPECT_LT(other, 45) << "strip " << k << " lies on a busy or bright backdrop";
    }
    EXPECT_LT(middle, 90) << "the lit row would wash out the title on it";
}

}  // namespace
