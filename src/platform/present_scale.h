// present_scale.h -- fitting the 640 x 480 picture into a window by hand.
//
// Used when the window is drawn without a renderer: the picture is scaled to
// its place, centred, with black bars around it, straight into the window's
// own pixels (with SDL's software renderer, into a texture of the picture's
// size). An accelerated renderer takes only the placement from here.
#pragma once
#include <cstdint>
#include <vector>

// How the picture is scaled to the screen.
enum class ScaleRule {
    WholeMultiples,  // the largest whole multiple that fits, nearest neighbour
    Fill,            // the largest picture of its shape, nearest neighbour (uneven pixel widths)
    Sharp,           // the largest picture of its shape: enlarged by a whole multiple, then filtered down
};

// One picture column (or row): the source pixel it shows and, in 256ths, how
// much of the next source pixel is blended in (0: a plain copy).
struct ScaleTap {
    int source = 0;
    int weight = 0;
    bool operator==(const ScaleTap&) const = default;
};

// A picture column that blends two source pixels (its tap's weight is not 0).
struct BlendedColumn {
    int column = 0, source = 0, weight = 0;
};

struct PresentLayout {
    int windowWidth = 0, windowHeight = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int x = 0, y = 0, width = 0, height = 0;  // where the picture lands
    int multiple = 1;                         // Sharp: the whole multiple enlarged by before filtering
    std::vector<ScaleTap> columns;            // what each picture column shows
    std::vector<ScaleTap> rows;               // what each picture row shows
    std::vector<BlendedColumn> blendedColumns;  // the columns of `columns` that blend
    std::vector<uint16_t> blendedWeights;       // each one's weight four times, one for each colour byte
    int repeat = 0;  // when every column is a plain copy and the width a whole multiple of the source's, that multiple
    bool blendsRows = false;  // some rows blend two source rows
};

// Lays out a picture of sourceWidth x sourceHeight in a window by `rule` (a
// window smaller than the picture shrinks it to fit, whatever the rule). An
// empty layout (width 0) when the window has no area.
PresentLayout LayoutPicture(int windowWidth, int windowHeight, int sourceWidth, int sourceHeight, ScaleRule rule);

// The smallest whole multiple of the source that covers `width` x `height` (at least 1).
int CoveringMultiple(int width, int height, int sourceWidth, int sourceHeight);

// The taps of `count` picture pixels showing `sourceCount` source pixels:
// nearest neighbour when `multiple` is 0, else the source enlarged `multiple`
// times and filtered linearly to `count`.
std::vector<ScaleTap> ScaleTaps(int count, int sourceCount, int multiple);

// The same picture with nothing around it: a window exactly its size.
PresentLayout PictureAlone(const PresentLayout& layout);

// Writes the whole window: black bars and the scaled picture. Pixels are
// 32-bit XRGB (the top byte written is 0xFF), pitches in pixels.
void ScalePicture(const uint32_t* source, int sourcePitch, uint32_t* window, int windowPitch,
                  const PresentLayout& layout);
