// icons_test.cpp -- the desktop icons the build draws into build/icons: one for every size the
// desktop looks up, each a picture with real transparency, clear corners and a drawn middle.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    bool storedAlpha = false;  // the file itself holds transparency, not a colour key
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool ReadRgba(const std::string& path, RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    picture.storedAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

int Luma(const uint8_t* p) { return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000; }

class DesktopIcon : public testing::TestWithParam<int> {};

TEST_P(DesktopIcon, IsATileWithClearCornersAndAnOpaqueDrawnMiddle) {
    const int size = GetParam();
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::string path =
        std::string(ZORVATTO_BINARY_DIR) + "/icons/hicolor/" + dims + "/apps/org.zorvatto.Zorvatto.png";
    RgbaPicture icon;
    ASSERT_TRUE(ReadRgba(path, icon)) << path << " is missing or not a PNG (the build's icons target writes it)";
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_TRUE(icon.storedAlpha) << dims << ": no alpha channel";

    // Desktops lay the icon on panels of any colour: the rounded corners must let them through.
    for (int y : {0, size - 1})
        for (int x : {0, size - 1}) EXPECT_EQ(int{icon.At(x, y)[3]}, 0) << dims << ": corner " << x << "," << y;

    // The middle half: fully opaque, and a drawing (dark sky and bright ship, beam or star), not a flat fill.
    int seeThrough = 0, lowest = 255, highest = 0;
    std::set<uint32_t> colours;
    for (int y = size / 4; y < size * 3 / 4; ++y)
        for (int x = size / 4; x < size * 3 / 4; ++x) {
            const uint8_t* p = icon.At(x, y);
            seeThrough += p[3] < 255;
            lowest = std::min(lowest, Luma(p));
            highest = std::max(highest, Luma(p));
            colours.insert(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    EXPECT_EQ(seeThrough, 0) << dims << ": the middle is partly see-through";
    EXPECT_GE(highest - lowest, 128) << dims << ": the middle has no contrast";
    EXPECT_GE(colours.size(), 12u) << dims << ": the middle is nearly one colour";

    // Most of the square is the tile, and nothing in it is the game sheets' magenta key.
    int opaque = 0, key = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = icon.At(x, y);
            opaque += p[3] == 255;
            key += p[3] > 0 && p[0] == 255 && p[1] == 0 && p[2] == 255;
        }
    EXPECT_GE(opaque, size * size * 3 / 4) << dims << ": the tile covers too little of the icon";
    EXPECT_EQ(key, 0) << dims << ": magenta key pixels";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopIcon, testing::Values(16, 32, 48, 64, 128, 256),
                         testing::PrintToStringParamName());

}  // namespace
