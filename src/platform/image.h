// image.h -- decoded pictures and the cells cut from them.
//
// An image is a rectangle of a shared pixel sheet: loading a file gives the
// whole sheet, CutCell gives a rectangle of it that shares the same pixels.
// Handles are plain pointers; nullptr is the handle of a picture that failed
// to load, and every operation (draw, cut, release) accepts it and does nothing.
// Files are read through the resource file layer (resource_file.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Pixels of one decoded file. 0xAARRGGBB; A is 255 for an opaque pixel and 0
// for a pixel matched by the colour key (its RGB stays as it was, so a draw
// without the key still shows it).
struct PixelSheet {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    // Set by decoding when no texel is transparent, so drawing may skip the key test.
    bool opaque = false;
    // Set by decoding: per row, the columns [first, end) outside which every
    // texel is transparent (first == end for a wholly transparent row), so a
    // keyed drawing may skip the rest. Empty when unknown.
    struct RowSpan {
        int first = 0;
        int end = 0;
    };
    std::vector<RowSpan> rowSpans;
};

// A whole image or a cell: the rectangle (x, y, width, height) of a sheet.
struct Image {
    std::shared_ptr<const PixelSheet> sheet;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
using ImageHandle = Image*;

// Magenta (255, 0, 255) becomes transparent in images loaded while the key is on.
void SetImageColourKey(bool on);
bool ImageColourKey();

// Decodes PNG or JPEG bytes (told apart by their signature). A PNG alpha below
// 128 counts as transparent. Returns false for anything it cannot decode.
bool DecodeImage(const uint8_t* data, size_t size, bool colourKey, PixelSheet& out);

// Works out `opaque` and `rowSpans` from the texels (decoding does this).
void MarkTransparency(PixelSheet& sheet);

// Loads an image through the resource file layer; nullptr when the file is
// missing or cannot be decoded.
ImageHandle LoadImage(const char* path);
// While on, LoadImage keeps each decoded sheet, by path and colour key, and
// later loads share it. For a process that plays many replays.
void KeepDecodedImages(bool on);
// A picture the program composed itself (its transparency is marked here),
// as a handle like any loaded one.
ImageHandle MakeImage(PixelSheet sheet);
// A rectangle of an image (clipped to it) sharing its pixels; nullptr for a nullptr image.
ImageHandle CutCell(ImageHandle image, int x, int y, int width, int height);
// Frees the handle; the sheet lives on while other cells use it.
void ReleaseImage(ImageHandle image);

// Writes 0x00RRGGBB pixels (pitch in pixels) as an 8-bit RGB PNG. False on failure.
bool SavePng(const char* path, const uint32_t* xrgb, int width, int height, int pitch);
