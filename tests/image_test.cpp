// image_test.cpp -- decoding sprite sheets, cutting cells and writing screen captures.
#include "platform/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

namespace fs = std::filesystem;

// Each channel must already lie in 0 to 255, because nothing is masked here: a larger value would
// spill into the channel above it. Argb(255, 10, 20, 30) gives 0xFF0A141E.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// ---------------------------------------------------------------- test files

struct ImageTempDir {
    // Stays empty when no folder could be made, and the destructor uses that to tell that there is
    // nothing to remove.
    fs::path path;
    ImageTempDir() {
        char pattern[] = "/tmp/zorvatto-image-XXXXXX";
        // mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
        // The pointer it returns leads into that array and is copied into path before the array
        // goes out of scope.
        char* made = mkdtemp(pattern);
        if (made) path = made;
    }
    // Removes the folder with everything the test put in it. The error_code form of remove_all
    // reports failure through its argument, so a failed deletion does not throw out of a
    // destructor.
    ~ImageTempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    std::string File(const char* name) const { return (path / name).string(); }
};

// Reads raw bytes through stream buffer iterators, which skip no whitespace. A file that cannot be
// opened yields an empty vector, not an error, so callers notice it only when they decode or
// compare the result.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held before; an empty vector still creates a file of zero length. The
// stream is closed on return, so the bytes can be read back at once. Write failures are not
// reported.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---------------------------------------------------------------- PNG encoder for fixtures

// One stored PNG format and the ARGB the game should see for it.
struct PngCase {
    const char* name;
    int width;
    // Must be at least 1, since EncodePng divides the size of rows by it.
    int height;
    int colourType;
    int bitDepth;
    std::vector<uint8_t> rows;  // packed rows as stored, top to bottom (16-bit samples big-endian)
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;       // tRNS of a palette file
    std::optional<png_color_16> trnsColour;  // tRNS of a grey or RGB file
    // One value per pixel, row by row from the top. It stays empty for fixtures that are only
    // encoded and whose test does its own comparison, such as those made by RgbaCase.
    std::vector<uint32_t> expected;
    // Last and with a default, so the table entries below can leave it out and get a plain file.
    bool interlaced = false;
};

// Parameter names in failure messages instead of raw bytes.
void PrintTo(const PngCase& pngCase, std::ostream* out) { *out << pngCase.name; }

// libpng calls this for each piece of output. The vector is the pointer handed to
// png_set_write_fn, which comes back through png_get_io_ptr.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Does the libpng calls that can fail. libpng reports an error by longjmp, which must not skip the
// destructors of C++ objects, so this frame holds only pointers and plain data while the vectors
// live in EncodePng. The caller also owns png and info and destroys them whether this returns true
// or false.
bool WritePngCase(png_structp png, png_infop info, const PngCase* pngCase, png_bytep* rowPointers,
                  std::vector<uint8_t>* out) {
    // setjmp returns 0 on the first pass and the code goes on. After an error in a later libpng
    // call, control comes back here with a nonzero value. It therefore has to run before the calls
    // it guards.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendToVector, nullptr);
    png_set_IHDR(png, info, pngCase->width, pngCase->height, pngCase->bitDepth, pngCase->colourType,
                 pngCase->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!pngCase->palette.empty())
        png_set_PLTE(png, info, pngCase->palette.data(), static_cast<int>(pngCase->palette.size()));
    // A palette file stores one alpha per entry, and the list may be shorter than the palette;
    // entries beyond it count as opaque. Grey and RGB files instead name a single transparent
    // colour, which is why the call below passes no table and a count of 0.
    if (!pngCase->paletteAlpha.empty())
        png_set_tRNS(png, info, pngCase->paletteAlpha.data(), static_cast<int>(pngCase->paletteAlpha.size()), nullptr);
    if (pngCase->trnsColour) {
        png_color_16 colour = *pngCase->trnsColour;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Takes all row pointers at once because an Adam7 file goes over the rows several times;
    // png_write_image runs those passes itself.
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    return true;
}

// Turns a case into the bytes of a PNG file held in memory. A libpng failure is recorded with
// EXPECT, as ASSERT cannot be used in a function that returns a value, so the caller still gets
// whatever was written up to then.
std::vector<uint8_t> EncodePng(const PngCase& pngCase) {
    std::vector<uint8_t> out;
    // A private copy, because the row pointers given to libpng are not const while the case is.
    std::vector<uint8_t> rows = pngCase.rows;
    // The stride comes from the data, so rows must all have the same length and be padded to whole
    // bytes. Four bytes over a height of 2 give 2 per row; three 4-bit pixels fill 2 bytes, with
    // half a byte unused.
    size_t rowBytes = rows.size() / pngCase.height;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < pngCase.height; ++y) rowPointers.push_back(rows.data() + y * rowBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = WritePngCase(png, info, &pngCase, rowPointers.data(), &out);
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok) << "fixture PNG could not be written: " << pngCase.name;
    return out;
}

// An 8-bit RGBA fixture from ARGB-ordered pixels (alpha taken as given).
PngCase RgbaCase(int width, int height, const std::vector<uint32_t>& argb, bool interlaced) {
    // The expected list is left empty: tests that use this helper work out for themselves what the
    // decoder should return.
    PngCase pngCase{"rgba", width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {}, {}, {}, interlaced};
    // PNG stores the bytes as R, G, B, A, while alpha is the top byte of the packed value, so it
    // is pushed last. Argb(40, 20, 50, 7) becomes the bytes 20, 50, 7, 40.
    for (uint32_t p : argb) {
        pngCase.rows.push_back(static_cast<uint8_t>(p >> 16));
        pngCase.rows.push_back(static_cast<uint8_t>(p >> 8));
        pngCase.rows.push_back(static_cast<uint8_t>(p));
        pngCase.rows.push_back(static_cast<uint8_t>(p >> 24));
    }
    return pngCase;
}

// ---------------------------------------------------------------- JPEG encoder for fixtures

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard handler ends the process on a fatal error, so this encoder has no
    // failure path to return through.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory itself and grows it as needed.
    // Both variables are final only after jpeg_finish_compress, and the block must then be
    // released with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Picks its defaults from in_color_space, so that must be set first. Quality, sampling and
    // progression change those defaults and would be overwritten if they were set before this
    // call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // For colour files the default gives the brightness component factors of 2 and the two chroma
    // components 1. Lowering the first to 1 puts all three at the same resolution.
    cinfo.comp_info[0].h_samp_factor = 1;  // no chroma subsampling, so colours stay close
    cinfo.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t{cinfo.next_scanline} * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied out before the malloc block is freed; jpeg_destroy_compress does not free that block.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// A smooth colour picture with enough entropy data to be cut at many places.
std::vector<uint8_t> GradientJpeg(bool progressive) {
    // The size keeps every channel within a byte: the largest values are 31 * 8 = 248, 23 * 10 =
    // 230 and (31 + 23) * 4 = 216, so no gradient wraps round.
    const int width = 32, height = 24;
    std::vector<uint8_t> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            samples.push_back(static_cast<uint8_t>(x * 8));
            samples.push_back(static_cast<uint8_t>(y * 10));
            samples.push_back(static_cast<uint8_t>((x + y) * 4));
        }
    return EncodeJpeg(width, height, 3, samples, progressive);
}

// An RGBA PNG with some holes, the same size as the gradient JPEG.
std::vector<uint8_t> GradientPng() {
    // The colours follow the same formulas as GradientJpeg. Pixels where x + y is a multiple of 5,
    // such as (0, 0) and (5, 0), get alpha 0 and keep their colour.
    std::vector<uint32_t> argb;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) argb.push_back(Argb((x + y) % 5 ? 255 : 0, x * 8, y * 10, (x + y) * 4));
    return EncodePng(RgbaCase(32, 24, argb, false));
}

// ---------------------------------------------------------------- PNG formats

class ImageDecodePng : public testing::TestWithParam<PngCase> {};

// Encodes the case, decodes it with the colour key off and compares every pixel. Alpha is expected
// to come out as 0 or 255 only, with the split between 127 and 128, and the RGB value must survive
// even under a hole. The size is asserted before the loop so that indexing stays in range.
TEST_P(ImageDecodePng, EveryStoredFormatBecomesThresholdedArgb) {
    const PngCase& pngCase = GetParam();
    std::vector<uint8_t> file = EncodePng(pngCase);
    PixelSheet sheet;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, sheet));
    EXPECT_EQ(sheet.width, pngCase.width);
    EXPECT_EQ(sheet.height, pngCase.height);
    ASSERT_EQ(sheet.argb.size(), pngCase.expected.size());
    for (size_t i = 0; i < pngCase.expected.size(); ++i)
        EXPECT_EQ(sheet.argb[i], pngCase.expected[i]) << "pixel " << i << std::hex << " got 0x" << sheet.argb[i]
                                                    << " want 0x" << pngCase.expected[i];
}

// Samples narrower than a byte are packed from the top bit down. Grey1 stores 0xA0, bits 1010, so
// white, black, white, black; Grey2 stores 0x1B, the values 0, 1, 2, 3, each scaled by 85. The
// nibbles 0, 1, 2 of 0x01 0x20 are palette indexes and the last nibble is padding. In png_color_16
// the order is index, red, green, blue, grey, so the grey case sets the last field. Rgba16 puts
// alpha 0x7F7F and 0x8080 on either side of the threshold.
INSTANTIATE_TEST_SUITE_P(
    , ImageDecodePng,
    testing::Values(
        PngCase{"Palette8", 2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{10, 20, 30}, {200, 100, 50}}, {}, {},
                {Argb(255, 10, 20, 30), Argb(255, 200, 100, 50)}},
        // Palette alpha on both sides of the half-way threshold.
        PngCase{"Palette4WithAlpha", 3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20},
                {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 127, 128}, {},
                {Argb(0, 1, 2, 3), Argb(0, 4, 5, 6), Argb(255, 7, 8, 9)}},
        PngCase{"Grey1", 4, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}, {},
                {Argb(255, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 255, 255, 255), Argb(255, 0, 0, 0)}},
        PngCase{"Grey2", 4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}, {}, {}, {},
                {Argb(255, 0, 0, 0), Argb(255, 85, 85, 85), Argb(255, 170, 170, 170), Argb(255, 255, 255, 255)}},
        PngCase{"Grey8", 2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 200, 17, 255}, {}, {}, {},
                {Argb(255, 0, 0, 0), Argb(255, 200, 200, 200), Argb(255, 17, 17, 17), Argb(255, 255, 255, 255)}},
        PngCase{"Grey8WithTransparentValue", 2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}, {}, {},
                png_color_16{0, 0, 0, 0, 7}, {Argb(0, 7, 7, 7), Argb(255, 9, 9, 9)}},
        // 16-bit samples must keep their high byte, not the low one.
        PngCase{"Grey16", 2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}, {}, {}, {},
                {Argb(255, 0x12, 0x12, 0x12), Argb(255, 0xAB, 0xAB, 0xAB)}},
        PngCase{"GreyAlpha8", 3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 0, 60, 127, 70, 128}, {}, {}, {},
                {Argb(0, 50, 50, 50), Argb(0, 60, 60, 60), Argb(255, 70, 70, 70)}},
        PngCase{"Rgb8", 2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}, {}, {}, {},
                {Argb(255, 1, 2, 3), Argb(255, 250, 128, 0)}},
        PngCase{"Rgb8WithTransparentColour", 2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}, {}, {},
                png_color_16{0, 1, 2, 3, 0}, {Argb(0, 1, 2, 3), Argb(255, 1, 2, 4)}},
        PngCase{"Rgb16", 1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFE, 0xFE}, {}, {}, {},
                {Argb(255, 0x12, 0xAB, 0xFE)}},
        PngCase{"Rgba8", 4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                {10, 11, 12, 0, 20, 21, 22, 127, 30, 31, 32, 128, 40, 41, 42, 255}, {}, {}, {},
                {Argb(0, 10, 11, 12), Argb(0, 20, 21, 22), Argb(255, 30, 31, 32), Argb(255, 40, 41, 42)}},
        PngCase{"Rgba16", 2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16,
                {0x10, 0, 0x20, 0, 0x30, 0, 0x7F, 0x7F, 0x40, 0, 0x50, 0, 0x60, 0, 0x80, 0x80}, {}, {}, {},
                {Argb(0, 0x10, 0x20, 0x30), Argb(255, 0x40, 0x50, 0x60)}}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// Adam7 passes fill a row in several visits; every visit must keep the
// pixels of earlier passes, including holes and keyed pixels.
TEST(ImageDecodePngInterlace, InterlacedAndPlainFilesDecodeAlike) {
    // Neither side is a multiple of 8, the Adam7 block size, so the passes also meet incomplete
    // blocks at the right and bottom edges. Both sides exceed 8, so even the sparse first pass has
    // more than one pixel per row.
    const int width = 11, height = 9;
    std::vector<uint32_t> argb, expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Mixes three kinds of pixel: opaque magenta for the key, alpha 40 for a stored hole,
            // and ordinary opaque colour. The first match wins, so (0, 0), which meets both
            // conditions, is magenta. Pixel (1, 2) gives 5 % 7 and then 5 % 5, so it is a hole.
            uint32_t p = (x * 3 + y) % 7 == 0   ? Argb(255, 255, 0, 255)
                         : (x + y * 2) % 5 == 0 ? Argb(40, x * 20, y * 25, 7)
                                                : Argb(255, x * 20, y * 25, 99);
            argb.push_back(p);
            // Works out the expected result without the decoder. A hole or keyed pixel keeps its
            // RGB with alpha 0, and anything else gets alpha 255: the hole 0x28143207 at (1, 2)
            // should come back as 0x00143207.
            bool hole = (p >> 24) < 128 || (p & 0xFFFFFF) == 0xFF00FF;
            expected.push_back(hole ? p & 0xFFFFFF : p | 0xFF000000);
        }
    // Both files are held against the same expected list, so a fault common to both layouts shows
    // up as well as a difference between them.
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        std::vector<uint8_t> file = EncodePng(RgbaCase(width, height, argb, interlaced));
        PixelSheet sheet;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), true, sheet));
        EXPECT_EQ(sheet.argb, expected);
    }
}

// ---------------------------------------------------------------- colour key

struct KeyCase {
    const char* name;
    uint32_t stored;  // ARGB as written to an RGBA file
    // The texel wanted when the file is decoded with the key switched off; keyOn is the one wanted
    // with it on.
    uint32_t keyOff;
    uint32_t keyOn;
};

// The near misses differ from magenta by one step in a single channel, which rules out any
// tolerance in the match. Magenta with alpha 0 is a hole already and must stay the same under both
// settings.
TEST(ImageColourKey, OnlyExactMagentaBecomesTransparent) {
    const KeyCase cases[] = {
        {"magenta", Argb(255, 255, 0, 255), Argb(255, 255, 0, 255), Argb(0, 255, 0, 255)},
        {"red one short", Argb(255, 254, 0, 255), Argb(255, 254, 0, 255), Argb(255, 254, 0, 255)},
        {"some green", Argb(255, 255, 1, 255), Argb(255, 255, 1, 255), Argb(255, 255, 1, 255)},
        {"blue one short", Argb(255, 255, 0, 254), Argb(255, 255, 0, 254), Argb(255, 255, 0, 254)},
        {"black", Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0, 0, 0)},
        {"already a hole", Argb(0, 1, 2, 3), Argb(0, 1, 2, 3), Argb(0, 1, 2, 3)},
        {"magenta hole", Argb(0, 255, 0, 255), Argb(0, 255, 0, 255), Argb(0, 255, 0, 255)},
    };
    // All cases become neighbouring pixels of one file a single row high. Pushing them in table
    // order is what makes pixel i belong to cases[i] in the checks below.
    std::vector<uint32_t> stored, keyOff, keyOn;
    for (const KeyCase& c : cases) {
        stored.push_back(c.stored);
        keyOff.push_back(c.keyOff);
        keyOn.push_back(c.keyOn);
    }
    std::vector<uint8_t> file = EncodePng(RgbaCase(static_cast<int>(stored.size()), 1, stored, false));
    PixelSheet off, on;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, off));
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), true, on));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(off.argb[i], keyOff[i]);
        EXPECT_EQ(on.argb[i], keyOn[i]);
    }
}

// Drawing skips the key test on sheets marked opaque, so the mark must be
// cleared by any transparent texel, whether keyed or stored as a hole.
TEST(ImageColourKey, SheetsKnowWhetherAnyTexelIsTransparent) {
    struct OpaqueCase {
        const char* name;
        std::vector<uint32_t> stored;
        bool key;
        bool opaque;
    };
    // Magenta makes a sheet non-opaque only when the key is on, whereas a stored hole does so
    // regardless. With the magenta in last place, the mark has to depend on the final texel too
    // and not just on the first.
    const OpaqueCase cases[] = {
        {"no magenta, key on", {Argb(255, 1, 2, 3), Argb(255, 255, 0, 254)}, true, true},
        {"magenta, key off", {Argb(255, 1, 2, 3), Argb(255, 255, 0, 255)}, false, true},
        {"magenta last, key on", {Argb(255, 1, 2, 3), Argb(255, 255, 0, 255)}, true, false},
        {"a stored hole, key off", {Argb(0, 1, 2, 3), Argb(255, 4, 5, 6)}, false, false},
    };
    for (const OpaqueCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = EncodePng(RgbaCase(static_cast<int>(c.stored.size()), 1, c.stored, false));
        PixelSheet sheet;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), c.key, sheet));
        EXPECT_EQ(sheet.opaque, c.opaque);
    }
}

class ImageColourKeyLoad : public testing::Test {
protected:
    // The setting outlives a single test. Resetting it here also covers a test that stops early at
    // a failed ASSERT while the key is on.
    void TearDown() override { SetImageColourKey(false); }
    ImageTempDir dir;
};

// LoadImage follows the key setting in force when the file is loaded.
TEST_F(ImageColourKeyLoad, LoadImageUsesTheCurrentSetting) {
    // Exact magenta and a neighbour one step off in red. The top bytes are 0, yet both pixels are
    // expected back opaque with the key off, since SavePng does not store that byte.
    const uint32_t pixels[] = {0xFF00FF, 0xFE00FF};
    std::string path = dir.File("key.png");
    ASSERT_TRUE(SavePng(path.c_str(), pixels, 2, 1, 2));

    SetImageColourKey(false);  // other tests in the same process may have left it on
    // Loads the same file with the key off, on and off again, and compares only once all three
    // handles exist. Turning the key on must not alter the sheet already loaded, and the third
    // load must not pick up the keyed result of the second.
    ImageHandle plain = LoadImage(path.c_str());
    SetImageColourKey(true);
    ImageHandle keyed = LoadImage(path.c_str());
    SetImageColourKey(false);
    ImageHandle plainAgain = LoadImage(path.c_str());
    ASSERT_TRUE(plain && keyed && plainAgain);
    EXPECT_EQ(plain->sheet->argb, (std::vector<uint32_t>{0xFFFF00FF, 0xFFFE00FF}));
    EXPECT_EQ(keyed->sheet->argb, (std::vector<uint32_t>{0x00FF00FF, 0xFFFE00FF}));
    EXPECT_EQ(plainAgain->sheet->argb, plain->sheet->argb);
    ReleaseImage(plain);
    ReleaseImage(keyed);
    ReleaseImage(plainAgain);
}

// ---------------------------------------------------------------- JPEG

struct JpegCase {
    const char* name;
    // 1 for a grey file, 3 for RGB; it is also the number of samples the test stores per pixel.
    int components;
    bool progressive;
};

void PrintTo(const JpegCase& pngCase, std::ostream* out) { *out << pngCase.name; }

class ImageDecodeJpeg : public testing::TestWithParam<JpegCase> {};

// Four flat 8x8 quadrants, aligned to JPEG blocks so each centre decodes close
// to its colour; grey files come back with equal R, G and B.
TEST_P(ImageDecodeJpeg, QuadrantColoursSurviveApproximately) {
    const JpegCase& pngCase = GetParam();
    const uint32_t colourQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const uint32_t greyQuadrants[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    const uint32_t* quadrants = pngCase.components == 1 ? greyQuadrants : colourQuadrants;
    std::vector<uint8_t> samples;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Integer division selects the quadrant: pixel (9, 3) gives 0 * 2 + 1 = 1, the top
            // right one. A grey file takes only the low byte of the value, which is enough because
            // the grey table has equal channels.
            uint32_t c = quadrants[(y / 8) * 2 + x / 8];
            if (pngCase.components == 1) {
                samples.push_back(static_cast<uint8_t>(c));
            } else {
                samples.push_back(static_cast<uint8_t>(c >> 16));
                samples.push_back(static_cast<uint8_t>(c >> 8));
                samples.push_back(static_cast<uint8_t>(c));
            }
        }
    std::vector<uint8_t> file = EncodeJpeg(16, 16, pngCase.components, samples, pngCase.progressive);
    PixelSheet sheet;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, sheet));
    ASSERT_EQ(sheet.width, 16);
    ASSERT_EQ(sheet.height, 16);
    ASSERT_EQ(sheet.argb.size(), 256u);
    for (int q = 0; q < 4; ++q) {
        // Reads a texel near the middle of quadrant q, away from the borders where colours meet.
        // For q = 3 the index is (8 + 4) * 16 + 8 + 4 = 204, which is row 12, column 12.
        uint32_t got = sheet.argb[(q / 2 * 8 + 4) * 16 + q % 2 * 8 + 4];
        SCOPED_TRACE(testing::Message() << "quadrant " << q << std::hex << " got 0x" << got);
        EXPECT_EQ(got >> 24, 255u);
        // JPEG is lossy, so each channel may be off by up to 8. The grey checks further down are
        // exact, because one stored sample has to supply all three channels.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(quadrants[q] >> shift & 0xFF), 8);
        if (pngCase.components == 1) {
            EXPECT_EQ(got >> 16 & 0xFF, got & 0xFF);
            EXPECT_EQ(got >> 8 & 0xFF, got & 0xFF);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ImageDecodeJpeg,
                         testing::Values(JpegCase{"Colour", 3, false}, JpegCase{"ColourProgressive", 3, true},
                                         JpegCase{"Grey", 1, false}),
                         [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- size limits

struct SizeCase {
    const char* name;
    bool jpeg;
    int width;
    int height;
    bool accepted;
};

void PrintTo(const SizeCase& pngCase, std::ostream* out) { *out << pngCase.name; }

class ImageSizeLimit : public testing::TestWithParam<SizeCase> {};

// Grey fixtures stay tiny on disk however wide they are.
TEST_P(ImageSizeLimit, SidesBeyondTheLimitAreRefused) {
    const SizeCase& pngCase = GetParam();
    // One byte per pixel serves both encoders, since each fixture is 8-bit grey. The cast comes
    // before the multiplication so that the product is computed as size_t.
    std::vector<uint8_t> samples(size_t(pngCase.width) * pngCase.height, 90);
    std::vector<uint8_t> file =
        pngCase.jpeg ? EncodeJpeg(pngCase.width, pngCase.height, 1, samples, false)
                  : EncodePng(PngCase{"big", pngCase.width, pngCase.height, PNG_COLOR_TYPE_GRAY, 8, samples, {}, {}, {}, {}});
    PixelSheet sheet;
    // A refusal must also leave the sheet without pixels, so a caller never finds half a picture.
    EXPECT_EQ(DecodeImage(file.data(), file.size(), false, sheet), pngCase.accepted);
    if (pngCase.accepted) {
        EXPECT_EQ(sheet.width, pngCase.width);
        EXPECT_EQ(sheet.height, pngCase.height);
    } else {
        EXPECT_TRUE(sheet.argb.empty());
    }
}

// Each side may be at most 16384. The pairs 16384 and 16385 test both sides of that border for the
// width, and the tall cases show that the height is checked as well. The files themselves are
// valid, so the size is the reason for a refusal.
INSTANTIATE_TEST_SUITE_P(, ImageSizeLimit,
                         testing::Values(SizeCase{"PngWidestAllowed", false, 16384, 1, true},
                                         SizeCase{"PngTooWide", false, 16385, 1, false},
                                         SizeCase{"PngTooTall", false, 1, 16385, false},
                                         SizeCase{"JpegWidestAllowed", true, 16384, 8, true},
                                         SizeCase{"JpegTooWide", true, 16385, 8, false},
                                         SizeCase{"JpegTooTall", true, 8, 16385, false}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- damaged data

// Decoding must fail quietly: the libraries' default handlers print to stderr
// (and libjpeg's exits the program), which must never happen in the game.
class ImageDamaged : public testing::Test {
protected:
    // Captures stderr for the whole test body. TearDown ends the capture and checks the text, so
    // one stray message from any of the many decodes fails the test.
    void SetUp() override { testing::internal::CaptureStderr(); }
    void TearDown() override { EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); }

    // A damaged file may still decode (JPEG has no checksums), but only into a
    // sheet whose size matches its pixels.
    static void ExpectFailureOrConsistentSheet(const std::vector<uint8_t>& bytes) {
        // The key is on for these decodes, so damaged pixels go through the key handling too. A
        // failed decode must leave no pixels behind.
        PixelSheet sheet;
        if (DecodeImage(bytes.data(), bytes.size(), true, sheet)) {
            EXPECT_GE(sheet.width, 1);
            EXPECT_GE(sheet.height, 1);
            EXPECT_EQ(sheet.argb.size(), size_t(sheet.width) * sheet.height);
        } else {
            EXPECT_TRUE(sheet.argb.empty());
        }
    }
};

TEST_F(ImageDamaged, FilesCutShortAtAnyLengthAreRefused) {
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"png", GradientPng()}, {"jpeg", GradientJpeg(false)}, {"progressive jpeg", GradientJpeg(true)}};
    for (const auto& [name, file] : files) {
        // The full file has to decode first; otherwise the refusals below could come from a bad
        // fixture and not from the cut.
        PixelSheet whole;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, whole)) << name;
        for (size_t length = 0; length < file.size(); ++length) {
            // Holds exactly length bytes, so a decoder that reads on leaves the vector and does
            // not find the rest of the real file. The lengths run from 0 to one byte short of the
            // whole, which means that a file lacking only its final byte must be refused too.
            std::vector<uint8_t> cut(file.begin(), file.begin() + length);
            PixelSheet sheet;
            EXPECT_FALSE(DecodeImage(cut.data(), cut.size(), false, sheet)) << name << " cut to " << length;
            EXPECT_TRUE(sheet.argb.empty());
        }
    }
}

// Every PNG chunk carries a CRC, so any single changed byte is caught.
TEST_F(ImageDamaged, AnyChangedPngByteIsRefused) {
    std::vector<uint8_t> file = GradientPng();
    // XOR with a nonzero mask always changes the byte; the masks flip the lowest bit, the highest
    // bit or all eight. The signature and the chunk lengths lie outside the CRC, but a wrong
    // signature is not a PNG, and a wrong length makes the reader look for the CRC in the wrong
    // place.
    for (size_t i = 0; i < file.size(); ++i)
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = file;
            bad[i] ^= mask;
            PixelSheet sheet;
            EXPECT_FALSE(DecodeImage(bad.data(), bad.size(), false, sheet)) << "byte " << i << " mask " << int(mask);
        }
}

// Uses the same three masks on every byte, but a changed JPEG may decode to slightly different
// pixels without any error, so a refusal cannot be demanded here.
TEST_F(ImageDamaged, ChangedJpegBytesNeverCrash) {
    for (bool progressive : {false, true}) {
        std::vector<uint8_t> file = GradientJpeg(progressive);
        for (size_t i = 0; i < file.size(); ++i)
            for (uint8_t mask : {0x01, 0x80, 0xFF}) {
                std::vector<uint8_t> bad = file;
                bad[i] ^= mask;
                ExpectFailureOrConsistentSheet(bad);
            }
    }
}

TEST_F(ImageDamaged, RandomlyScrambledFilesNeverCrash) {
    // A fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    const std::vector<uint8_t> files[] = {GradientPng(), GradientJpeg(false), GradientJpeg(true)};
    for (const std::vector<uint8_t>& file : files)
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bad = file;
            // Between 1 and 12 bytes are overwritten. A position may be drawn twice or receive the
            // value it already had, so a file can come through unchanged, and the check therefore
            // accepts a successful decode.
            int changes = 1 + static_cast<int>(random() % 12);
            for (int c = 0; c < changes; ++c) bad[random() % bad.size()] = static_cast<uint8_t>(random());
            ExpectFailureOrConsistentSheet(bad);
        }
}

TEST_F(ImageDamaged, GarbageAndEmptyInputAreRefused) {
    // Shared by every attempt in this test, so the checks in the loop also show that no refused
    // input leaves pixels or a width in it.
    PixelSheet sheet;
    EXPECT_FALSE(DecodeImage(nullptr, 0, false, sheet));
    // A valid pointer with length 0: the length alone must decide, and the byte, which is the
    // first of a PNG signature, must not count.
    const uint8_t one = 0x89;
    EXPECT_FALSE(DecodeImage(&one, 0, false, sheet));

    std::mt19937 random(7);
    // Besides pure noise, the random bytes follow real file beginnings, so that the PNG and JPEG
    // decoders are started and have to reject what comes after. The GIF header stands for an image
    // format that is not accepted.
    const std::vector<uint8_t> prefixes[] = {
        {}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, {0xFF, 0xD8, 0xFF}, {'G', 'I', 'F', '8', '9', 'a'}};
    for (const std::vector<uint8_t>& prefix : prefixes)
        for (int round = 0; round < 100; ++round) {
            std::vector<uint8_t> bytes = prefix;
            // From 0 to 599 bytes; 0 leaves the bare prefix, or nothing at all for the empty one.
            size_t extra = random() % 600;
            for (size_t i = 0; i < extra; ++i) bytes.push_back(static_cast<uint8_t>(random()));
            EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), false, sheet)) << "round " << round;
            EXPECT_TRUE(sheet.argb.empty());
            EXPECT_EQ(sheet.width, 0);
        }
}

// ---------------------------------------------------------------- cells

struct Rect {
    int x, y, width, height;
};

struct CellCase {
    const char* name;
    Rect asked;     // relative to the parent cell
    Rect expected;  // on the sheet; width/height 0 means nothing is left
};

class ImageCell : public testing::Test {
protected:
    // Each texel carries its own index, y * 10 + x, in the low bits, so a value tells where it was
    // read: 44 is column 4, row 4.
    void SetUp() override {
        auto pixels = std::make_shared<PixelSheet>();
        pixels->width = 10;
        pixels->height = 8;
        for (int i = 0; i < 80; ++i) pixels->argb.push_back(0xFF000000u | static_cast<uint32_t>(i));
        // From here on the pixels are read-only. The local pointer goes away when SetUp returns,
        // which leaves the fixture as the only owner; the sharing test relies on that when it
        // expects a use count of 1 at its end.
        sheet = pixels;
    }
    std::shared_ptr<const PixelSheet> sheet;
};

TEST_F(ImageCell, CellsAreClippedToTheImageTheyAreCutFrom) {
    // The parent is itself a cell, so cut rectangles are relative to (2, 1).
    Image parent{sheet, 2, 1, 5, 4};
    // The parent covers columns 2 to 6 and rows 1 to 4 of the sheet. Asking for {3, 2, 10, 10}
    // starts at (5, 3) with 5 - 3 = 2 columns and 4 - 2 = 2 rows left. Asking for {-2, -1, 4, 3}
    // loses two columns and one row before the parent's edge, leaving 2 by 2 at (2, 1). In the
    // INT_MAX case x + width does not fit in an int, so the clipping must not depend on that sum
    // in int.
    const CellCase cases[] = {
        {"inside", {1, 1, 2, 2}, {3, 2, 2, 2}},
        {"whole parent", {0, 0, 5, 4}, {2, 1, 5, 4}},
        {"past right and bottom", {3, 2, 10, 10}, {5, 3, 2, 2}},
        {"before left and top", {-2, -1, 4, 3}, {2, 1, 2, 2}},
        {"covering everything", {-5, -5, 100, 100}, {2, 1, 5, 4}},
        {"wholly right", {5, 0, 2, 2}, {0, 0, 0, 0}},
        {"wholly left", {-3, 0, 3, 2}, {0, 0, 0, 0}},
        {"wholly below", {0, 4, 1, 1}, {0, 0, 0, 0}},
        {"zero width", {1, 1, 0, 3}, {0, 0, 0, 0}},
        {"negative height", {1, 1, 2, -3}, {0, 0, 0, 0}},
        {"end past INT_MAX", {INT_MAX - 1, 0, INT_MAX, 1}, {0, 0, 0, 0}},
        {"start at INT_MIN", {0, INT_MIN, 2, INT_MAX}, {0, 0, 0, 0}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHandle cell = CutCell(&parent, c.asked.x, c.asked.y, c.asked.width, c.asked.height);
        // Nothing left to show is not an error: the result is still a handle with width and height
        // 0, it still refers to the sheet, and it has to be released like any other.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->sheet, sheet);
        EXPECT_EQ(cell->width, c.expected.width);
        EXPECT_EQ(cell->height, c.expected.height);
        // An empty cell has no meaningful position, so x and y are compared only when something is
        // left.
        if (c.expected.width > 0) {
            EXPECT_EQ(cell->x, c.expected.x);
            EXPECT_EQ(cell->y, c.expected.y);
        }
        ReleaseImage(cell);
    }
}

TEST_F(ImageCell, CellsShareThePixelsAndOutliveTheirParent) {
    // Allocated with new because ReleaseImage takes it back below, in the same way as the handles
    // that CutCell returns.
    ImageHandle whole = new Image{sheet, 0, 0, 10, 8};
    ImageHandle row = CutCell(whole, 0, 3, 10, 2);
    ImageHandle cell = CutCell(row, 4, 1, 3, 1);
    ASSERT_TRUE(row && cell);
    EXPECT_EQ(cell->sheet.get(), sheet.get());
    EXPECT_EQ(cell->x, 4);
    EXPECT_EQ(cell->y, 4);
    EXPECT_EQ(cell->width, 3);
    EXPECT_EQ(cell->height, 1);
    // Taken while all three handles exist, then compared after two are released. Using the
    // difference keeps the check independent of how many owners there were to begin with.
    long usersWithAll = sheet.use_count();
    ReleaseImage(whole);
    ReleaseImage(row);
    EXPECT_EQ(sheet.use_count(), usersWithAll - 2);
    // Reads through the remaining cell after its parents are gone. The index is 4 * 10 + 4 = 44,
    // the value SetUp stored there.
    EXPECT_EQ(cell->sheet->argb[cell->y * cell->sheet->width + cell->x], 0xFF000000u | 44u);
    ReleaseImage(cell);
    EXPECT_EQ(sheet.use_count(), 1);
}

// Cutting from null gives null, and releasing null does nothing, so the result of a failed load
// can be passed on without a check in between.
TEST_F(ImageCell, NullHandlesAreAccepted) {
    EXPECT_EQ(CutCell(nullptr, 0, 0, 4, 4), nullptr);
    ReleaseImage(nullptr);
}

// ---------------------------------------------------------------- loading files

class ImageLoad : public testing::Test {
protected:
    ImageTempDir dir;
};

TEST_F(ImageLoad, LoadGivesTheWholeSheet) {
    std::vector<uint8_t> jpeg = GradientJpeg(false);
    std::string path = dir.File("sheet.dat");  // the name says nothing; the bytes do
    WriteFileBytes(path, jpeg);
    ImageHandle image = LoadImage(path.c_str());
    ASSERT_NE(image, nullptr);
    // The handle is a view onto a sheet; after a load it must start at the origin and span the
    // whole picture, with the pixel count matching width times height.
    EXPECT_EQ(image->x, 0);
    EXPECT_EQ(image->y, 0);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 24);
    ASSERT_NE(image->sheet, nullptr);
    EXPECT_EQ(image->sheet->width, 32);
    EXPECT_EQ(image->sheet->argb.size(), 32u * 24u);
    ReleaseImage(image);
}

TEST_F(ImageLoad, UnreadableFilesGiveNull) {
    WriteFileBytes(dir.File("empty.png"), {});
    WriteFileBytes(dir.File("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    // Half a PNG has a correct signature and header, so it is recognised and fails only later,
    // unlike the text file, which is turned away at its first bytes.
    std::vector<uint8_t> cut = GradientPng();
    cut.resize(cut.size() / 2);
    WriteFileBytes(dir.File("cut.png"), cut);
    // A folder can be opened for reading on some systems and fails only when it is read, so this
    // differs from the missing file.
    fs::create_directory(dir.path / "folder.png");
    for (const char* name : {"missing.png", "empty.png", "text.png", "cut.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImage(dir.File(name).c_str()), nullptr);
    }
    EXPECT_EQ(LoadImage(nullptr), nullptr);
}

// ---------------------------------------------------------------- captures

class ImageSavePng : public testing::Test {
protected:
    ImageTempDir dir;
    // Sorted, because directory_iterator returns entries in no fixed order. It lists every entry,
    // so a temporary file left behind by SavePng would show up in the comparison.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Captures come from a screen buffer wider than the picture whose top byte is
// unused; neither may leak into the file.
TEST_F(ImageSavePng, RoundTripKeepsRgbAndIgnoresPaddingAndTopByte) {
    // The pitch counts pixels, not bytes: columns 5 and 6 of each line are padding, and the second
    // line starts at index 7.
    const int width = 5, height = 3, pitch = 7;
    std::vector<uint32_t> screen(pitch * height);
    // Every entry differs, so a pixel taken from the padding or the wrong line is noticed. The
    // largest, 20 * 0x0A0B07 = 0xC8DC8C, still fits in 24 bits and leaves the 0xAB in the top byte
    // untouched. That byte must come back as 0xFF.
    for (int i = 0; i < pitch * height; ++i) screen[i] = 0xAB000000u | static_cast<uint32_t>(i * 0x0A0B07);
    std::string path = dir.File("shot.png");
    ASSERT_TRUE(SavePng(path.c_str(), screen.data(), width, height, pitch));
    std::vector<uint8_t> file = ReadFileBytes(path);
    PixelSheet sheet;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, sheet));
    ASSERT_EQ(sheet.width, width);
    ASSERT_EQ(sheet.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(sheet.argb[y * width + x], 0xFF000000u | (screen[y * pitch + x] & 0xFFFFFF)) << x << "," << y;
}

TEST_F(ImageSavePng, SamePixelsGiveSameBytesAndNoLeftovers) {
    std::vector<uint32_t> screen(64 * 48);
    // Scatters the values over the whole colour range, so the compressor gets irregular data and
    // not a flat picture.
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::string first = dir.File("a.png"), second = dir.File("b.png");
    ASSERT_TRUE(SavePng(first.c_str(), screen.data(), 64, 48, 64));
    ASSERT_TRUE(SavePng(second.c_str(), screen.data(), 64, 48, 64));
    std::vector<uint8_t> bytes = ReadFileBytes(first);
    EXPECT_EQ(bytes, ReadFileBytes(second));
    // A tIME chunk would record when the file was written. Two saves within the same second could
    // still match byte for byte, so its absence is checked separately.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("tIME"), std::string::npos);
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(ImageSavePng, SavingOverAnOldCaptureReplacesIt) {
    std::string path = dir.File("shot.png");
    // The old content is not an image and is far longer than a PNG of one pixel. A save that left
    // its beginning in place could not be decoded below.
    WriteFileBytes(path, std::vector<uint8_t>(5000, 0x55));
    const uint32_t pixel = 0x123456;
    ASSERT_TRUE(SavePng(path.c_str(), &pixel, 1, 1, 1));
    std::vector<uint8_t> file = ReadFileBytes(path);
    PixelSheet sheet;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), false, sheet));
    EXPECT_EQ(sheet.argb, std::vector<uint32_t>{0xFF123456});
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"shot.png"});
}

TEST_F(ImageSavePng, BadRequestsFailWithoutLeavingFiles) {
    const uint32_t pixels[4] = {};
    std::string path = dir.File("shot.png");
    // SavePng must not create the missing folder either; the check at the end would list it.
    EXPECT_FALSE(SavePng(dir.File("no-such-folder/shot.png").c_str(), pixels, 2, 2, 2));
    EXPECT_FALSE(SavePng(nullptr, pixels, 2, 2, 2));
    EXPECT_FALSE(SavePng(path.c_str(), nullptr, 2, 2, 2));
    EXPECT_FALSE(SavePng(path.c_str(), pixels, 0, 2, 2));
    EXPECT_FALSE(SavePng(path.c_str(), pixels, 2, 0, 2));
    EXPECT_FALSE(SavePng(path.c_str(), pixels, 2, 2, 1));  // pitch shorter than a row
    // One look at the end covers all the refused calls, since a file left by any of them would
    // still be there.
    EXPECT_TRUE(FolderContents().empty());
}

// The picture is fully written before the name is taken; when the name cannot
// be taken (a folder is in the way) the written picture must not be left behind.
TEST_F(ImageSavePng, FailingToTakeTheNameLeavesNoTemporaryFile) {
    const uint32_t pixels[4] = {};
    fs::create_directory(dir.path / "shot.png");
    // Makes shot.png a folder that is not empty, so neither renaming a file over it nor simply
    // removing it can succeed.
    fs::create_directory(dir.path / "shot.png" / "inside");
    EXPECT_FALSE(SavePng(dir.File("shot.png").c_str(), pixels, 2, 2, 2));
    // Only the folder itself may remain, which shows that the written picture was deleted after
    // the failure.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"shot.png"});
}

}  // namespace
