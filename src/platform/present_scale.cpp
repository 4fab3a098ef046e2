// present_scale.cpp -- the nearest-neighbour fit of the picture into a window.
#include "platform/present_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PresentLayout LayoutPicture(int windowWidth, int windowHeight, int sourceWidth, int sourceHeight,
                            bool wholeMultiples) {
    PresentLayout layout;
    layout.windowWidth = std::max(windowWidth, 0);
    layout.windowHeight = std::max(windowHeight, 0);
    if (layout.windowWidth == 0 || layout.windowHeight == 0 || sourceWidth <= 0 || sourceHeight <= 0) return layout;
    // The side that fills the window sets the scale; the other is cut to keep the shape.
    const int64_t wide = int64_t{layout.windowWidth} * sourceHeight;
    const int64_t tall = int64_t{layout.windowHeight} * sourceWidth;
    const int multiple = std::min(layout.windowWidth / sourceWidth, layout.windowHeight / sourceHeight);
    if (wholeMultiples && multiple >= 1) {
        layout.width = sourceWidth * multiple;
        layout.height = sourceHeight * multiple;
    } else if (wide <= tall) {
        layout.width = layout.windowWidth;
        layout.height = static_cast<int>(int64_t{layout.windowWidth} * sourceHeight / sourceWidth);
    } else {
        layout.height = layout.windowHeight;
        layout.width = static_cast<int>(int64_t{layout.windowHeight} * sourceWidth / sourceHeight);
    }
    layout.width = std::max(layout.width, 1);
    layout.height = std::max(layout.height, 1);
    layout.x = (layout.windowWidth - layout.width) / 2;
    layout.y = (layout.windowHeight - layout.height) / 2;
    // Each window pixel shows the source pixel under its centre.
    auto sample = [](int count, int sourceCount, std::vector<int>& out) {
        out.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out[static_cast<size_t>(i)] = static_cast<int>((int64_t{2 * i + 1} * sourceCount) / (int64_t{2} * count));
    };
    sample(layout.width, sourceWidth, layout.columns);
    sample(layout.height, sourceHeight, layout.rows);
    // Column i then shows source column i / repeat exactly.
    if (layout.width % sourceWidth == 0) layout.repeat = layout.width / sourceWidth;
    return layout;
}

namespace {

// One picture row from its source row.
void WidenRow(const uint32_t* in, uint32_t* out, const PresentLayout& layout) {
    const int sourceWidth = layout.repeat ? layout.width / layout.repeat : 0;
    if (layout.repeat == 1) {
        std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(layout.width));
        return;
    }
    if (layout.repeat == 2) {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= sourceWidth; i += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi32(four, four));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4), _mm_unpackhi_epi32(four, four));
        }
#endif
        for (; i < sourceWidth; ++i) out[2 * i] = out[2 * i + 1] = in[i];
        return;
    }
    if (layout.repeat > 2) {
        for (int i = 0; i < sourceWidth; ++i) std::fill_n(out + i * layout.repeat, layout.repeat, in[i]);
        return;
    }
    const int* column = layout.columns.data();
    for (int i = 0; i < layout.width; ++i) out[i] = in[column[i]];
}

}  // namespace

void ScalePicture(const uint32_t* source, int sourcePitch, uint32_t* window, int windowPitch,
                  const PresentLayout& layout) {
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(layout.windowWidth);
    for (int y = 0; y < layout.windowHeight; ++y) {
        uint32_t* out = window + static_cast<int64_t>(y) * windowPitch;
        const int j = y - layout.y;
        if (j < 0 || j >= layout.height) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        if (j > 0 && layout.rows[static_cast<size_t>(j)] == layout.rows[static_cast<size_t>(j - 1)]) {
            std::memcpy(out, out - windowPitch, rowBytes);  // the same source row again
            continue;
        }
        const uint32_t* in = source + static_cast<int64_t>(layout.rows[static_cast<size_t>(j)]) * sourcePitch;
        std::fill(out, out + layout.x, 0u);
        uint32_t* picture = out + layout.x;
        WidenRow(in, picture, layout);
        std::fill(picture + layout.width, out + layout.windowWidth, 0u);
    }
}
