// present_scale.cpp -- the picture's place in a window and its scaling into the window's pixels.
#include "platform/present_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int CoveringMultiple(int width, int height, int sourceWidth, int sourceHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return 1;
    return std::max({1, (width + sourceWidth - 1) / sourceWidth, (height + sourceHeight - 1) / sourceHeight});
}

std::vector<ScaleTap> ScaleTaps(int count, int sourceCount, int multiple) {
    std::vector<ScaleTap> taps(static_cast<size_t>(std::max(count, 0)));
    if (count <= 0 || sourceCount <= 0) return taps;
    for (int i = 0; i < count; ++i) {
        ScaleTap& tap = taps[static_cast<size_t>(i)];
        if (multiple <= 0) {
            // The source pixel under the picture pixel's centre.
            tap.source = static_cast<int>(int64_t{2 * i + 1} * sourceCount / (int64_t{2} * count));
            continue;
        }
        // The picture pixel's centre in the enlarged source, less half a pixel:
        // it falls between enlarged pixels `left` and `left + 1`.
        const int64_t enlarged = int64_t{sourceCount} * multiple;
        const int64_t numerator = int64_t{2 * i + 1} * enlarged - count, denominator = int64_t{2} * count;
        const int64_t left = FloorDiv(numerator, denominator);
        const int64_t beyond = numerator - left * denominator;  // 0 ... denominator - 1
        const int a = static_cast<int>(std::clamp<int64_t>(left, 0, enlarged - 1) / multiple);
        const int b = static_cast<int>(std::clamp<int64_t>(left + 1, 0, enlarged - 1) / multiple);
        const int weight = static_cast<int>((beyond * 256 + denominator / 2) / denominator);
        // Both enlarged pixels show one source pixel: a plain copy.
        if (a == b || weight == 0) tap = {a, 0};
        else if (weight == 256) tap = {b, 0};
        else tap = {a, weight};
    }
    return taps;
}

PresentLayout LayoutPicture(int windowWidth, int windowHeight, int sourceWidth, int sourceHeight, ScaleRule rule) {
    PresentLayout layout;
    layout.windowWidth = std::max(windowWidth, 0);
    layout.windowHeight = std::max(windowHeight, 0);
    layout.sourceWidth = sourceWidth;
    layout.sourceHeight = sourceHeight;
    if (layout.windowWidth == 0 || layout.windowHeight == 0 || sourceWidth <= 0 || sourceHeight <= 0) return layout;
    // The side that fills the window sets the scale; the other is cut to keep the shape.
    const int64_t wide = int64_t{layout.windowWidth} * sourceHeight;
    const int64_t tall = int64_t{layout.windowHeight} * sourceWidth;
    const int whole = std::min(layout.windowWidth / sourceWidth, layout.windowHeight / sourceHeight);
    if (rule == ScaleRule::WholeMultiples && whole >= 1) {
        layout.width = sourceWidth * whole;
        layout.height = sourceHeight * whole;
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
    const bool sharp = rule == ScaleRule::Sharp;
    layout.multiple = sharp ? CoveringMultiple(layout.width, layout.height, sourceWidth, sourceHeight) : 1;
    layout.columns = ScaleTaps(layout.width, sourceWidth, sharp ? layout.multiple : 0);
    layout.rows = ScaleTaps(layout.height, sourceHeight, sharp ? layout.multiple : 0);
    auto copies = [](const std::vector<ScaleTap>& taps) {
        return std::all_of(taps.begin(), taps.end(), [](const ScaleTap& tap) { return tap.weight == 0; });
    };
    // Column i then shows source column i / repeat exactly.
    if (copies(layout.columns) && layout.width % sourceWidth == 0) layout.repeat = layout.width / sourceWidth;
    layout.blendsRows = !copies(layout.rows);
    for (int i = 0; i < layout.width; ++i) {
        const ScaleTap tap = layout.columns[static_cast<size_t>(i)];
        if (tap.weight == 0) continue;
        layout.blendedColumns.push_back({i, tap.source, tap.weight});
        layout.blendedWeights.insert(layout.blendedWeights.end(), 4, static_cast<uint16_t>(tap.weight));
    }
    return layout;
}

PresentLayout PictureAlone(const PresentLayout& layout) {
    PresentLayout alone = layout;
    alone.windowWidth = layout.width;
    alone.windowHeight = layout.height;
    alone.x = alone.y = 0;
    return alone;
}

namespace {

// `a` with `weight` 256ths of `b`, rounded, each colour apart (weight 0 gives `a` exactly).
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
    const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

#if defined(__SSE2__)
// Two pixels of `x` (bytes widened to 16 bits) with `take` 256ths of `y`, as Blend does.
// Every sum is below 65536: unsigned 16-bit lanes hold it.
inline __m128i MixLanes(__m128i x, __m128i y, __m128i take) {
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), take);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, take)),
                                      _mm_set1_epi16(128));
    return _mm_srli_epi16(sum, 8);
}

// Four pixels of `x` with 256ths of `y`: `takeLow` for the first two, `takeHigh` for the last two.
inline __m128i MixPixels(__m128i x, __m128i y, __m128i takeLow, __m128i takeHigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = MixLanes(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), takeLow);
    const __m128i high = MixLanes(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), takeHigh);
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

// One picture row from its source row.
void WidenRow(const uint32_t* in, uint32_t* out, const PresentLayout& layout) {
    const int sourceWidth = layout.sourceWidth;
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
    // Every column a copy first, then the ones that blend, four at a time: no branch in either loop.
    const ScaleTap* column = layout.columns.data();
    for (int i = 0; i < layout.width; ++i) out[i] = in[column[i].source];
    const BlendedColumn* blended = layout.blendedColumns.data();
    const size_t count = layout.blendedColumns.size();
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4) {
        const BlendedColumn* b = blended + k;
        const __m128i x = _mm_set_epi32(static_cast<int>(in[b[3].source]), static_cast<int>(in[b[2].source]),
                                        static_cast<int>(in[b[1].source]), static_cast<int>(in[b[0].source]));
        const __m128i y =
            _mm_set_epi32(static_cast<int>(in[b[3].source + 1]), static_cast<int>(in[b[2].source + 1]),
                          static_cast<int>(in[b[1].source + 1]), static_cast<int>(in[b[0].source + 1]));
        const auto* weights = reinterpret_cast<const __m128i*>(layout.blendedWeights.data() + 4 * k);
        __m128i mixed = MixPixels(x, y, _mm_loadu_si128(weights), _mm_loadu_si128(weights + 1));
        for (int lane = 0; lane < 4; ++lane) {
            out[b[lane].column] = static_cast<uint32_t>(_mm_cvtsi128_si32(mixed));
            mixed = _mm_srli_si128(mixed, 4);
        }
    }
#endif
    for (; k < count; ++k)
        out[blended[k].column] =
            Blend(in[blended[k].source], in[blended[k].source + 1], static_cast<uint32_t>(blended[k].weight));
}

// `count` pixels of `a` with `weight` 256ths of `b`, as Blend does.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixPixels(x, y, take, take));
    }
#endif
    for (; i < count; ++i) out[i] = Blend(a[i], b[i], weight);
}

// Source rows widened to the picture's width, each once: rows go down the
// picture, so two are all that is ever needed at a time.
struct WidenedRows {
    std::vector<uint32_t> pixels[2];
    int row[2] = {-1, -1};
};

const uint32_t* Widened(WidenedRows& cache, const uint32_t* source, int sourcePitch, int row,
                        const PresentLayout& layout) {
    for (int k = 0; k < 2; ++k)
        if (cache.row[k] == row) return cache.pixels[k].data();
    const int k = cache.row[0] < cache.row[1] ? 0 : 1;  // the one further up
    cache.pixels[k].resize(static_cast<size_t>(layout.width));
    WidenRow(source + static_cast<int64_t>(row) * sourcePitch, cache.pixels[k].data(), layout);
    cache.row[k] = row;
    return cache.pixels[k].data();
}

}  // namespace

void ScalePicture(const uint32_t* source, int sourcePitch, uint32_t* window, int windowPitch,
                  const PresentLayout& layout) {
    const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(layout.windowWidth);
    WidenedRows widened;  // for rows that blend two source rows
    for (int y = 0; y < layout.windowHeight; ++y) {
        uint32_t* out = window + static_cast<int64_t>(y) * windowPitch;
        const int j = y - layout.y;
        if (j < 0 || j >= layout.height) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        const ScaleTap tap = layout.rows[static_cast<size_t>(j)];
        if (j > 0 && tap == layout.rows[static_cast<size_t>(j - 1)]) {
            std::memcpy(out, out - windowPitch, rowBytes);  // the same row again
            continue;
        }
        std::fill(out, out + layout.x, 0u);
        uint32_t* picture = out + layout.x;
        if (tap.weight != 0) {
            const uint32_t* above = Widened(widened, source, sourcePitch, tap.source, layout);
            const uint32_t* below = Widened(widened, source, sourcePitch, tap.source + 1, layout);
            BlendRows(above, below, static_cast<uint32_t>(tap.weight), picture, layout.width);
        } else if (layout.blendsRows) {
            const uint32_t* row = Widened(widened, source, sourcePitch, tap.source, layout);
            std::memcpy(picture, row, sizeof(uint32_t) * static_cast<size_t>(layout.width));
        } else {
            WidenRow(source + static_cast<int64_t>(tap.source) * sourcePitch, picture, layout);
        }
        std::fill(picture + layout.width, out + layout.windowWidth, 0u);
    }
}
