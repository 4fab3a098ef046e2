// present_scale.h -- fitting the 640 x 480 picture into a window by hand.
//
// Used when the window is drawn without a renderer: the picture is scaled
// nearest-neighbour to the largest size that fits (or the largest whole
// multiple), centred, with black bars around it, straight into the window's
// own pixels.
#pragma once
#include <cstdint>
#include <vector>

struct PresentLayout {
    int windowWidth = 0, windowHeight = 0;
    int x = 0, y = 0, width = 0, height = 0;  // where the picture lands
    std::vector<int> columns;                 // source column of each picture column
    std::vector<int> rows;                    // source row of each picture row
    int repeat = 0;  // when the width is a whole multiple of the source's, that multiple
};

// Lays out a picture of sourceWidth x sourceHeight in a window: the largest
// whole multiple of it that fits (`wholeMultiples`; a window smaller than the
// picture shrinks it to fit), or the largest picture of its shape. An empty
// layout (width 0) when the window has no area.
PresentLayout LayoutPicture(int windowWidth, int windowHeight, int sourceWidth, int sourceHeight,
                            bool wholeMultiples = false);

// Writes the whole window: black bars and the scaled picture. Pixels are
// 32-bit, pitches in pixels.
void ScalePicture(const uint32_t* source, int sourcePitch, uint32_t* window, int windowPitch,
                  const PresentLayout& layout);
