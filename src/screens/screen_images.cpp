// screen_images.cpp -- the list a screen keeps its pictures on.
#include "screens/screen_images.h"

#include "frame/draw_helpers.h"

// Records handles in the order they are made, which the release walks backwards; clearing the list
// afterwards means a second release finds nothing to free, and the list can be used again.
ImageHandle Keep(ImageList& list, ImageHandle image) {
    list.push_back(image);
    return image;
}

ImageHandle LoadKept(ImageList& list, const char* path) { return Keep(list, LoadKeyedImage(path)); }

ImageHandle CutKept(ImageList& list, ImageHandle sheet, int x, int y, int width, int height) {
    return Keep(list, CutCell(sheet, x, y, width, height));
}

void ReleaseImages(ImageList& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) ReleaseImage(*it);
    list.clear();
}
