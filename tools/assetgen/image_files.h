// image_files.h -- PNG and JPEG writing (and JPEG reading back, to check what the game will see).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

// 8-bit RGB PNG, fixed compression settings, no time stamp: the same pixels give the same bytes.
bool WritePng(const std::string& path, const Picture& picture);
// 8-bit RGBA PNG (real transparency, for desktop icons), same guarantees.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Baseline JPEG at the given quality with full-resolution colour (no chroma
// subsampling, so coloured type keeps its edges).
bool WriteJpeg(const std::string& path, const Picture& picture, int quality);
// Decodes a JPEG file; false when it cannot.
bool ReadJpeg(const std::string& path, Picture& picture);
