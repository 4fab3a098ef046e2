// screen_images.h -- how a screen owns its pictures: every sheet it loads and
// every cell it cuts goes into one list, released together when it leaves,
// newest first, so that cells go before the sheets they were cut from.
#pragma once
#include <vector>

#include "platform/image.h"

using ImageList = std::vector<ImageHandle>;

// Puts `image` on the list and gives it back.
ImageHandle Keep(ImageList& list, ImageHandle image);
// LoadKeyedImage, kept on the list.
ImageHandle LoadKept(ImageList& list, const char* path);
// CutCell, kept on the list.
ImageHandle CutKept(ImageList& list, ImageHandle sheet, int x, int y, int width, int height);
// Releases everything on the list, newest first, and empties it.
void ReleaseImages(ImageList& list);
