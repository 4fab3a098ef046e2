// image_files.cpp -- libpng and libjpeg writers with fixed settings, and a JPEG reader for checks.
#include "image_files.h"

#include <png.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// One PNG of 8-bit samples, `channels` per pixel, rows packed; fixed settings and no time stamp.
bool WritePngPixels(const std::string& path, int width, int height, int colourType, int channels,
                    const uint8_t* pixels, int compression) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports a failure by jumping back here, so any failing
    // call below ends in this branch, which frees the structs, closes the file and returns false.
    // The null tests come first because `png_jmpbuf` needs a live struct.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show here; the
    // close result is part of success.
    return std::fclose(file) == 0;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture) {
    return WritePngPixels(path, picture.width, picture.height, PNG_COLOR_TYPE_RGB, 3, picture.rgb.data(), 6);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return WritePngPixels(path, width, height, PNG_COLOR_TYPE_RGBA, 4, rgba.data(), 9);
}

namespace {

// `manager` must stay the first member: libjpeg hands back a pointer to it, and `OnJpegError`
// casts that pointer to the whole struct to reach `jump`.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg's own handler ends the process. This one must not return either, so it jumps to the
// `setjmp` of the running reader or writer, which cleans up and returns false.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

bool WriteJpeg(const std::string& path, const Picture& picture, int quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    JpegError error;
    // `jpeg_std_error` fills the whole manager, so the custom exit has to be set after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on `in_color_space` and reset quality and sampling, so they come after
    // the colour space and before those two settings.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // One sample per pixel for each component; the defaults would store the two colour components
    // at half the width and height.
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg advances `next_scanline` itself. At width 640, row 2 starts at byte 2 * 640 * 3
        // = 3840.
        JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[static_cast<size_t>(info.next_scanline) * picture.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

bool ReadJpeg(const std::string& path, Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output space, so RGB is asked for after it and before
    // decompression starts, which also settles the output size used below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    // The picture is resized before its rows are decoded, so a failure midway returns false with
    // `picture` partly filled.
    picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &picture.rgb[static_cast<size_t>(info.output_scanline) * picture.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}
