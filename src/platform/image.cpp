// image.cpp -- decodes PNG/JPEG sprite sheets, cuts cells from them and writes screen captures.
//
// libpng and libjpeg report fatal errors by longjmp. Every setjmp lives in a
// small function whose own locals are all trivially destructible, and every
// C++ object (vectors, the sheet) lives in a caller's frame, so a jump out of
// the libraries never skips a destructor. The library structs are destroyed
// by the caller after the jump, so nothing leaks.
#include "platform/image.h"

#include "platform/resource_file.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

// No sprite sheet or screen is anywhere near this; a header claiming more is
// damaged or hostile, and must be refused before a huge sheet is allocated.
constexpr int kMaxSide = 16384;

// libjpeg keeps progressive files' coefficients in memory; cap that so a
// hostile header cannot make one decode take gigabytes.
constexpr long kMaxJpegWorkMemory = 512L * 1024 * 1024;

std::atomic<bool> colourKeyOn{false};

bool SideOk(uint64_t side) { return side >= 1 && side <= static_cast<uint64_t>(kMaxSide); }

// An alpha below half counts as a hole in the sprite; the blitter only knows
// "drawn" and "not drawn", so alpha is reduced to 0 or 255 here.
uint32_t PackPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool colourKey) {
    bool transparent = a < 128 || (colourKey && r == 255 && g == 0 && b == 255);
    uint32_t alpha = transparent ? 0u : 255u;
    return (alpha << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}

// ---------------------------------------------------------------- PNG

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Errors jump straight back to the setjmp; nothing is printed, since a damaged
// asset is reported by the caller as a missing picture.
[[noreturn]] void PngQuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuietWarning(png_structp, png_const_charp) {}

void PngReadFromMemory(png_structp png, png_bytep destination, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position) png_error(png, "truncated");
    std::memcpy(destination, reader->data + reader->position, length);
    reader->position += length;
}

// Reads the header, sizes `out` and decodes into it. `row` is scratch owned by
// the caller. Returns false after any libpng error.
bool ReadPngInto(png_structp png, png_infop info, MemoryReader* reader, bool colourKey, PixelSheet* out,
                 std::vector<uint8_t>* row) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, reader, PngReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!SideOk(width) || !SideOk(height)) return false;

    // Whatever the stored format, ask libpng for 8-bit R, G, B, A. No gamma
    // handling: sheets are drawn with the values the artist saved.
    png_set_expand(png);  // palette -> RGB, grey < 8 bits -> 8 bits, tRNS -> alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only affects files without alpha
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != size_t{width} * 4)
        return false;

    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->argb.assign(size_t{width} * height, 0);
    row->resize(size_t{width} * 4);
    uint8_t* bytes = row->data();

    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            uint32_t* line = out->argb.data() + size_t{y} * width;
            if (passes > 1) {
                // Later interlace passes fill in around earlier ones, so the
                // row must hold what previous passes decoded. Packing is
                // idempotent (alpha is already 0 or 255, RGB is kept), so
                // sending packed pixels round again changes nothing.
                for (png_uint_32 i = 0; i < width; ++i) {
                    bytes[i * 4 + 0] = static_cast<uint8_t>(line[i] >> 16);
                    bytes[i * 4 + 1] = static_cast<uint8_t>(line[i] >> 8);
                    bytes[i * 4 + 2] = static_cast<uint8_t>(line[i]);
                    bytes[i * 4 + 3] = static_cast<uint8_t>(line[i] >> 24);
                }
            }
            png_read_row(png, bytes, nullptr);
            for (png_uint_32 i = 0; i < width; ++i)
                line[i] = PackPixel(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3], colourKey);
        }
    }
    // Reading to IEND checks the CRCs after the pixels, so a file cut short
    // after its image data is still refused.
    png_read_end(png, nullptr);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, bool colourKey, PixelSheet& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{data, size, 0};
    std::vector<uint8_t> row;
    bool ok = ReadPngInto(png, info, &reader, colourKey, &out, &row);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// ---------------------------------------------------------------- JPEG

struct JpegErrorTrap {
    jpeg_error_mgr manager;  // first, so libjpeg's err pointer is also the trap's
    std::jmp_buf jump;
    bool damaged;
};

[[noreturn]] void JpegQuietErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(cinfo->err)->jump, 1);
}

void JpegQuietOutput(j_common_ptr) {}

// libjpeg patches over corrupt or missing data with a warning and grey
// blocks. A sprite with grey bands is worse than no sprite, so such warnings
// mark the picture damaged; warnings about metadata only are ignored.
void JpegRecordMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace output
    int code = cinfo->err->msg_code;
    if (code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC) return;
    reinterpret_cast<JpegErrorTrap*>(cinfo->err)->damaged = true;
}

bool ReadJpegInto(jpeg_decompress_struct* cinfo, JpegErrorTrap* trap, const uint8_t* data, size_t size,
                  bool colourKey, PixelSheet* out, std::vector<uint8_t>* row) {
    if (setjmp(trap->jump)) return false;

    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxJpegWorkMemory;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    if (!SideOk(cinfo->image_width) || !SideOk(cinfo->image_height)) return false;

    cinfo->out_color_space = JCS_RGB;  // grey files are widened; CMYK files are refused by libjpeg
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || cinfo->output_width != cinfo->image_width ||
        cinfo->output_height != cinfo->image_height)
        return false;

    size_t width = cinfo->output_width;
    out->width = static_cast<int>(cinfo->output_width);
    out->height = static_cast<int>(cinfo->output_height);
    out->argb.assign(width * cinfo->output_height, 0);
    row->resize(width * 3);
    JSAMPROW rows[1] = {row->data()};
    while (cinfo->output_scanline < cinfo->output_height) {
        size_t y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
        uint32_t* line = out->argb.data() + y * width;
        const uint8_t* rgb = row->data();
        for (size_t i = 0; i < width; ++i)
            line[i] = PackPixel(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255, colourKey);
    }
    // Finishing reads up to EOI, so a file missing its tail is noticed.
    jpeg_finish_decompress(cinfo);
    return !trap->damaged;
}

bool DecodeJpeg(const uint8_t* data, size_t size, bool colourKey, PixelSheet& out) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);  // jpeg_destroy is safe on a never-created struct
    JpegErrorTrap trap;
    std::memset(&trap, 0, sizeof trap);
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JpegQuietErrorExit;
    trap.manager.output_message = JpegQuietOutput;
    trap.manager.emit_message = JpegRecordMessage;
    std::vector<uint8_t> row;
    bool ok = ReadJpegInto(&cinfo, &trap, data, size, colourKey, &out, &row);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// ---------------------------------------------------------------- PNG writing

// Writes the whole capture; `row` is scratch of width * 3 bytes owned by the caller.
bool WritePngRows(png_structp png, png_infop info, FILE* file, const uint32_t* xrgb, int width, int height,
                  int pitch, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fixed settings and no tIME chunk: the same screen always gives the
    // same bytes, which keeps capture comparisons in replays meaningful.
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = xrgb + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int i = 0; i < width; ++i) {
            row[i * 3 + 0] = static_cast<uint8_t>(source[i] >> 16);
            row[i * 3 + 1] = static_cast<uint8_t>(source[i] >> 8);
            row[i * 3 + 2] = static_cast<uint8_t>(source[i]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WritePngFile(FILE* file, const uint32_t* xrgb, int width, int height, int pitch) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    bool ok = WritePngRows(png, info, file, xrgb, width, height, pitch, row.data());
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool keepDecoded = false;
std::unordered_map<std::string, std::shared_ptr<const PixelSheet>> keptSheets;

}  // namespace

void SetImageColourKey(bool on) { colourKeyOn.store(on); }

bool ImageColourKey() { return colourKeyOn.load(); }

void MarkTransparency(PixelSheet& sheet) {
    auto solid = [](uint32_t texel) { return (texel >> 24) != 0; };
    sheet.opaque = std::all_of(sheet.argb.begin(), sheet.argb.end(), solid);
    sheet.rowSpans.assign(static_cast<size_t>(sheet.height), PixelSheet::RowSpan{});
    for (int y = 0; y < sheet.height; ++y) {
        const uint32_t* row = sheet.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(sheet.width);
        const uint32_t* first = std::find_if(row, row + sheet.width, solid);
        if (first == row + sheet.width) continue;
        const uint32_t* last = std::find_if(std::make_reverse_iterator(row + sheet.width),
                                            std::make_reverse_iterator(first), solid).base();
        sheet.rowSpans[static_cast<size_t>(y)] = {static_cast<int>(first - row), static_cast<int>(last - row)};
    }
}

bool DecodeImage(const uint8_t* data, size_t size, bool colourKey, PixelSheet& out) {
    out = PixelSheet{};
    if (!data || size < 8) return false;
    bool ok = false;
    try {
        if (png_sig_cmp(data, 0, 8) == 0)
            ok = DecodePng(data, size, colourKey, out);
        else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            ok = DecodeJpeg(data, size, colourKey, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        out = PixelSheet{};  // never hand back a half-decoded sheet
        return false;
    }
    MarkTransparency(out);
    return true;
}

void KeepDecodedImages(bool on) {
    keepDecoded = on;
    if (!on) keptSheets.clear();
}

ImageHandle LoadImage(const char* path) {
    const bool colourKey = colourKeyOn.load();
    const std::string keptName = std::string(colourKey ? "k:" : "-:") + path;
    if (keepDecoded) {
        auto kept = keptSheets.find(keptName);
        if (kept != keptSheets.end()) return new Image{kept->second, 0, 0, kept->second->width, kept->second->height};
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeResource(path, bytes)) return nullptr;
    try {
        auto sheet = std::make_shared<PixelSheet>();
        if (!DecodeImage(bytes.data(), bytes.size(), colourKey, *sheet)) return nullptr;
        int width = sheet->width, height = sheet->height;
        if (keepDecoded) keptSheets.emplace(keptName, sheet);
        return new Image{std::move(sheet), 0, 0, width, height};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ImageHandle MakeImage(PixelSheet sheet) {
    try {
        MarkTransparency(sheet);
        const int width = sheet.width, height = sheet.height;
        return new Image{std::make_shared<PixelSheet>(std::move(sheet)), 0, 0, width, height};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The cell is clipped to the image it is cut from. A cell lying wholly outside
// comes back as a real handle of width and height 0 -- it draws nothing and is
// released like any other -- so that nullptr keeps meaning "failed to load".
ImageHandle CutCell(ImageHandle image, int x, int y, int width, int height) {
    if (!image) return nullptr;
    auto clip = [](int64_t start, int64_t length, int64_t limit, int& outStart, int& outLength) {
        int64_t end = start + (length > 0 ? length : 0);
        if (start < 0) start = 0;
        if (start > limit) start = limit;
        if (end > limit) end = limit;
        if (end < start) end = start;
        outStart = static_cast<int>(start);
        outLength = static_cast<int>(end - start);
    };
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    clip(x, width, image->width, cellX, cellWidth);
    clip(y, height, image->height, cellY, cellHeight);
    if (cellWidth == 0 || cellHeight == 0) cellWidth = cellHeight = 0;
    return new (std::nothrow) Image{image->sheet, image->x + cellX, image->y + cellY, cellWidth, cellHeight};
}

void ReleaseImage(ImageHandle image) { delete image; }

bool SavePng(const char* path, const uint32_t* xrgb, int width, int height, int pitch) {
    if (!path || !xrgb || width <= 0 || height <= 0 || pitch < width) return false;

    // Written beside the target and renamed over it only when complete, so an
    // interrupted capture never leaves a broken picture under the real name.
    std::string temporary = std::string(path) + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return false;
    fchmod(descriptor, 0644);  // mkstemp makes the file private; captures are for sharing
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool ok = false;
    try {
        ok = WritePngFile(file, xrgb, width, height, pitch);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = ok && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}
