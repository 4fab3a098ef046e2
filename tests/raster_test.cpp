// raster_test.cpp -- pins the rasteriser's pixel rules with tiny golden pictures and exhaustive colour tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace {

// Letters used in the pictures. The canvas starts as '.'; '-' is a texel the
// colour key removes (alpha 0, magenta RGB); 'z' surrounds every test cell on
// its sheet, so a 'z' on the canvas means a texel was read outside the cell.
struct Ink {
    // Picture looks colours up by RGB alone, so two inks must not share an RGB value even if their
    // alpha differs.
    char letter;
    uint32_t argb;
};
constexpr Ink kInks[] = {
    {'.', 0xFF202020}, {'a', 0xFFFF0000}, {'b', 0xFF00FF00}, {'c', 0xFF0000FF}, {'d', 0xFFFFFF00},
    {'e', 0xFF00FFFF}, {'f', 0xFFFFFFFF}, {'-', 0x00FF00FF}, {'z', 0xFF808080},
};
// Must equal the '.' ink, or untouched pixels would show as '?' in the pictures.
constexpr uint32_t kBackground = 0xFF202020;

uint32_t InkOf(char letter) {
    for (const Ink& ink : kInks)
        if (ink.letter == letter) return ink.argb;
    // A non-fatal failure: the test goes on with colour 0 but is reported as failed, so a typing
    // error in a picture can't pass unnoticed.
    ADD_FAILURE() << "no ink for '" << letter << "'";
    return 0;
}

// A canvas in its own buffer, filled with the background, clipped one pixel in
// from each edge so the ring around it guards against stray writes.
struct TestCanvas {
    // Owns the memory that the canvas points into. A copied TestCanvas would still draw into the
    // buffer of the object it was copied from, so pass it by reference.
    std::vector<uint32_t> pixels;
    Canvas canvas;

    // The clip is half-open: an 8x6 canvas with inset 1 allows columns 1 to 6 and rows 1 to 4. The
    // pitch equals the width, so rows lie back to back.
    TestCanvas(int width, int height, int inset = 1) : pixels(static_cast<size_t>(width) * height, kBackground) {
        canvas = Canvas{pixels.data(), width, height, width, inset, inset, width - inset, height - inset};
    }

    // One letter per pixel, rows joined by newlines. A pixel written without
    // 0xFF in its top byte shows as '!', an unknown colour as '?'.
    std::string Picture() const {
        std::string out;
        for (int y = 0; y < canvas.height; ++y) {
            // The newline comes before each row, which matches Art and puts pixel (x, y) at index
            // y * (width + 1) + x + 1 of the string.
            out += '\n';
            for (int x = 0; x < canvas.width; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * canvas.width + x];
                char letter = '?';
                for (const Ink& ink : kInks)
                    if ((ink.argb & 0xFFFFFF) == (p & 0xFFFFFF)) letter = ink.letter;
                // Checked after the colour so that it overrides a matching letter: a right colour
                // with a wrong top byte is still a failure.
                if ((p >> 24) != 0xFF) letter = '!';
                out += letter;
            }
        }
        return out;
    }
};

// Builds the same format as Picture, with a newline before each row, so that the two strings
// compare directly and a failure prints as two aligned pictures.
std::string Art(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) out += std::string("\n") + row;
    return out;
}

// An image drawn as letters, as the cell (1, 1) of a sheet with a 'z' border.
std::unique_ptr<Image> MakeCell(std::initializer_list<const char*> rows) {
    const int height = static_cast<int>(rows.size());
    // The first row sets the width for all rows, so the list must not be empty and no row may be
    // shorter than the first.
    const int width = static_cast<int>(std::string(*rows.begin()).size());
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = width + 2;
    sheet->height = height + 2;
    // Everything starts as 'z' and the cell is then written over the middle, which leaves a border
    // one texel wide. For example {"ab-", "cde"} gives a 5x4 sheet.
    sheet->argb.assign(static_cast<size_t>(sheet->width) * sheet->height, InkOf('z'));
    int y = 1;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x) sheet->argb[static_cast<size_t>(y) * sheet->width + x + 1] = InkOf(row[x]);
        ++y;
    }
    return std::make_unique<Image>(Image{sheet, 1, 1, width, height});
}

// Without the colour key, texels of alpha 0 are drawn with their RGB, so '-' becomes visible in a
// picture.
DrawStyle KeyOff() {
    DrawStyle style;
    style.colourKey = false;
    return style;
}

// Rounded to float, so its cosine is not exactly 0. The whole-turn pictures below therefore also
// need the rasteriser to absorb a tiny error in the angle.
const float kQuarter = static_cast<float>(std::numbers::pi / 2);
const float kHalf = static_cast<float>(std::numbers::pi);
const float kThreeQuarters = static_cast<float>(3 * std::numbers::pi / 2);

// ---------------------------------------------------------------- rectangles

struct RectCase {
    // Becomes part of the test's name, so it must be unique within its table and use only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    // Two opposite corners in any order. After sorting, the lower edge is included and the upper
    // one is not.
    int x1, y1, x2, y2;
    bool outline;
    std::string expected;
};

class RasterRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(RasterRectTest, CoversTheSortedCornersInsideTheClip) {
    const RectCase& c = GetParam();
    // The clip leaves columns 1 to 6 and rows 1 to 4, so the outermost ring of each expected
    // picture has to stay '.'.
    TestCanvas t(8, 6);
    if (c.outline) OutlineRect(t.canvas, c.x1, c.y1, c.x2, c.y2, 255, 0, 0, DrawStyle{});
    else FillRect(t.canvas, c.x1, c.y1, c.x2, c.y2, 255, 0, 0, DrawStyle{});
    EXPECT_EQ(t.Picture(), c.expected);
}

// Corners (2, 2) and (5, 4) cover columns 2 to 4 and rows 2 to 3, as the far edges are exclusive.
const std::string kFilled = Art({"........", "........", "..aaa...", "..aaa...", "........", "........"});
// Corners (1, 1) and (6, 5) put the border on columns 1 and 5 and on rows 1 and 4, inside the
// exclusive far edges.
const std::string kOutlined = Art({"........", ".aaaaa..", ".a...a..", ".a...a..", ".aaaaa..", "........"});
const std::string kBlank = Art({"........", "........", "........", "........", "........", "........"});

// The border belongs to the rectangle as given, not to its clipped part. In OutlinePastClip the
// left edge at column 0 and the bottom edge at row 8 are cut away, and no new border appears where
// the clip cuts. Outlines one pixel wide or high shrink to a single line, and a zero extent draws
// nothing.
INSTANTIATE_TEST_SUITE_P(
    RasterGolden, RasterRectTest,
    testing::Values(
        RectCase{"Fill", 2, 2, 5, 4, false, kFilled}, RectCase{"FillReversed", 5, 4, 2, 2, false, kFilled},
        RectCase{"FillMixedCorners", 2, 4, 5, 2, false, kFilled},
        RectCase{"FillPastClip", -3, -3, 4, 3, false,
                 Art({"........", ".aaa....", ".aaa....", "........", "........", "........"})},
        RectCase{"FillEmpty", 3, 2, 3, 5, false, kBlank}, RectCase{"Outline", 1, 1, 6, 5, true, kOutlined},
        RectCase{"OutlineReversed", 6, 1, 1, 5, true, kOutlined},
        RectCase{"OutlineOneWide", 3, 1, 4, 5, true,
                 Art({"........", "...a....", "...a....", "...a....", "...a....", "........"})},
        RectCase{"OutlineOneHigh", 2, 3, 6, 4, true,
                 Art({"........", "........", "........", "..aaaa..", "........", "........"})},
        RectCase{"OutlinePastClip", 0, 2, 5, 9, true,
                 Art({"........", "........", ".aaaa...", "....a...", "....a...", "........"})},
        RectCase{"OutlineEmpty", 2, 2, 6, 2, true, kBlank}),
    [](const testing::TestParamInfo<RectCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- BlitImage

struct BlitCase {
    const char* name;
    // Where the cell's top left corner goes; it may lie outside the canvas.
    int x, y;
    bool key;
    std::string expected;
};

class RasterBlitImageTest : public testing::TestWithParam<BlitCase> {};

TEST_P(RasterBlitImageTest, CopiesTheCellUnscaled) {
    const BlitCase& c = GetParam();
    // The cell has one keyed texel at the end of its first row, so the same call with the key on
    // and off differs in exactly that pixel.
    auto image = MakeCell({"ab-", "cde"});
    TestCanvas t(8, 6);
    BlitImage(t.canvas, image.get(), c.x, c.y, c.key ? DrawStyle{} : KeyOff());
    EXPECT_EQ(t.Picture(), c.expected);
}

// At (-1, 0) the cell covers columns -1 to 1 and rows 0 to 1, and the clip starts at (1, 1). Only
// its last texel, 'e', is left, which shows that clipping also moves the starting point in the
// source. At (5, 3) the third column falls on 7 and is cut.
INSTANTIATE_TEST_SUITE_P(
    RasterGolden, RasterBlitImageTest,
    testing::Values(BlitCase{"KeyOn", 2, 2, true,
                             Art({"........", "........", "..ab....", "..cde...", "........", "........"})},
                    BlitCase{"KeyOff", 2, 2, false,
                             Art({"........", "........", "..ab-...", "..cde...", "........", "........"})},
                    BlitCase{"ClippedTopLeft", -1, 0, true,
                             Art({"........", ".e......", "........", "........", "........", "........"})},
                    BlitCase{"ClippedTopLeftKeyOff", -1, 0, false,
                             Art({"........", ".e......", "........", "........", "........", "........"})},
                    BlitCase{"ClippedBottomRight", 5, 3, true,
                             Art({"........", "........", "........", ".....ab.", ".....cd.", "........"})},
                    BlitCase{"ClippedBottomRightKeyOff", 4, 4, false,
                             Art({"........", "........", "........", "........", "....ab-.", "........"})}),
    [](const testing::TestParamInfo<BlitCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- BlitStretched

struct StretchCase {
    const char* name;
    // The source rectangle, counted from the cell's own corner and not the sheet's. It may reach
    // outside the cell, and such parts draw nothing.
    int sx, sy, sw, sh;
    // Destination edges. Swapping the two x or the two y values mirrors the picture along that
    // axis.
    float dx1, dy1, dx2, dy2;
    std::string expected;
};

class RasterStretchedTest : public testing::TestWithParam<StretchCase> {};

// A pixel is drawn if its centre lies inside the destination, and the centre picks the texel. In
// Double, pixel 2 has centre 2.5 and maps to (2.5 - 1) / 4 * 2 = 0.75, texel 0; pixel 3 maps to
// 1.25, texel 1.
TEST_P(RasterStretchedTest, MapsPixelCentresIntoTheSourceRectangle) {
    const StretchCase& c = GetParam();
    auto image = MakeCell({"ab", "cd"});
    TestCanvas t(8, 6);
    BlitStretched(t.canvas, image.get(), c.sx, c.sy, c.sw, c.sh, c.dx1, c.dy1, c.dx2, c.dy2, DrawStyle{});
    EXPECT_EQ(t.Picture(), c.expected);
}

// In Clipped, two texels span -3 to 5, so the second one starts at 1 and fills all that the clip
// leaves. In SourcePartlyOutsideImage each source column is two pixels wide; the first lies left
// of the cell, so columns 1 and 2 stay empty instead of showing the sheet's 'z'.
INSTANTIATE_TEST_SUITE_P(
    RasterGolden, RasterStretchedTest,
    testing::Values(
        StretchCase{"Double", 0, 0, 2, 2, 1, 1, 5, 5,
                    Art({"........", ".aabb...", ".aabb...", ".ccdd...", ".ccdd...", "........"})},
        StretchCase{"MirroredX", 0, 0, 2, 2, 5, 1, 1, 5,
                    Art({"........", ".bbaa...", ".bbaa...", ".ddcc...", ".ddcc...", "........"})},
        StretchCase{"MirroredY", 0, 0, 2, 2, 1, 5, 5, 1,
                    Art({"........", ".ccdd...", ".ccdd...", ".aabb...", ".aabb...", "........"})},
        StretchCase{"MirroredBoth", 0, 0, 2, 2, 5, 5, 1, 1,
                    Art({"........", ".ddcc...", ".ddcc...", ".bbaa...", ".bbaa...", "........"})},
        // Three pixels for two texels: the middle centre maps exactly onto the
        // texel boundary and takes the second texel; mirrored, the same pixels
        // show the mirrored source drawn the same way.
        StretchCase{"OddWidth", 0, 0, 2, 2, 1, 1, 4, 3,
                    Art({"........", ".abb....", ".cdd....", "........", "........", "........"})},
        StretchCase{"OddWidthMirrored", 0, 0, 2, 2, 4, 1, 1, 3,
                    Art({"........", ".baa....", ".dcc....", "........", "........", "........"})},
        // Centres 1.5, 2.5, 3.5 of [1.5, 4.5) take texels 0, 0, 1 before mirroring.
        StretchCase{"FractionalMirrored", 0, 0, 2, 2, 4.5f, 1.5f, 1.5f, 3.5f,
                    Art({"........", ".bba....", ".ddc....", "........", "........", "........"})},
        // Centres 1.5 ... 4.5 lie in [1.4, 4.6); 2.5 and 3.5 in [1.6, 4.4).
        StretchCase{"FractionalEdges", 0, 0, 2, 2, 1.4f, 1.6f, 4.6f, 4.4f,
                    Art({"........", "........", ".aabb...", ".ccdd...", "........", "........"})},
        // A centre exactly on the far edge is outside.
        StretchCase{"FarEdgeExclusive", 0, 0, 2, 2, 1.5f, 1.5f, 3.5f, 3.5f,
                    Art({"........", ".ab.....", ".cd.....", "........", "........", "........"})},
        StretchCase{"SubRectangle", 1, 0, 1, 2, 2, 2, 5, 3,
                    Art({"........", "........", "..ddd...", "........", "........", "........"})},
        StretchCase{"SourcePartlyOutsideImage", -1, 0, 3, 2, 1, 1, 7, 3,
                    Art({"........", "...aabb.", "...ccdd.", "........", "........", "........"})},
        // The one centre maps to (1, 1), the start of texel d.
        StretchCase{"Shrunk", 0, 0, 2, 2, 2, 2, 3, 3,
                    Art({"........", "........", "..d.....", "........", "........", "........"})},
        StretchCase{"Clipped", 0, 0, 2, 2, -3, -3, 5, 5,
                    Art({"........", ".dddd...", ".dddd...", ".dddd...", ".dddd...", "........"})}),
    [](const testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- BlitRotated

struct RotateCase {
    const char* name;
    // The pivot is a point in the cell that lands on the destination point. The angle is in
    // radians and turns clockwise on the screen, where y grows downwards.
    float pivotX, pivotY, destX, destY, scale, angle;
    std::string expected;
};

class RasterRotatedTest : public testing::TestWithParam<RotateCase> {};

TEST_P(RasterRotatedTest, TurnsClockwiseAboutThePivot) {
    const RotateCase& c = GetParam();
    auto image = MakeCell({"abc", "def"});
    // Square, so that a 3x2 cell fits both upright and lying on its side.
    TestCanvas t(8, 8);
    BlitRotated(t.canvas, image.get(), c.pivotX, c.pivotY, c.destX, c.destY, c.scale, c.angle, DrawStyle{});
    EXPECT_EQ(t.Picture(), c.expected);
}

// Shared by the half turn and by scale -1, which must look the same. Turned about its top left
// corner at (5, 4), the 3x2 cell ends up in columns 2 to 4 and rows 2 to 3.
const std::string kHalfTurn =
    Art({"........", "........", "..fed...", "..cba...", "........", "........", "........", "........"});

// In QuarterTurn the centre of 'a' is (0.5, 0.5) from the pivot and turns to (-0.5, 0.5). Added to
// (4, 2) this gives (3.5, 2.5), so 'a' shows at pixel (3, 2). In DoubleSizeClipped the pivot is
// half a texel in, so at scale 2 the cell starts at 4 - 1 = 3 and would end at 9, but the clip
// stops it at 7.
INSTANTIATE_TEST_SUITE_P(
    RasterGolden, RasterRotatedTest,
    testing::Values(
        RotateCase{"Upright", 0, 0, 2, 2, 1, 0,
                   Art({"........", "........", "..abc...", "..def...", "........", "........", "........",
                        "........"})},
        RotateCase{"QuarterTurn", 0, 0, 4, 2, 1, kQuarter,
                   Art({"........", "........", "..da....", "..eb....", "..fc....", "........", "........",
                        "........"})},
        RotateCase{"HalfTurn", 0, 0, 5, 4, 1, kHalf, kHalfTurn},
        RotateCase{"ScaleMinusOne", 0, 0, 5, 4, -1, 0, kHalfTurn},
        RotateCase{"ThreeQuarterTurn", 0, 0, 2, 5, 1, kThreeQuarters,
                   Art({"........", "........", "..cf....", "..be....", "..ad....", "........", "........",
                        "........"})},
        RotateCase{"QuarterTurnAboutCentre", 1.5f, 1, 4, 4, 1, kQuarter,
                   Art({"........", "........", "...da...", "...eb...", "...fc...", "........", "........",
                        "........"})},
        RotateCase{"DoubleSizeClipped", 0.5f, 0.5f, 4, 4, 2, 0,
                   Art({"........", "........", "........", "...aabb.", "...aabb.", "...ddee.", "...ddee.",
                        "........"})}),
    [](const testing::TestParamInfo<RotateCase>& info) { return info.param.name; });

TEST(RasterRotatedGolden, EighthTurnAtDoubleSizeIsADiamond) {
    auto image = MakeCell({"ab", "cd"});
    TestCanvas t(10, 10);
    // At double size the cell is a square of side 4 whose corners reach about 2.83 from the pivot.
    // With x at 4.25 the pixel centres are 0.25, 0.75, 1.25 and so on away sideways, and 0.5, 1.5
    // and so on vertically. No centre then falls on the diagonals that divide the four texels, so
    // rounding can't decide a pixel.
    BlitRotated(t.canvas, image.get(), 1, 1, 4.25f, 4, 2, static_cast<float>(std::numbers::pi / 4), DrawStyle{});
    EXPECT_EQ(t.Picture(), Art({"..........", "....a.....", "...aaa....", "..ccabb...", "..ccdbb...",
                                "...ddd....", "....d.....", "..........", "..........", ".........."}));
}

// A 7x5 picture of distinct colours with a few keyed texels, and the pixels a
// turn by whole quarters must produce: each texel moved to where its centre
// lands, nothing else.
struct Speckled {
    // Initialised before the constructor body runs, which fills the sheet and then makes the image
    // refer to it.
    std::shared_ptr<PixelSheet> sheet = std::make_shared<PixelSheet>();
    Image image;
    Speckled() {
        sheet->width = 9;
        sheet->height = 7;
        // 9 * 7 texels: the 7x5 cell with a border of 'z' one texel wide.
        sheet->argb.assign(63, InkOf('z'));
        for (int v = 0; v < 5; ++v)
            for (int u = 0; u < 7; ++u) {
                // The factor runs from 1 to 35, so the largest channel is 3 * 35 = 105 and nothing
                // carries into the next one. Every texel thus gets its own colour, and none equals
                // the grey background.
                const uint32_t rgb = 0x010203u * static_cast<uint32_t>(v * 7 + u + 1);
                // Keyed texels keep their RGB and lose only their alpha, so one drawn by mistake
                // is visible. For example (0, 0), (5, 0) and (3, 1) are keyed.
                sheet->argb[static_cast<size_t>(v + 1) * 9 + u + 1] = ((u * 3 + v) % 5 == 0) ? rgb : rgb | 0xFF000000;
            }
        image = Image{sheet, 1, 1, 7, 5};
    }
    // Takes cell coordinates; the added ones step over the border.
    uint32_t Texel(int u, int v) const { return sheet->argb[static_cast<size_t>(v + 1) * 9 + u + 1]; }
};

// Works forwards from each texel to its pixel in whole numbers, without any sine or cosine, so it
// can't share a rounding error with the rotation under test.
std::vector<uint32_t> QuarterTurnOracle(const Speckled& s, int turns, int pivotX, int pivotY, int destX, int destY,
                                        int size) {
    std::vector<uint32_t> out(static_cast<size_t>(size) * size, kBackground);
    for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 7; ++u) {
            // Centre offsets are half-integers; doubled they are odd integers.
            int ox = 2 * (u - pivotX) + 1, oy = 2 * (v - pivotY) + 1;
            // Brings the count into 0 to 3, also for negative turns: -1 becomes 3 and 5 becomes 1.
            for (int k = 0; k < ((turns % 4) + 4) % 4; ++k) {
                // One clockwise quarter with y pointing down: right (1, 0) goes to down (0, 1).
                // Both new values are computed before either old one is overwritten.
                const int nx = -oy, ny = ox;
                ox = nx;
                oy = ny;
            }
            // The centre lands on destX + ox / 2: inside pixel destX + floor(ox / 2).
            const int px = destX + static_cast<int>(std::floor(ox / 2.0));
            // Needs floor and not integer division: an offset of -1 means -0.5 and belongs to the
            // pixel before the destination, while -1 / 2 would give 0.
            const int py = destY + static_cast<int>(std::floor(oy / 2.0));
            const uint32_t texel = s.Texel(u, v);
            // Texels that land off the canvas or are keyed leave the background in place, as the
            // drawing with the default style must.
            if (px >= 0 && px < size && py >= 0 && py < size && (texel >> 24) != 0)
                out[static_cast<size_t>(py) * size + px] = texel;
        }
    return out;
}

struct QuarterCase {
    int turns, pivotX, pivotY, destX, destY;
};

class RasterRotatedPermutationTest : public testing::TestWithParam<QuarterCase> {};

TEST_P(RasterRotatedPermutationTest, WholeQuarterTurnsMoveEveryTexelExactly) {
    const QuarterCase& c = GetParam();
    const Speckled s;
    constexpr int kSize = 16;
    std::vector<uint32_t> pixels(kSize * kSize, kBackground);
    // The clip is the whole canvas here, so cases near the edge are cut by the canvas itself.
    Canvas canvas{pixels.data(), kSize, kSize, kSize, 0, 0, kSize, kSize};
    // Not reduced to one turn, so the cases with -1 and 5 quarters also exercise angles outside 0
    // to 2 pi.
    const float angle = static_cast<float>(c.turns * std::numbers::pi / 2);
    BlitRotated(canvas, &s.image, static_cast<float>(c.pivotX), static_cast<float>(c.pivotY),
                static_cast<float>(c.destX), static_cast<float>(c.destY), 1, angle, DrawStyle{});
    // Compares the whole buffer, so a stray pixel fails as surely as a missing one.
    EXPECT_EQ(pixels, QuarterTurnOracle(s, c.turns, c.pivotX, c.pivotY, c.destX, c.destY, kSize));
}

// The pivots include a corner, an inner point and the far corner (7, 5). The last case turns about
// (1, 1), where part of the picture leaves the canvas.
INSTANTIATE_TEST_SUITE_P(RasterTable, RasterRotatedPermutationTest,
                         testing::Values(QuarterCase{0, 0, 0, 4, 5}, QuarterCase{0, 3, 2, 8, 8},
                                         QuarterCase{1, 0, 0, 8, 3}, QuarterCase{1, 3, 2, 8, 8},
                                         QuarterCase{2, 3, 2, 8, 8}, QuarterCase{2, 7, 5, 9, 9},
                                         QuarterCase{3, 3, 2, 8, 8}, QuarterCase{3, 1, 4, 2, 12},
                                         QuarterCase{-1, 3, 2, 8, 8}, QuarterCase{5, 3, 2, 8, 8},
                                         QuarterCase{1, 3, 2, 1, 1}));

// The shift SDL shows: a turn of (nearly) nothing must land exactly where the
// unturned image does, whatever the pivot, and scale -1 must equal a half turn
// also for pivots and points between pixels.
TEST(RasterRotatedAlignment, TinyTurnsMatchBlitImageAndScaleMinusOneMatchesHalfTurn) {
    const Speckled s;
    constexpr int kSize = 16;
    struct Placement {
        float pivotX, pivotY, destX, destY;
    };
    // The last two lie between pixels. They take part only in the comparison of scale -1 with a
    // half turn, because BlitImage has no counterpart at fractional positions.
    const Placement placements[] = {{0, 0, 3, 4}, {3, 2, 8, 8}, {7, 5, 10, 9}, {-2, 1, 2, 6}, {3.5f, 2.5f, 8.5f, 8.5f},
                                    {3.5f, 2.5f, 8.25f, 7.75f}};
    for (const Placement& p : placements) {
        SCOPED_TRACE(testing::Message() << "pivot " << p.pivotX << "," << p.pivotY << " at " << p.destX << ","
                                        << p.destY);
        std::vector<uint32_t> turned(kSize * kSize, kBackground), flipped = turned;
        Canvas a{turned.data(), kSize, kSize, kSize, 0, 0, kSize, kSize};
        Canvas b{flipped.data(), kSize, kSize, kSize, 0, 0, kSize, kSize};
        BlitRotated(a, &s.image, p.pivotX, p.pivotY, p.destX, p.destY, -1, 0, DrawStyle{});
        BlitRotated(b, &s.image, p.pivotX, p.pivotY, p.destX, p.destY, 1, kHalf, DrawStyle{});
        EXPECT_EQ(turned, flipped);

        // Tests x alone, which is enough while each row of the table that has a fractional y also
        // has a fractional x.
        if (p.pivotX != std::floor(p.pivotX) || p.destX != std::floor(p.destX)) continue;
        std::vector<uint32_t> plain(kSize * kSize, kBackground);
        Canvas c{plain.data(), kSize, kSize, kSize, 0, 0, kSize, kSize};
        // With scale 1 and no turn, the cell's corner is the destination minus the pivot: pivot
        // (7, 5) at (10, 9) puts it at (3, 4).
        BlitImage(c, &s.image, static_cast<int>(p.destX - p.pivotX), static_cast<int>(p.destY - p.pivotY),
                  DrawStyle{});
        // A turn of 1e-4 moves the farthest corner by less than a thousandth of a pixel, and 2 pi
        // rounded to float is not quite a full turn. Either error, if it tipped a centre over a
        // texel border, would shift a row or column.
        for (float angle : {0.0f, 1e-4f, -1e-4f, static_cast<float>(2 * std::numbers::pi)}) {
            // The buffer still holds the flipped picture or the previous angle, and keyed texels
            // would let it show through.
            std::fill(turned.begin(), turned.end(), kBackground);
            BlitRotated(a, &s.image, p.pivotX, p.pivotY, p.destX, p.destY, 1, angle, DrawStyle{});
            EXPECT_EQ(turned, plain) << "angle " << angle;
        }
    }
}

// Sprites are drawn four pixels at a time when the key is on and nothing is
// blended; every other case goes pixel by pixel. On a picture without keyed
// texels both must give the same pixels, at any turn, scale and position.
TEST(RasterRotatedAlignment, FastAndPlainPathsAgree) {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = 15;
    sheet->height = 13;
    // The multiplier is odd, so the 195 products stay distinct in their low 24 bits. Picking a
    // neighbouring texel, even one from the border, therefore gives a different colour.
    for (uint32_t i = 0; i < 15 * 13; ++i) sheet->argb.push_back(0xFF000000u | (i * 0x3B5F1Du & 0xFFFFFF));
    const Image image{sheet, 1, 1, 13, 11};
    constexpr int kSize = 40;
    std::vector<uint32_t> fast(kSize * kSize), plain(kSize * kSize);
    // The clip is off centre and its edges are not all multiples of four, so rows start and end at
    // varied places within a group of four pixels.
    Canvas fastCanvas{fast.data(), kSize, kSize, kSize, 2, 3, kSize - 1, kSize - 2};
    Canvas plainCanvas{plain.data(), kSize, kSize, kSize, 2, 3, kSize - 1, kSize - 2};
    for (int i = 0; i < 200; ++i) {
        // Runs from -5 to about 68.6 radians, so it passes through many full turns and some
        // negative angles.
        const float angle = static_cast<float>(i) * 0.37f - 5.0f;
        // Every seventh case uses a negative scale; the others range from 0.4 to 3.9, which covers
        // both shrinking and enlarging.
        const float scale = (i % 7 == 3) ? -1.7f : 0.4f + static_cast<float>(i % 11) * 0.35f;
        const float x = 3.0f + static_cast<float>(i * 13 % 37) + static_cast<float>(i % 4) * 0.25f;
        const float y = 2.0f + static_cast<float>(i * 7 % 41) + static_cast<float>(i % 3) * 0.3f;
        std::fill(fast.begin(), fast.end(), kBackground);
        std::fill(plain.begin(), plain.end(), kBackground);
        BlitRotated(fastCanvas, &image, 6.5f, 5.0f, x, y, scale, angle, DrawStyle{});
        // Turning the key off is what sends this call down the pixel-by-pixel path; the sheet has
        // no keyed texels, so the key can't change the picture itself.
        BlitRotated(plainCanvas, &image, 6.5f, 5.0f, x, y, scale, angle, KeyOff());
        ASSERT_EQ(fast, plain) << "angle " << angle << " scale " << scale << " at " << x << "," << y;
    }
}

// A clip only hides pixels: inside it each pixel shows what it shows unclipped.
TEST(RasterRotatedAlignment, ClipNeverChangesWhatAPixelShows) {
    const Speckled s;
    constexpr int kSize = 24;
    std::vector<uint32_t> whole(kSize * kSize), clipped(kSize * kSize);
    Canvas wholeCanvas{whole.data(), kSize, kSize, kSize, 0, 0, kSize, kSize};
    for (int i = 0; i < 100; ++i) {
        const int x1 = 2 + i % 9, y1 = 1 + i * 5 % 11;
        // Small windows, 3 to 9 pixels wide and 2 to 6 high. The farthest edges are 19 and 17, so
        // each window lies wholly on the 24x24 canvas.
        Canvas clippedCanvas{clipped.data(), kSize, kSize, kSize, x1, y1, x1 + 3 + i % 7, y1 + 2 + i % 5};
        const float angle = static_cast<float>(i) * 0.61f;
        const float scale = 0.6f + static_cast<float>(i % 5) * 0.5f;
        const float x = 8.3f + static_cast<float>(i % 6), y = 9.7f - static_cast<float>(i % 4) * 0.45f;
        std::fill(whole.begin(), whole.end(), kBackground);
        std::fill(clipped.begin(), clipped.end(), kBackground);
        // With the key off, keyed texels are drawn as well, so more pixels take part in the
        // comparison.
        BlitRotated(wholeCanvas, &s.image, 3.3f, 2.1f, x, y, scale, angle, KeyOff());
        BlitRotated(clippedCanvas, &s.image, 3.3f, 2.1f, x, y, scale, angle, KeyOff());
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                const size_t at = static_cast<size_t>(py) * kSize + px;
                const bool inside = px >= clippedCanvas.clipX1 && px < clippedCanvas.clipX2 &&
                                    py >= clippedCanvas.clipY1 && py < clippedCanvas.clipY2;
                // Inside the window the clipped drawing must equal the whole one exactly. A start
                // point derived from the clip edge, instead of from the picture, could round
                // differently and fail here.
                ASSERT_EQ(clipped[at], inside ? whole[at] : kBackground) << "case " << i << " at " << px << "," << py;
            }
    }
}

// ---------------------------------------------------------------- colour arithmetic

// Exact references written differently from the rasteriser: modulation
// truncates (a band of 210 modulated by 210 shows 172), blending rounds to
// nearest as (2n + d) / 2d.
uint32_t RefModulate(uint32_t c, uint32_t m) { return c * m / 255; }
// Adding half the divisor before dividing rounds to nearest. With s = 200, d = 0 and a = 90 the
// exact value is 18000 / 255 = 70.6, and (36000 + 255) / 510 gives 71. With a = 255 it returns s
// unchanged.
uint32_t RefMix(uint32_t s, uint32_t d, uint32_t a) { return (2 * (s * a + d * (255 - a)) + 255) / 510; }

// The channels must already be in 0 to 255, since a larger one would spill into its neighbour. The
// top byte stays 0 and callers add the alpha.
uint32_t PackRgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Every colour value against every modulation, on each channel, through an image.
TEST(RasterColourArithmetic, ModulationIsExactForEveryValue) {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = 256;
    sheet->height = 1;
    // c, 255 - c and c ^ 0x5A each run through all 256 values, so one row of texels gives every
    // channel every colour.
    for (uint32_t c = 0; c < 256; ++c) sheet->argb.push_back(0xFF000000 | PackRgb(c, 255 - c, c ^ 0x5A));
    const Image image{sheet, 0, 0, 256, 1};
    std::vector<uint32_t> pixels(256);
    Canvas canvas{pixels.data(), 256, 1, 256, 0, 0, 256, 1};
    int failures = 0;
    // Stops early once five pixels are wrong, so that a broken formula doesn't flood the log.
    for (uint32_t m = 0; m < 256 && failures < 5; ++m) {
        DrawStyle style;
        // The three modulations also run through all 256 values as m does. Each channel therefore
        // meets all 65536 pairs, in a different order, which would reveal swapped channels.
        style.modR = static_cast<uint8_t>(m);
        style.modG = static_cast<uint8_t>(255 - m);
        style.modB = static_cast<uint8_t>(m ^ 0x33);
        BlitImage(canvas, &image, 0, 0, style);
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t want =
                0xFF000000 | PackRgb(RefModulate(c, m), RefModulate(255 - c, 255 - m), RefModulate(c ^ 0x5A, m ^ 0x33));
            if (pixels[c] != want && ++failures <= 5)
                ADD_FAILURE() << "c " << c << " m " << m << " got " << std::hex << pixels[c] << " want " << want;
        }
    }
}

// Every source, destination and opacity through the fill path, and through
// the image path with and without modulation. Together they reach every
// numerator the division by 255 sees.
TEST(RasterColourArithmetic, BlendIsExactForEveryValue) {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = 256;
    sheet->height = 1;
    // The source value is also the column number, and the destination value is the row number, so
    // pixel (s, d) holds exactly one pair.
    for (uint32_t s = 0; s < 256; ++s) sheet->argb.push_back(0xFF000000 | PackRgb(s, 255 - s, s ^ 0xA5));
    const Image image{sheet, 0, 0, 256, 1};
    std::vector<uint32_t> pixels(256 * 256);
    Canvas canvas{pixels.data(), 256, 256, 256, 0, 0, 256, 256};
    // Destination d on row d; its top byte is 0 to show it is ignored and rewritten.
    auto reset = [&] {
        for (uint32_t d = 0; d < 256; ++d)
            std::fill(pixels.begin() + d * 256, pixels.begin() + d * 256 + 256, PackRgb(d, d ^ 0x0F, 255 - d));
    };
    int failures = 0;
    auto check = [&](const char* path, uint32_t a, uint32_t x, uint32_t d, uint32_t got, uint32_t r, uint32_t g,
                     uint32_t b) {
        // The destination channels must match the ones that reset writes: d, d ^ 0x0F and 255 - d.
        const uint32_t want = 0xFF000000 | PackRgb(RefMix(r, d, a), RefMix(g, d ^ 0x0F, a), RefMix(b, 255 - d, a));
        if (got != want && ++failures <= 5)
            ADD_FAILURE() << path << " a " << a << " x " << x << " d " << d << " got " << std::hex << got << " want "
                          << want;
    };
    // Leaves out 0, which draws nothing, and 255, which replaces the destination;
    // RasterOpacityTest covers both ends.
    for (uint32_t a = 1; a < 255 && failures < 5; ++a) {
        // Fill: one colour per row band is enough as x sweeps through the sources below.
        reset();
        for (uint32_t s = 0; s < 256; ++s) {
            DrawStyle style;
            style.opacity = static_cast<int>(a);
            // Each source colour fills a column one pixel wide over all 256 rows, so it meets
            // every destination value in one call.
            FillRect(canvas, static_cast<int>(s), 0, static_cast<int>(s) + 1, 256, static_cast<uint8_t>(s),
                     static_cast<uint8_t>(255 - s), static_cast<uint8_t>(s ^ 0xA5), style);
        }
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t s = 0; s < 256; ++s) check("fill", a, s, d, pixels[d * 256 + s], s, 255 - s, s ^ 0xA5);

        // Blending consumes the destination, so it has to be restored before each of the three
        // paths.
        reset();
        DrawStyle plain;
        plain.opacity = static_cast<int>(a);
        // Stretches the single row over 256 rows, which repeats every source colour against every
        // destination.
        BlitStretched(canvas, &image, 0, 0, 256, 1, 0, 0, 256, 256, plain);
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t s = 0; s < 256; ++s) check("image", a, s, d, pixels[d * 256 + s], s, 255 - s, s ^ 0xA5);

        reset();
        DrawStyle tinted = plain;
        // The casts wrap modulo 256, so the tint moves through varied values as the opacity rises,
        // without a further loop.
        tinted.modR = static_cast<uint8_t>(a * 37 + 11);
        tinted.modG = static_cast<uint8_t>(a * 91 + 200);
        tinted.modB = static_cast<uint8_t>(255 - a);
        BlitStretched(canvas, &image, 0, 0, 256, 1, 0, 0, 256, 256, tinted);
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t s = 0; s < 256; ++s)
                check("tinted image", a, s, d, pixels[d * 256 + s], RefModulate(s, tinted.modR),
                      RefModulate(255 - s, tinted.modG), RefModulate(s ^ 0xA5, tinted.modB));
    }
}

struct OpacityCase {
    // An int on purpose: the table goes below 0 and above 255 to show how the value is clamped.
    int opacity;
    uint8_t colour, mod, destination;
    // False means that the pixel must keep its old value, including its top byte of 0.
    bool drawn;
    uint8_t expected;
};

class RasterOpacityTest : public testing::TestWithParam<OpacityCase> {};

// The same table through a fill, an outline, an image and a turned image.
TEST_P(RasterOpacityTest, ClampsAndRoundsSymmetrically) {
    const OpacityCase& c = GetParam();
    DrawStyle style;
    style.opacity = c.opacity;
    // Applies to all four drawings: the rows with modulation 128 expect the same darkened colour
    // from a fill and an outline as from an image.
    style.modR = style.modG = style.modB = c.mod;
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = sheet->height = 1;
    sheet->argb = {0xFF000000u | PackRgb(c.colour, c.colour, c.colour)};
    const Image image{sheet, 0, 0, 1, 1};
    // Top byte 0 until written, so "not drawn" is visible.
    const uint32_t before = PackRgb(c.destination, c.destination, c.destination);
    // A drawn pixel gets 0xFF in its top byte even when it was blended over a destination that had
    // 0 there.
    const uint32_t want = c.drawn ? 0xFF000000u | PackRgb(c.expected, c.expected, c.expected) : before;
    const std::function<void(Canvas&)> draws[] = {
        [&](Canvas& k) { FillRect(k, 0, 0, 1, 1, c.colour, c.colour, c.colour, style); },
        [&](Canvas& k) { OutlineRect(k, 0, 0, 1, 1, c.colour, c.colour, c.colour, style); },
        [&](Canvas& k) { BlitImage(k, &image, 0, 0, style); },
        [&](Canvas& k) { BlitRotated(k, &image, 0.5f, 0.5f, 0.5f, 0.5f, 1, 0.3f, style); },
    };
    int index = 0;
    for (const auto& draw : draws) {
        uint32_t pixel = before;
        // A canvas of one pixel that points straight at the local variable. The turned image has
        // its pivot at the centre of both texel and pixel, so its angle does not matter.
        Canvas canvas{&pixel, 1, 1, 1, 0, 0, 1, 1};
        draw(canvas);
        EXPECT_EQ(pixel, want) << "drawing " << index++;
    }
}

// Opacity 0 and below draws nothing; 255 and above copies. Modulation 0 is different from opacity
// 0: it still draws, and turns 200 into black.
INSTANTIATE_TEST_SUITE_P(RasterTable, RasterOpacityTest,
                         testing::Values(OpacityCase{-5, 255, 255, 0, false, 0}, OpacityCase{0, 255, 255, 0, false, 0},
                                         OpacityCase{1, 255, 255, 0, true, 1}, OpacityCase{128, 255, 255, 0, true, 128},
                                         OpacityCase{254, 255, 255, 0, true, 254},
                                         OpacityCase{255, 255, 255, 0, true, 255},
                                         OpacityCase{300, 255, 255, 0, true, 255},
                                         OpacityCase{INT_MAX, 17, 255, 200, true, 17},
                                         // 127.5 is never reached: 255 is odd, so no ties.
                                         OpacityCase{128, 0, 255, 255, true, 127},
                                         OpacityCase{127, 255, 255, 0, true, 127},
                                         OpacityCase{127, 0, 255, 255, true, 128},
                                         // 200 * 128 / 255 = 100.4 -> 100, then 100 * 128 / 255 = 50.2 -> 50.
                                         OpacityCase{128, 200, 128, 0, true, 50},
                                         OpacityCase{255, 200, 128, 0, true, 100},
                                         OpacityCase{255, 200, 0, 99, true, 0}));

TEST(RasterColourArithmetic, BlendedOutlineCornersAreBlendedOnce) {
    TestCanvas t(6, 6, 0);
    DrawStyle style;
    style.opacity = 128;
    OutlineRect(t.canvas, 1, 1, 5, 5, 255, 255, 255, style);
    // One blend of 255 over 0x20 gives 36704 / 255, rounded to 144. A corner drawn by two edges
    // would be blended again and reach 200, which is how a double visit would show.
    const uint32_t edge = 0xFF000000u | PackRgb(RefMix(255, 0x20, 128), RefMix(255, 0x20, 128), RefMix(255, 0x20, 128));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) {
            // The far edges are exclusive, so the border lies on 1 and 4. The four pixels inside
            // must stay untouched.
            const bool border = x == 1 || x == 4 || y == 1 || y == 4;
            EXPECT_EQ(t.pixels[static_cast<size_t>(y) * 6 + x], border ? edge : kBackground) << x << "," << y;
        }
}

// Rows are shaded several pixels at a time with a per-pixel remainder: every
// row width from 1 to 19, keyed texels scattered through the row, each way of
// shading, drawn in place (BlitImage) and through gathered texels (a 2x
// stretch, whose second row repeats the first). Each pixel must be what the
// per-pixel rules give.
TEST(RasterColourArithmetic, KeyedRowsOfEveryWidthMatchThePixelRules) {
    struct ShadeCase {
        const char* name;
        uint8_t mod;
        int opacity;
    };
    const ShadeCase shades[] = {{"copy", 255, 255}, {"tint", 140, 255}, {"blend", 255, 90}, {"tinted blend", 61, 200}};
    // Also fixes the canvas size below: the stretched row is twice as wide as the picture.
    constexpr int kMaxWidth = 19;
    for (const ShadeCase& shade : shades) {
        for (bool key : {true, false}) {
            for (int width = 1; width <= kMaxWidth; ++width) {
                SCOPED_TRACE(testing::Message() << shade.name << (key ? " keyed" : " unkeyed") << " width " << width);
                auto sheet = std::make_shared<PixelSheet>();
                sheet->width = width;
                sheet->height = 1;
                for (int i = 0; i < width; ++i) {
                    // The ranges are chosen to stay in a byte: the blue channel runs from 90 up to
                    // at most 255.
                    const uint32_t rgb = PackRgb(37u * i % 256, 255 - 11u * i % 256, 90u + 7u * i % 166);
                    // Keyed texels fall at 1, 4, 5, 7, 10, 12, 13 and 16, at uneven distances, so
                    // groups of several pixels contain different mixes of kept and keyed ones.
                    sheet->argb.push_back((i % 3 == 1 || i % 7 == 5 ? 0u : 0xFF000000u) | rgb);
                }
                const Image image{sheet, 0, 0, width, 1};
                DrawStyle style;
                style.modR = shade.mod;
                style.modG = static_cast<uint8_t>(255 - shade.mod / 2);
                style.modB = shade.mod;
                style.opacity = shade.opacity;
                style.colourKey = key;
                // Depends on the column alone. Columns go up to 37, so the smallest red value is
                // 200 - 111 = 89 and nothing goes below zero.
                auto destination = [](int x) { return PackRgb(200 - 3 * x, 17 * x % 256, 5 * x); };
                auto expected = [&](int x, int texel) {
                    const uint32_t s = sheet->argb[static_cast<size_t>(texel)];
                    // A keyed texel leaves the destination alone, whatever the tint and opacity
                    // are.
                    if (key && (s >> 24) == 0) return 0xFF000000u | destination(x);
                    const uint32_t d = destination(x);
                    // Modulation comes first and is truncated, then the result is blended. The
                    // other order would round differently. At opacity 255 the mix returns the
                    // modulated colour, so one formula serves opaque and blended drawing.
                    const uint32_t r = RefModulate((s >> 16) & 0xFF, style.modR);
                    const uint32_t g = RefModulate((s >> 8) & 0xFF, style.modG);
                    const uint32_t b = RefModulate(s & 0xFF, style.modB);
                    const uint32_t a = static_cast<uint32_t>(style.opacity);
                    return 0xFF000000u | PackRgb(RefMix(r, (d >> 16) & 0xFF, a), RefMix(g, (d >> 8) & 0xFF, a),
                                             RefMix(b, d & 0xFF, a));
                };
                constexpr int kPitch = 2 * kMaxWidth;
                std::vector<uint32_t> pixels(2 * kPitch);
                Canvas canvas{pixels.data(), kPitch, 2, kPitch, 0, 0, kPitch, 2};
                auto reset = [&] {
                    for (int x = 0; x < 2 * kPitch; ++x)
                        pixels[static_cast<size_t>(x)] = 0xFF000000u | destination(x % kPitch);
                };
                // Needed before each drawing, because blending changes the pixels and keyed ones
                // are compared with the original destination.
                reset();
                BlitImage(canvas, &image, 0, 0, style);
                for (int x = 0; x < width; ++x) EXPECT_EQ(pixels[static_cast<size_t>(x)], expected(x, x)) << "in place, x " << x;
                reset();
                BlitStretched(canvas, &image, 0, 0, width, 1, 0, 0, 2.0f * width, 2, style);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 2 * width; ++x)
                        EXPECT_EQ(pixels[static_cast<size_t>(y * kPitch + x)], expected(x, x / 2))
                            << "gathered, x " << x << " y " << y;
            }
        }
    }
}

// Decoded sheets know where each row's visible texels are, and keyed drawings
// skip the rest. That must never change the picture: cells cut anywhere from a
// sheet with ragged transparent edges, placed anywhere (clipped too), drawn in
// each way of shading, look the same as from a sheet that knows nothing.
TEST(RasterColourArithmetic, RowSpansNeverChangeTheKeyedPicture) {
    // A fixed seed makes a failing trial repeatable with the same standard library. Another
    // library may turn the same generator into other numbers, as the standard leaves the
    // distribution's method open.
    std::mt19937 random(20261215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kSheetWidth = 40, kSheetHeight = 9;
    auto plain = std::make_shared<PixelSheet>();
    plain->width = kSheetWidth;
    plain->height = kSheetHeight;
    for (int y = 0; y < kSheetHeight; ++y) {
        // Row 4 is wholly transparent; the others hold one ragged run with holes.
        const int first = pick(0, 20), end = y == 4 ? first : pick(first, kSheetWidth);
        for (int x = 0; x < kSheetWidth; ++x) {
            // About one texel in six within the run is a hole, so a span may mark where visible
            // texels begin and end but can't stand in for the test of each texel.
            const bool solid = x >= first && x < end && pick(0, 5) != 0;
            // Transparent texels get random colours too. Drawn with the key off, they would show
            // at once if the spans made the drawing skip them.
            plain->argb.push_back((solid ? 0xFF000000u : 0u) | PackRgb(pick(0, 255), pick(0, 255), pick(0, 255)));
        }
    }
    // A deep copy of the texels, so that MarkTransparency leaves the first sheet without any
    // knowledge of its rows.
    auto marked = std::make_shared<PixelSheet>(*plain);
    MarkTransparency(*marked);
    ASSERT_EQ(marked->rowSpans.size(), static_cast<size_t>(kSheetHeight));
    EXPECT_FALSE(marked->opaque);
    // A row with nothing to show has an empty span, whose ends are equal.
    EXPECT_EQ(marked->rowSpans[4].first, marked->rowSpans[4].end);
    for (int trial = 0; trial < 400; ++trial) {
        const int cx = pick(0, kSheetWidth - 1), cy = pick(0, kSheetHeight - 1);
        // Limits the cell to what is left of the sheet, so that every cell is valid and at least
        // 1x1.
        const int cw = pick(1, kSheetWidth - cx), ch = pick(1, kSheetHeight - cy);
        const Image fromPlain{plain, cx, cy, cw, ch};
        const Image fromMarked{marked, cx, cy, cw, ch};
        DrawStyle style;
        style.modR = static_cast<uint8_t>(pick(0, 255));
        // A quarter of the trials are forced to be opaque, which random opacities alone would
        // seldom give.
        style.opacity = pick(0, 3) == 0 ? 255 : pick(1, 255);
        // Off in about a quarter of the trials: then transparent texels have to be drawn and the
        // spans must not cut them off.
        style.colourKey = pick(0, 3) != 0;
        // Reaches past the clip on all sides, so the clip and the spans have to be combined
        // correctly.
        const int x = pick(-10, 30), y = pick(-4, 12);
        TestCanvas a(32, 12, 2), b(32, 12, 2);
        BlitImage(a.canvas, &fromPlain, x, y, style);
        BlitImage(b.canvas, &fromMarked, x, y, style);
        ASSERT_EQ(a.pixels, b.pixels) << "cell " << cx << "," << cy << " " << cw << "x" << ch << " at " << x << ","
                                      << y << " key " << style.colourKey << " opacity " << style.opacity;
    }
}

// ---------------------------------------------------------------- robustness

struct RobustCase {
    const char* name;
    // May make several calls on the same canvas; the checks run once, on the result of all of
    // them.
    std::function<void(Canvas&, const Image*)> draw;
    // True demands an untouched canvas. False does not demand that something is drawn; it only
    // permits changes inside the clip.
    bool drawsNothing;
};

class RasterRobustTest : public testing::TestWithParam<RobustCase> {};

// The clip is (2, 2)-(6, 6) on an 8x8 canvas: nothing outside it may change,
// no texel outside the cell may show, and invalid calls change nothing at all.
TEST_P(RasterRobustTest, NeverWritesOutsideTheClip) {
    const RobustCase& c = GetParam();
    auto image = MakeCell({"ab-", "cde"});
    TestCanvas t(8, 8, 2);
    c.draw(t.canvas, image.get());
    const std::string picture = t.Picture();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each picture row takes 9 characters, a newline and 8 letters, and the extra one
            // steps over the newline.
            const char letter = picture[static_cast<size_t>(y) * 9 + x + 1];
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            if (!inside || c.drawsNothing) { EXPECT_EQ(letter, '.') << x << "," << y << picture; }
            // '-' is not forbidden, because cases with the key off may show that texel.
            EXPECT_NE(letter, 'z') << picture;
            EXPECT_NE(letter, '!') << picture;
            EXPECT_NE(letter, '?') << picture;
        }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kMaxF = std::numeric_limits<float>::max();

// Claims 4x4 texels but holds 3. A reader that goes by width and height alone would run past the
// end of the vector.
std::shared_ptr<PixelSheet> ShortSheet() {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = 4;
    sheet->height = 4;
    sheet->argb.assign(3, 0xFFFF0000);
    return sheet;
}

const DrawStyle kPlain{};

// The coordinates are picked so that plain arithmetic on them overflows: the whole int range is
// wider than an int can hold. The outline of that range draws nothing visible because its borders
// lie at the extremes, far from the clip, while the fill of the same range covers the clip.
INSTANTIATE_TEST_SUITE_P(
    RasterTable, RasterRobustTest,
    testing::Values(
        RobustCase{"FillWholeIntRange",
                   [](Canvas& k, const Image*) { FillRect(k, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 255, 0, 0, kPlain); },
                   false},
        RobustCase{"OutlineWholeIntRange",
                   [](Canvas& k, const Image*) { OutlineRect(k, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 255, 0, 0, kPlain); },
                   true},
        RobustCase{"FillZeroWidth", [](Canvas& k, const Image*) { FillRect(k, 3, 0, 3, 8, 255, 0, 0, kPlain); }, true},
        RobustCase{"FillOpacityZero",
                   [](Canvas& k, const Image*) {
                       DrawStyle s;
                       s.opacity = 0;
                       FillRect(k, 0, 0, 8, 8, 255, 0, 0, s);
                   },
                   true},
        RobustCase{"ImageNull", [](Canvas& k, const Image*) { BlitImage(k, nullptr, 2, 2, kPlain); }, true},
        RobustCase{"ImageWithoutSheet",
                   [](Canvas& k, const Image*) {
                       const Image empty{nullptr, 0, 0, 3, 2};
                       BlitImage(k, &empty, 2, 2, kPlain);
                   },
                   true},
        RobustCase{"ImageZeroSize",
                   [](Canvas& k, const Image* i) {
                       // Shares the sheet of the ordinary cell, so the zero width is the sole
                       // reason to draw nothing.
                       const Image empty{i->sheet, 1, 1, 0, 2};
                       BlitImage(k, &empty, 2, 2, kPlain);
                       BlitRotated(k, &empty, 0, 0, 3, 3, 1, 0, kPlain);
                   },
                   true},
        RobustCase{"ImageNegativeSize",
                   [](Canvas& k, const Image* i) {
                       const Image empty{i->sheet, 1, 1, 3, -2};
                       BlitStretched(k, &empty, 0, 0, 3, 2, 0, 0, 8, 8, kPlain);
                   },
                   true},
        RobustCase{"CellOutsideSheet",
                   [](Canvas& k, const Image* i) {
                       // The sheet is 5 texels wide and this cell would end at 3 + 3 = 6. Such a
                       // cell is refused as a whole and not cut down to the part that exists.
                       const Image outside{i->sheet, 3, 1, 3, 2};
                       BlitImage(k, &outside, 2, 2, kPlain);
                       const Image negative{i->sheet, -1, 0, 3, 2};
                       BlitImage(k, &negative, 2, 2, kPlain);
                   },
                   true},
        RobustCase{"SheetShorterThanItsSize",
                   [](Canvas& k, const Image*) {
                       // The cell agrees with the sheet's stated size, so the refusal must come
                       // from comparing that size with the texels actually held.
                       const Image cell{ShortSheet(), 0, 0, 4, 4};
                       BlitImage(k, &cell, 2, 2, kPlain);
                   },
                   true},
        RobustCase{"ImageAtIntExtremes",
                   [](Canvas& k, const Image* i) {
                       // Adding the cell's width to this position would overflow an int, so the
                       // far edge can't be computed in 32 bits.
                       BlitImage(k, i, INT_MAX - 1, INT_MAX - 1, kPlain);
                       BlitImage(k, i, INT_MIN, INT_MIN, kPlain);
                       BlitImage(k, i, INT_MAX, 2, kPlain);
                   },
                   true},
        RobustCase{"ImageOverTheClip", [](Canvas& k, const Image* i) { BlitImage(k, i, 1, 1, KeyOff()); }, false},
        RobustCase{"StretchNonFinite",
                   [](Canvas& k, const Image* i) {
                       // Each call spoils a different edge, so a check that forgets one of them is
                       // found. Converting such a value to an int would be undefined behaviour.
                       BlitStretched(k, i, 0, 0, 3, 2, kNaN, 0, 8, 8, kPlain);
                       BlitStretched(k, i, 0, 0, 3, 2, 0, 0, kInf, 8, kPlain);
                       BlitStretched(k, i, 0, 0, 3, 2, 0, -kInf, 8, 8, kPlain);
                       BlitStretched(k, i, 0, 0, 3, 2, 0, 0, 8, kNaN, kPlain);
                   },
                   true},
        RobustCase{"StretchOverTheWholeFloatRange",
                   [](Canvas& k, const Image* i) {
                       // The width is twice the largest float and becomes infinite in float
                       // arithmetic, although each edge is finite and passes a check for that.
                       BlitStretched(k, i, 0, 0, 3, 2, -kMaxF, -kMaxF, kMaxF, kMaxF, KeyOff());
                       BlitStretched(k, i, 0, 0, 3, 2, kMaxF, kMaxF, -kMaxF, -kMaxF, KeyOff());
                   },
                   false},
        RobustCase{"StretchFarAway",
                   [](Canvas& k, const Image* i) {
                       BlitStretched(k, i, 0, 0, 3, 2, 1e30f, 1e30f, 2e30f, 2e30f, kPlain);
                       BlitStretched(k, i, 0, 0, 3, 2, -1e30f, 0, -1e29f, 8, kPlain);
                   },
                   true},
        RobustCase{"StretchEmpty",
                   [](Canvas& k, const Image* i) {
                       BlitStretched(k, i, 0, 0, 3, 2, 3, 0, 3, 8, kPlain);
                       BlitStretched(k, i, 0, 0, 0, 2, 0, 0, 8, 8, kPlain);
                       BlitStretched(k, i, 0, 0, 3, -2, 0, 0, 8, 8, kPlain);
                       // The destination has a width but no pixel centre: 2.6 to 3.4 lies between
                       // the centres 2.5 and 3.5.
                       BlitStretched(k, i, 0, 0, 3, 2, 2.6f, 0, 3.4f, 8, kPlain);
                   },
                   true},
        RobustCase{"StretchSourceAtIntExtremes",
                   [](Canvas& k, const Image* i) {
                       // The far source edge, INT_MAX + INT_MAX, does not fit an int. The next
                       // call starts at INT_MIN and ends at -1, just before the cell.
                       BlitStretched(k, i, INT_MAX, 0, INT_MAX, 2, 0, 0, 8, 8, kPlain);
                       BlitStretched(k, i, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 8, 8, kPlain);
                   },
                   true},
        RobustCase{"StretchSourceCoveringMoreThanTheImage",
                   [](Canvas& k, const Image* i) {
                       BlitStretched(k, i, -1000, -1000, INT_MAX, INT_MAX, -1e9f, -1e9f, 1e9f, 1e9f, KeyOff());
                   },
                   false},
        RobustCase{"RotateNonFinite",
                   [](Canvas& k, const Image* i) {
                       // One argument is spoilt per call, in the order of the parameters, ending
                       // with the scale and the angle.
                       BlitRotated(k, i, kNaN, 0, 4, 4, 1, 0, kPlain);
                       BlitRotated(k, i, 0, kInf, 4, 4, 1, 0, kPlain);
                       BlitRotated(k, i, 0, 0, -kInf, 4, 1, 0, kPlain);
                       BlitRotated(k, i, 0, 0, 4, kNaN, 1, 0, kPlain);
                       BlitRotated(k, i, 0, 0, 4, 4, kInf, 0, kPlain);
                       BlitRotated(k, i, 0, 0, 4, 4, 1, kNaN, kPlain);
                       BlitRotated(k, i, 0, 0, 4, 4, 1, -kInf, kPlain);
                   },
                   true},
        RobustCase{"RotateVanishingScale",
                   [](Canvas& k, const Image* i) {
                       // Going from pixels back to texels divides by the scale, so 0 and -0 must
                       // be caught first. The tiny scales are valid, but the picture shrinks to a
                       // dot at (4, 4), half a pixel away from the nearest centres.
                       BlitRotated(k, i, 1.5f, 1, 4, 4, 0, 0, kPlain);
                       BlitRotated(k, i, 1.5f, 1, 4, 4, -0.0f, 1, kPlain);
                       BlitRotated(k, i, 1.5f, 1, 4, 4, 1e-6f, 0, kPlain);
                       BlitRotated(k, i, 1.5f, 1, 4, 4, -1e-30f, 0, kPlain);
                   },
                   true},
        RobustCase{"RotateFarAway",
                   [](Canvas& k, const Image* i) {
                       BlitRotated(k, i, 0, 0, 1e30f, 4, 1, 0.5f, kPlain);
                       BlitRotated(k, i, 0, 0, -kMaxF, -kMaxF, 1e5f, 0.5f, kPlain);
                       // Here the pivot is extreme and not the destination; the cell lands just as
                       // far away from the clip.
                       BlitRotated(k, i, kMaxF, kMaxF, 4, 4, 1, 0.5f, kPlain);
                       BlitRotated(k, i, -kMaxF, 0, 4, 4, 1e-4f, 2, kPlain);
                   },
                   true},
        RobustCase{"RotateHugeScaleCoversTheClip",
                   [](Canvas& k, const Image* i) {
                       // A single texel is a million pixels wide, so it covers the whole clip and
                       // the picture's edges are far beyond any int-sized canvas.
                       BlitRotated(k, i, 1.5f, 0.5f, 4, 4, 1e6f, 0.3f, kPlain);
                       BlitRotated(k, i, 1.5f, 0.5f, 4, 4, -kMaxF, 1e30f, kPlain);
                   },
                   false},
        RobustCase{"RotateHugeAngle",
                   [](Canvas& k, const Image* i) { BlitRotated(k, i, 1.5f, 1, 4, 4, 3, 1e30f, KeyOff()); }, false}),
    [](const testing::TestParamInfo<RobustCase>& info) { return info.param.name; });

TEST(RasterRobustGolden, HugeScaleShowsTheTexelUnderThePivot) {
    auto image = MakeCell({"ab-", "cde"});
    TestCanvas t(8, 8, 2);
    // The pivot (1.5, 0.5) is the centre of 'b'. Half a texel is 500000 pixels at this scale, so
    // the angle and the few pixels around the pivot can't reach a neighbour.
    BlitRotated(t.canvas, image.get(), 1.5f, 0.5f, 4, 4, 1e6f, 0.3f, DrawStyle{});
    EXPECT_EQ(t.Picture(), Art({"........", "........", "..bbbb..", "..bbbb..", "..bbbb..", "..bbbb..", "........",
                                "........"}));
}

// A clip reaching past the canvas is cut to it: the padding at the end of each
// row (pitch > width) and the rows below stay untouched.
TEST(RasterRobustGolden, ClipLargerThanTheCanvasIsCutToIt) {
    auto image = MakeCell({"ab-", "cde"});
    std::vector<uint32_t> buffer(8 * 8, kBackground);
    // 6 by 5 visible pixels in rows of 8, so each row ends in two padding pixels and three rows of
    // the buffer lie below the canvas.
    Canvas canvas{buffer.data(), 6, 5, 8, -100, -100, 100, 100};
    // Each of the three drawings covers the canvas and goes far beyond it, so with the clip used
    // as given it would write into the padding.
    FillRect(canvas, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 255, 0, 0, DrawStyle{});
    BlitStretched(canvas, image.get(), 0, 0, 3, 2, -50, -50, 50, 50, DrawStyle{});
    BlitRotated(canvas, image.get(), 1.5f, 1, 3, 3, 40, 0.7f, DrawStyle{});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x >= 6 || y >= 5) { EXPECT_EQ(buffer[static_cast<size_t>(y) * 8 + x], kBackground) << x << "," << y; }
}

// Random geometry, much of it extreme, for every drawing: the guard ring stays
// untouched and no texel outside the cell ever shows. Each call is made twice,
// blended on one canvas and opaque on another, whose pixels can then only be
// pure inks, so a 'z' there is a texel read from outside the cell.
TEST(RasterRobustGolden, RandomGeometryStaysInsideClipAndCell) {
    auto image = MakeCell({"ab-", "cde", "fab"});
    // Neither canvas is cleared between rounds: a stray write in any of the 20000 rounds stays
    // visible, unless a later one happens to restore it, until the checks at the end.
    TestCanvas blended(12, 12, 3);
    TestCanvas opaque(12, 12, 3);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^64, so the sequence is the same on every platform and
        // a failure can be repeated.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Uses the upper bits, because the low bits of such a generator repeat after short
        // periods.
        return static_cast<uint32_t>(state >> 33);
    };
    const float specials[] = {0, -0.0f, 0.5f, 1, -1, 3.5f, 1e-7f, 1e7f, -1e7f, 1e30f, -1e30f, kMaxF, -kMaxF};
    auto coordinate = [&] {
        // One value in four is special; the others are multiples of 0.01 from -20 to 20, near
        // enough to the canvas to draw something.
        const uint32_t pick = next() % 4;
        if (pick == 0) return specials[next() % std::size(specials)];
        return static_cast<float>(static_cast<int>(next() % 4001) - 2000) / 100.0f;
    };
    auto integer = [&] {
        const int specialsInt[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2, 3, INT_MAX - 1, INT_MAX};
        // The same mix for whole numbers: a quarter from the list, the rest from -20 to 20.
        if (next() % 4 == 0) return specialsInt[next() % std::size(specialsInt)];
        return static_cast<int>(next() % 41) - 20;
    };
    for (int round = 0; round < 20000; ++round) {
        DrawStyle style;
        style.colourKey = next() % 2;
        // Ranges from -30 to 289, so values that need clamping occur at both ends.
        style.opacity = static_cast<int>(next() % 320) - 30;
        style.modG = static_cast<uint8_t>(next());
        // Takes over the key and nothing else. Without blending or tint, each pixel it draws is a
        // pure ink.
        DrawStyle solid;
        solid.colourKey = style.colourKey;
        // Separate declarators are evaluated from left to right, so the order of the random draws
        // is fixed, which would not hold for arguments of one call.
        const int i1 = integer(), i2 = integer(), i3 = integer(), i4 = integer();
        const float f1 = coordinate(), f2 = coordinate(), f3 = coordinate(), f4 = coordinate();
        const float f5 = coordinate(), f6 = coordinate();
        const auto kind = next() % 5;
        // Both canvases get the same geometry within a round, so the opaque picture speaks for the
        // texels that the blended call read.
        for (auto [canvas, look] : {std::pair{&blended.canvas, &style}, std::pair{&opaque.canvas, &solid}}) {
            switch (kind) {
            // Pure red is the ink 'a', so fills and outlines also leave known letters on the
            // opaque canvas.
            case 0: FillRect(*canvas, i1, i2, i3, i4, 255, 0, 0, *look); break;
            case 1: OutlineRect(*canvas, i1, i2, i3, i4, 255, 0, 0, *look); break;
            case 2: BlitImage(*canvas, image.get(), i1, i2, *look); break;
            case 3: BlitStretched(*canvas, image.get(), i1, i2, i3, i4, f1, f2, f3, f4, *look); break;
            default: BlitRotated(*canvas, image.get(), f1, f2, f3, f4, f5, f6, *look);
            }
        }
    }
    for (const TestCanvas* t : {&blended, &opaque})
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 3 && x < 9 && y >= 3 && y < 9;
                // The clip is 3 to 8 in both directions; a changed pixel outside it proves a write
                // past the clip.
                if (!inside) { EXPECT_EQ(t->pixels[static_cast<size_t>(y) * 12 + x], kBackground) << x << "," << y; }
            }
    // The blended canvas can't be checked this way, since mixed colours match no ink and would
    // show as '?'.
    const std::string picture = opaque.Picture();
    EXPECT_EQ(picture.find_first_of("z?!"), std::string::npos) << picture;
}

}  // namespace
