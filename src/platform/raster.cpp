// raster.cpp -- draws rectangles and images into a canvas by exact pixel rules.
//
// PIXEL RULES
//
// Canvas pixels. Every pixel a drawing writes is 0xFFRRGGBB: the top byte is
// always 0xFF so the back buffer uploads unchanged as ARGB8888. When a pixel
// is read back for blending its top byte is ignored.
//
// Where a drawing writes. Only inside the canvas clip rectangle cut to the
// canvas (clipX1 <= x < clipX2, clipY1 <= y < clipY2, 0 <= x < width,
// 0 <= y < height). Nothing else is ever written, whatever the arguments.
//
// Which pixels a shape covers. Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
//  * FillRect: with the corners sorted, x1 <= i < x2 and y1 <= j < y2.
//    OutlineRect: the pixels of that set on its first or last row or column,
//    each written exactly once (a blended corner is not blended twice).
//  * BlitImage at (x, y): x <= i < x + w and y <= j < y + h; the pixel shows
//    texel (i - x, j - y). Integer positions need no rounding.
//  * BlitStretched: per axis, lo and hi are the sorted destination edges and a
//    pixel is drawn when lo <= centre < hi. Its source texel along the axis is
//    t = floor((centre - lo) * sw / (hi - lo)), computed in double in that
//    order and kept within 0 ... sw - 1. A mirrored axis (dx2 < dx1) uses
//    sw - 1 - t: it covers the same pixels as the unmirrored drawing and shows
//    what drawing a mirrored copy of the source would, so a sprite that turns
//    to face the other way never moves or changes size by a pixel.
//    The texel is sx + t (sy + t); texels outside the image are not drawn.
//    Float edges are never rounded: the centre test alone decides coverage.
//  * BlitRotated: inverse mapping. A = cos(angle) / scale and
//    B = sin(angle) / scale, each rounded to a multiple of 1/65536 (16.16
//    fixed point); the centre at offset (dx, dy) from the destination point
//    maps to the image point
//        u = pivotX + A*dx + B*dy,   v = pivotY - B*dx + A*dy.
//    u and v are computed in double only at the anchor pixel, the one holding
//    the destination point (floor(destX), floor(destY)), and rounded to 16.16
//    (half up). Every other pixel adds whole steps: +A, -B per pixel right,
//    +B, +A per pixel down. So the mapping is an exact integer lattice and a
//    pixel shows the same texel whatever the clip. The pixel is drawn when
//    0 <= u < w and 0 <= v < h in that fixed point, and shows texel
//    (floor u, floor v). The x-range of each row that satisfies this is
//    solved exactly in integer arithmetic, so the inner loop samples without
//    bounds tests. (A destination more than 2^26 pixels away anchors on the
//    first visited pixel instead, to keep the integers in range.)
//    Because sin and cos of the quarter turns round to exact 0 / +-1 in 16.16,
//    a 0 turn at scale 1 with an integer pivot on an integer point equals
//    BlitImage at (destX - pivotX, destY - pivotY); quarter turns are exact
//    permutations of the texels; scale -1 equals a half turn.
//    A scale with |scale| < 2^-15 draws nothing (the picture would be far
//    below a pixel and its inverse would not fit the fixed point).
//
// Colour arithmetic, per channel, all integer:
//  * modulation m (0 ... 255): c' = floor(c * m / 255), truncated as the
//    game's kit always did: a band of colour (210, 250, 200) modulated by
//    itself shows (172, 245, 156). m = 255 gives c back exactly. Rectangle
//    colours are modulated the same way.
//  * opacity a is clamped to 0 ... 255. a = 0 draws nothing, a = 255 writes c'.
//    Otherwise out = (c' * a + d * (255 - a) + 127) / 255, which is
//    d + (c' - d) * a / 255 rounded to nearest. 255 is odd so there is never a
//    tie: the rounding is symmetrical (source and destination may swap roles
//    with a and 255 - a and give the same result).
//  * every division by 255 is done as x / 255 == (x + 1 + (x >> 8)) >> 8,
//    exact for 0 <= x <= 65534; numerators never exceed 255 * 255 + 127.
// Colour key: on, texels with A == 0 are skipped; off, they are drawn with
// their RGB like any other texel.
//
// Nothing is drawn for: a nullptr image, one with no sheet, an empty size or a
// rectangle not inside its sheet; sw <= 0 or sh <= 0; any non-finite float
// argument; an empty clip; a zero-area rectangle.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kOpaqueTop = 0xFF000000u;

// The pixels a drawing may touch: the clip rectangle cut to the canvas.
struct Window {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool VisibleWindow(const Canvas& canvas, Window& window) {
    if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0 || canvas.pitch < canvas.width) return false;
    window.x1 = std::max(canvas.clipX1, 0);
    window.y1 = std::max(canvas.clipY1, 0);
    window.x2 = std::min(canvas.clipX2, canvas.width);
    window.y2 = std::min(canvas.clipY2, canvas.height);
    return window.x1 < window.x2 && window.y1 < window.y2;
}

uint32_t* CanvasRow(const Canvas& canvas, int64_t y) { return canvas.pixels + y * static_cast<int64_t>(canvas.pitch); }

// The texels of an image: its top-left texel and the sheet's row pitch.
struct Texels {
    const uint32_t* origin = nullptr;
    int64_t pitch = 0;
    int width = 0;
    int height = 0;
    bool opaque = false;  // no texel is transparent, so the key changes nothing
    // Per image row, the columns (relative to the image) outside which all is
    // transparent; nullptr when the sheet does not know.
    const PixelSheet::RowSpan* rowSpans = nullptr;
    int left = 0;  // the image's column on its sheet
};

bool ResolveImage(const Image* image, Texels& texels) {
    if (!image || !image->sheet || image->width <= 0 || image->height <= 0) return false;
    const PixelSheet& sheet = *image->sheet;
    if (image->x < 0 || image->y < 0 || sheet.width <= 0 || sheet.height <= 0) return false;
    if (int64_t{image->x} + image->width > sheet.width || int64_t{image->y} + image->height > sheet.height) return false;
    if (sheet.argb.size() < static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height)) return false;
    texels.pitch = sheet.width;
    texels.origin = sheet.argb.data() + image->y * texels.pitch + image->x;
    texels.width = image->width;
    texels.height = image->height;
    texels.opaque = sheet.opaque;
    if (sheet.rowSpans.size() == static_cast<size_t>(sheet.height)) texels.rowSpans = sheet.rowSpans.data() + image->y;
    texels.left = image->x;
    return true;
}

// x / 255 without a division; exact for 0 <= x <= 65534.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// How each drawn pixel is made from its source colour.
enum class Shade { Copy, Modulate, Mix, ModulateMix };

struct Look {
    uint32_t modR = 255, modG = 255, modB = 255;
    uint32_t alpha = 255;
    Shade shade = Shade::Copy;
    bool key = true;
};

// False when the style draws nothing at all (opacity 0 or below).
bool ResolveStyle(const DrawStyle& style, Look& look) {
    const int alpha = std::clamp(style.opacity, 0, 255);
    if (alpha == 0) return false;
    look.modR = style.modR;
    look.modG = style.modG;
    look.modB = style.modB;
    look.alpha = static_cast<uint32_t>(alpha);
    look.key = style.colourKey;
    const bool tinted = style.modR != 255 || style.modG != 255 || style.modB != 255;
    if (alpha == 255) look.shade = tinted ? Shade::Modulate : Shade::Copy;
    else look.shade = tinted ? Shade::ModulateMix : Shade::Mix;
    return true;
}

// Everything an image drawing needs; false when it draws nothing.
bool ResolveDrawing(const Canvas& canvas, const Image* image, const DrawStyle& style, Window& window, Texels& texels,
                    Look& look) {
    if (!VisibleWindow(canvas, window) || !ResolveImage(image, texels) || !ResolveStyle(style, look)) return false;
    if (texels.opaque) look.key = false;
    return true;
}

inline uint32_t ModulateColour(uint32_t c, const Look& look) {
    const uint32_t r = Div255(((c >> 16) & 0xFF) * look.modR);
    const uint32_t g = Div255(((c >> 8) & 0xFF) * look.modG);
    const uint32_t b = Div255((c & 0xFF) * look.modB);
    return (r << 16) | (g << 8) | b;
}

// (s * a + d * (255 - a) + 127) / 255 per channel. Red and blue share one
// 32-bit word: each 16-bit field stays below 65536, so no carry crosses.
inline uint32_t MixColour(uint32_t s, uint32_t d, uint32_t alpha) {
    const uint32_t rest = 255 - alpha;
    uint32_t rb = (s & 0xFF00FF) * alpha + (d & 0xFF00FF) * rest + 0x007F007F;
    const uint32_t g = ((s >> 8) & 0xFF) * alpha + ((d >> 8) & 0xFF) * rest + 127;
    rb = ((rb + 0x00010001 + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    return rb | (Div255(g) << 8);
}

template <Shade S>
inline uint32_t ShadeTexel(uint32_t s, uint32_t d, const Look& look) {
    if constexpr (S == Shade::Copy) return s | kOpaqueTop;
    else if constexpr (S == Shade::Modulate) return ModulateColour(s, look) | kOpaqueTop;
    else if constexpr (S == Shade::Mix) return MixColour(s, d, look.alpha) | kOpaqueTop;
    else return MixColour(ModulateColour(s, look), d, look.alpha) | kOpaqueTop;
}

template <bool Key, Shade S>
inline void PutTexel(uint32_t* d, uint32_t s, const Look& look) {
    if (Key && (s >> 24) == 0) return;
    *d = ShadeTexel<S>(s, *d, look);
}

#if defined(__SSE2__)
// The same arithmetic four pixels at a time. Each channel is widened to a
// 16-bit lane: every product and sum stays below 65536 (see the rules above),
// so the lanes give exactly what the scalar code gives.
struct LookLanes {
    __m128i mod, alpha, rest, half, one, zero, top;
    explicit LookLanes(const Look& look)
        : mod(_mm_set_epi16(255, static_cast<short>(look.modR), static_cast<short>(look.modG),
                            static_cast<short>(look.modB), 255, static_cast<short>(look.modR),
                            static_cast<short>(look.modG), static_cast<short>(look.modB))),
          alpha(_mm_set1_epi16(static_cast<short>(look.alpha))),
          rest(_mm_set1_epi16(static_cast<short>(255 - look.alpha))),
          half(_mm_set1_epi16(127)),
          one(_mm_set1_epi16(1)),
          zero(_mm_setzero_si128()),
          top(_mm_set1_epi32(static_cast<int>(kOpaqueTop))) {}
};

inline __m128i Div255Lanes(__m128i x, const LookLanes& l) {
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_add_epi16(l.one, _mm_srli_epi16(x, 8))), 8);
}

// Two pixels widened to eight 16-bit lanes (B, G, R, A, B, G, R, A).
template <Shade S>
inline __m128i ShadeLanes(__m128i s, __m128i d, const LookLanes& l) {
    if constexpr (S == Shade::Modulate || S == Shade::ModulateMix) s = Div255Lanes(_mm_mullo_epi16(s, l.mod), l);
    if constexpr (S == Shade::Mix || S == Shade::ModulateMix)
        s = Div255Lanes(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, l.alpha), _mm_mullo_epi16(d, l.rest)), l.half), l);
    return s;
}

template <bool Key, Shade S>
inline __m128i ShadeFour(__m128i s, __m128i d, const LookLanes& l) {
    __m128i out;
    if constexpr (S == Shade::Copy) {
        out = _mm_or_si128(s, l.top);
    } else {
        const __m128i low = ShadeLanes<S>(_mm_unpacklo_epi8(s, l.zero), _mm_unpacklo_epi8(d, l.zero), l);
        const __m128i high = ShadeLanes<S>(_mm_unpackhi_epi8(s, l.zero), _mm_unpackhi_epi8(d, l.zero), l);
        out = _mm_or_si128(_mm_packus_epi16(low, high), l.top);
    }
    if constexpr (Key) {
        const __m128i keyed = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), l.zero);
        out = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, out));
    }
    return out;
}
#endif

// One row: d[0 ... n) from the texels s[0 ... n).
template <bool Key, Shade S>
void ShadeRow(uint32_t* d, const uint32_t* s, int64_t n, const Look& look) {
    int64_t i = 0;
#if defined(__SSE2__)
    const LookLanes lanes(look);
    for (; i + 4 <= n; i += 4) {
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), ShadeFour<Key, S>(texels, under, lanes));
    }
#endif
    for (; i < n; ++i) PutTexel<Key, S>(d + i, s[i], look);
}

// Runs body.operator()<Key, Shade>() with the look's settings as constants,
// so each common case gets its own inner loop.
template <Shade S, typename Body>
void WithKey(bool key, Body& body) {
    if (key) body.template operator()<true, S>();
    else body.template operator()<false, S>();
}

template <typename Body>
void WithLook(const Look& look, Body&& body) {
    switch (look.shade) {
    case Shade::Copy: WithKey<Shade::Copy>(look.key, body); break;
    case Shade::Modulate: WithKey<Shade::Modulate>(look.key, body); break;
    case Shade::Mix: WithKey<Shade::Mix>(look.key, body); break;
    case Shade::ModulateMix: WithKey<Shade::ModulateMix>(look.key, body); break;
    }
}

// Fills x1 <= x < x2, y1 <= y < y2 (already sorted) cut to the window with an
// already modulated colour.
void FillClipped(Canvas& canvas, const Window& window, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                 uint32_t colour, uint32_t alpha) {
    x1 = std::max<int64_t>(x1, window.x1);
    y1 = std::max<int64_t>(y1, window.y1);
    x2 = std::min<int64_t>(x2, window.x2);
    y2 = std::min<int64_t>(y2, window.y2);
    if (x1 >= x2 || y1 >= y2) return;
    if (alpha == 255) {
        for (int64_t y = y1; y < y2; ++y) {
            uint32_t* row = CanvasRow(canvas, y);
            std::fill(row + x1, row + x2, colour | kOpaqueTop);
        }
        return;
    }
    // A row of the colour, blended in like the texels of an image.
    thread_local std::vector<uint32_t> source;
    source.assign(static_cast<size_t>(x2 - x1), colour);
    Look look;
    look.alpha = alpha;
    look.shade = Shade::Mix;
    look.key = false;
    for (int64_t y = y1; y < y2; ++y) ShadeRow<false, Shade::Mix>(CanvasRow(canvas, y) + x1, source.data(), x2 - x1, look);
}

struct RectJob {
    Window window;
    Look look;
    uint32_t colour = 0;
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool PrepareRect(const Canvas& canvas, int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b,
                 const DrawStyle& style, RectJob& job) {
    if (!VisibleWindow(canvas, job.window) || !ResolveStyle(style, job.look)) return false;
    job.x1 = std::min(x1, x2);
    job.x2 = std::max(x1, x2);
    job.y1 = std::min(y1, y2);
    job.y2 = std::max(y1, y2);
    if (job.x1 == job.x2 || job.y1 == job.y2) return false;
    job.colour = ModulateColour((uint32_t{r} << 16) | (uint32_t{g} << 8) | b, job.look);
    return true;
}

// The pixels i with lo <= i + 0.5 < hi, cut to [from, to). The bounds are
// clamped in double before converting, so enormous edges convert safely.
void CentreSpan(double lo, double hi, int from, int to, int& first, int& end) {
    first = static_cast<int>(std::clamp(std::ceil(lo - 0.5), static_cast<double>(from), static_cast<double>(to)));
    end = static_cast<int>(std::clamp(std::ceil(hi - 0.5), static_cast<double>(from), static_cast<double>(to)));
}

// One axis of a stretched drawing: for the pixels [first, end) along it, the
// texel index within the image. Pixels whose texel falls outside the image are
// trimmed off the ends (texels are monotonic along the axis, so they can only
// lie at the ends). False when nothing along the axis is drawn.
bool StretchAxis(float edge1, float edge2, int s0, int sn, int imageSize, int from, int to,
                 std::vector<int>& texel, int& first, int& end) {
    const double lo = std::min<double>(edge1, edge2);
    const double hi = std::max<double>(edge1, edge2);
    if (!(lo < hi) || sn <= 0) return false;
    const bool mirrored = edge2 < edge1;
    CentreSpan(lo, hi, from, to, first, end);
    if (first >= end) return false;
    texel.resize(static_cast<size_t>(end - first));
    const double span = hi - lo;
    const double last = static_cast<double>(sn) - 1.0;
    for (int i = first; i < end; ++i) {
        const double u = std::floor((i + 0.5 - lo) * static_cast<double>(sn) / span);
        int64_t t = static_cast<int64_t>(std::clamp(u, 0.0, last));
        if (mirrored) t = sn - 1 - t;
        const int64_t index = s0 + t;
        texel[static_cast<size_t>(i - first)] = (index >= 0 && index < imageSize) ? static_cast<int>(index) : -1;
    }
    int skip = 0;
    while (first + skip < end && texel[static_cast<size_t>(skip)] < 0) ++skip;
    while (end > first + skip && texel[static_cast<size_t>(end - 1 - first)] < 0) --end;
    if (first + skip >= end) return false;
    texel.erase(texel.begin(), texel.begin() + skip);
    first += skip;
    return true;
}

constexpr int kFixedShift = 16;
constexpr double kFixedOne = 65536.0;
constexpr double kFixedLimit = 1152921504606846976.0;  // 2^60: far beyond any texel

// Rounds half up to 16.16 fixed point, clamped far beyond any texel.
int64_t ToFixed(double value) {
    const double half = std::clamp(value, -kFixedLimit, kFixedLimit) + 0.5;
    const int64_t truncated = static_cast<int64_t>(half);
    return truncated - (static_cast<double>(truncated) > half ? 1 : 0);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Narrows the steps [k0, k1] to those with 0 <= start + k * step < limit,
// exactly. With |start| <= 2^60 and |step| <= 2^31 nothing overflows.
void KeepInside(int64_t start, int64_t step, int64_t limit, int64_t& k0, int64_t& k1) {
    if (step == 0) {
        if (start < 0 || start >= limit) k1 = k0 - 1;
    } else if (step > 0) {
        k0 = std::max(k0, CeilDiv(-start, step));
        k1 = std::min(k1, FloorDiv(limit - 1 - start, step));
    } else {
        k0 = std::max(k0, CeilDiv(limit - 1 - start, step));
        k1 = std::min(k1, FloorDiv(-start, step));
    }
}

// start + i * stepI + j * stepJ for |i|, |j| <= 2^29 and steps <= 2^31,
// clamped like ToFixed.
int64_t Lattice(int64_t start, int64_t i, int64_t stepI, int64_t j, int64_t stepJ) {
    const int64_t limit = int64_t{1} << 60;
    return std::clamp(start + i * stepI + j * stepJ, -limit, limit);
}

// One turned row: span pixels d[0 ... count) with texel coordinates u, v
// (16.16) at the first, stepping by du, dv. Every sample is inside the image.
template <bool Key, Shade S>
void TurnedSpan(uint32_t* d, int64_t count, const Texels& texels, int64_t u, int64_t v, int64_t du, int64_t dv,
                bool packed, const Look& look) {
    int64_t k = 0;
#if defined(__SSE2__)
    // The common sprite case, four pixels at a time: texel coordinates fit 16
    // bits, so one multiply-add forms v * pitch + u for all four.
    if constexpr (Key && S == Shade::Copy) {
        if (packed && count >= 4) {
            const auto u32 = static_cast<int32_t>(u), v32 = static_cast<int32_t>(v);
            const auto du32 = static_cast<int32_t>(du), dv32 = static_cast<int32_t>(dv);
            __m128i u4 = _mm_setr_epi32(u32, u32 + du32, u32 + 2 * du32, u32 + 3 * du32);
            __m128i v4 = _mm_setr_epi32(v32, v32 + dv32, v32 + 2 * dv32, v32 + 3 * dv32);
            const __m128i stepU = _mm_set1_epi32(4 * du32), stepV = _mm_set1_epi32(4 * dv32);
            const __m128i weights = _mm_set1_epi32(static_cast<int32_t>((texels.pitch << 16) | 1));
            const __m128i top = _mm_set1_epi32(static_cast<int32_t>(kOpaqueTop));
            const __m128i zero = _mm_setzero_si128();
            for (; k + 4 <= count; k += 4) {
                const __m128i pairs =
                    _mm_or_si128(_mm_srli_epi32(u4, kFixedShift), _mm_slli_epi32(_mm_srli_epi32(v4, kFixedShift), 16));
                alignas(16) int32_t at[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(pairs, weights));
                const __m128i t = _mm_setr_epi32(
                    static_cast<int32_t>(texels.origin[at[0]]), static_cast<int32_t>(texels.origin[at[1]]),
                    static_cast<int32_t>(texels.origin[at[2]]), static_cast<int32_t>(texels.origin[at[3]]));
                const __m128i keyed = _mm_cmpeq_epi32(_mm_srli_epi32(t, 24), zero);
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                                 _mm_or_si128(_mm_and_si128(keyed, old), _mm_andnot_si128(keyed, _mm_or_si128(t, top))));
                u4 = _mm_add_epi32(u4, stepU);
                v4 = _mm_add_epi32(v4, stepV);
            }
            u += k * du;
            v += k * dv;
        }
    }
#else
    (void)packed;
#endif
    for (; k < count; ++k, u += du, v += dv)
        PutTexel<Key, S>(d + k, texels.origin[(v >> kFixedShift) * texels.pitch + (u >> kFixedShift)], look);
}

}  // namespace

void FillRect(Canvas& canvas, int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b,
              const DrawStyle& style) {
    RectJob job;
    if (!PrepareRect(canvas, x1, y1, x2, y2, r, g, b, style, job)) return;
    FillClipped(canvas, job.window, job.x1, job.y1, job.x2, job.y2, job.colour, job.look.alpha);
}

void OutlineRect(Canvas& canvas, int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b,
                 const DrawStyle& style) {
    RectJob job;
    if (!PrepareRect(canvas, x1, y1, x2, y2, r, g, b, style, job)) return;
    const Window& w = job.window;
    const uint32_t c = job.colour;
    const uint32_t a = job.look.alpha;
    // Top and bottom rows span the full width; the sides fill the rows between,
    // so no pixel is written twice.
    FillClipped(canvas, w, job.x1, job.y1, job.x2, job.y1 + 1, c, a);
    if (job.y2 - 1 > job.y1) FillClipped(canvas, w, job.x1, job.y2 - 1, job.x2, job.y2, c, a);
    FillClipped(canvas, w, job.x1, job.y1 + 1, job.x1 + 1, job.y2 - 1, c, a);
    if (job.x2 - 1 > job.x1) FillClipped(canvas, w, job.x2 - 1, job.y1 + 1, job.x2, job.y2 - 1, c, a);
}

void BlitImage(Canvas& canvas, const Image* image, int x, int y, const DrawStyle& style) {
    Window window;
    Texels texels;
    Look look;
    if (!ResolveDrawing(canvas, image, style, window, texels, look)) return;
    const int64_t x1 = std::max<int64_t>(x, window.x1);
    const int64_t y1 = std::max<int64_t>(y, window.y1);
    const int64_t x2 = std::min<int64_t>(int64_t{x} + texels.width, window.x2);
    const int64_t y2 = std::min<int64_t>(int64_t{y} + texels.height, window.y2);
    if (x1 >= x2 || y1 >= y2) return;
    WithLook(look, [&]<bool Key, Shade S>() {
        for (int64_t j = y1; j < y2; ++j) {
            int64_t from = x1, to = x2;
            if (Key && texels.rowSpans) {
                // Only the columns that hold something; keyed texels draw nothing.
                const PixelSheet::RowSpan& span = texels.rowSpans[j - y];
                from = std::max<int64_t>(from, int64_t{x} + span.first - texels.left);
                to = std::min<int64_t>(to, int64_t{x} + span.end - texels.left);
                if (from >= to) continue;
            }
            const uint32_t* s = texels.origin + (j - y) * texels.pitch + (from - x);
            ShadeRow<Key, S>(CanvasRow(canvas, j) + from, s, to - from, look);
        }
    });
}

void BlitStretched(Canvas& canvas, const Image* image, int sx, int sy, int sw, int sh, float dx1, float dy1,
                   float dx2, float dy2, const DrawStyle& style) {
    if (!std::isfinite(dx1) || !std::isfinite(dy1) || !std::isfinite(dx2) || !std::isfinite(dy2)) return;
    Window window;
    Texels texels;
    Look look;
    if (!ResolveDrawing(canvas, image, style, window, texels, look)) return;
    // Reused between calls: the game stretches many strips a frame.
    thread_local std::vector<int> columns;
    thread_local std::vector<int> rows;
    int fx = 0, ex = 0, fy = 0, ey = 0;
    if (!StretchAxis(dx1, dx2, sx, sw, texels.width, window.x1, window.x2, columns, fx, ex)) return;
    if (!StretchAxis(dy1, dy2, sy, sh, texels.height, window.y1, window.y2, rows, fy, ey)) return;
    const int n = ex - fx;
    const int* column = columns.data();
    // Texel indices never decrease along a row, so n of them spanning n - 1
    // are consecutive: the row is read in place (a strip drawn at its own
    // size). Otherwise each row's texels are gathered first.
    const bool unscaled = column[n - 1] - column[0] == n - 1;
    thread_local std::vector<uint32_t> gathered;
    if (!unscaled) gathered.resize(static_cast<size_t>(n));
    WithLook(look, [&]<bool Key, Shade S>() {
        // Where the result does not depend on what is underneath, a row that
        // repeats the source row above it repeats its pixels too.
        constexpr bool kCopiesRows = !Key && (S == Shade::Copy || S == Shade::Modulate);
        for (int j = fy; j < ey; ++j) {
            if (kCopiesRows && j > fy && rows[static_cast<size_t>(j - fy)] == rows[static_cast<size_t>(j - fy - 1)]) {
                std::memcpy(CanvasRow(canvas, j) + fx, CanvasRow(canvas, j - 1) + fx, sizeof(uint32_t) * n);
                continue;
            }
            const uint32_t* s = texels.origin + rows[static_cast<size_t>(j - fy)] * texels.pitch;
            if (unscaled) {
                s += column[0];
            } else {
                for (int i = 0; i < n; ++i) gathered[static_cast<size_t>(i)] = s[column[i]];
                s = gathered.data();
            }
            ShadeRow<Key, S>(CanvasRow(canvas, j) + fx, s, n, look);
        }
    });
}

void BlitRotated(Canvas& canvas, const Image* image, float pivotX, float pivotY, float destX, float destY,
                 float scale, float angle, const DrawStyle& style) {
    if (!std::isfinite(pivotX) || !std::isfinite(pivotY) || !std::isfinite(destX) || !std::isfinite(destY) ||
        !std::isfinite(scale) || !std::isfinite(angle))
        return;
    if (!(std::fabs(static_cast<double>(scale)) >= 1.0 / 32768.0)) return;
    Window window;
    Texels texels;
    Look look;
    if (!ResolveDrawing(canvas, image, style, window, texels, look)) return;

    // Inverse mapping coefficients in 16.16: |a|, |b| <= 2^31 by the scale limit.
    const double turn = angle;
    const int64_t a = static_cast<int64_t>(std::llround(std::cos(turn) / scale * kFixedOne));
    const int64_t b = static_cast<int64_t>(std::llround(std::sin(turn) / scale * kFixedOne));

    // Rows and columns worth visiting: the box around the image's outline
    // under the exact inverse of the fixed-point mapping (a turn and a scale,
    // so its inverse is its transpose over a * a + b * b), one pixel wider for
    // the rounding of the anchor. Only a speed-up: the exact per-row solve
    // below decides which pixels are drawn.
    int fx = window.x1, ex = window.x2, fy = window.y1, ey = window.y2;
    const double norm = static_cast<double>(a) * a + static_cast<double>(b) * b;
    if (norm > 0) {
        const double k = kFixedOne / norm;
        double minX = destX, maxX = destX, minY = destY, maxY = destY;
        for (int corner = 0; corner < 4; ++corner) {
            const double du = ((corner & 1) ? texels.width : 0) - static_cast<double>(pivotX);
            const double dv = ((corner & 2) ? texels.height : 0) - static_cast<double>(pivotY);
            const double x = destX + (a * du - b * dv) * k;
            const double y = destY + (b * du + a * dv) * k;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        CentreSpan(minX - 1.0, maxX + 1.0, window.x1, window.x2, fx, ex);
        CentreSpan(minY - 1.0, maxY + 1.0, window.y1, window.y2, fy, ey);
        if (fx >= ex || fy >= ey) return;
    }

    // The mapping is an integer lattice anchored on the pixel holding the
    // destination point, so what a pixel shows never depends on the clip.
    // (Only for a destination millions of pixels away is it anchored on the
    // first visited pixel instead, to keep the integers in range.)
    constexpr double kAnchorRange = 67108864.0;  // 2^26
    constexpr int64_t kReach = int64_t{1} << 29;
    int64_t anchorX = fx, anchorY = fy;
    if (std::fabs(destX) <= kAnchorRange && std::fabs(destY) <= kAnchorRange) {
        const auto x = static_cast<int64_t>(std::floor(destX)), y = static_cast<int64_t>(std::floor(destY));
        if (std::abs(fx - x) <= kReach && std::abs(ex - x) <= kReach && std::abs(fy - y) <= kReach &&
            std::abs(ey - y) <= kReach) {
            anchorX = x;
            anchorY = y;
        }
    }
    const double offsetX = static_cast<double>(anchorX) + 0.5 - static_cast<double>(destX);
    const double offsetY = static_cast<double>(anchorY) + 0.5 - static_cast<double>(destY);
    const double aD = static_cast<double>(a), bD = static_cast<double>(b);
    const int64_t anchorU = ToFixed(kFixedOne * pivotX + aD * offsetX + bD * offsetY);
    const int64_t anchorV = ToFixed(kFixedOne * pivotY - bD * offsetX + aD * offsetY);

    const int64_t limitU = int64_t{texels.width} << kFixedShift;
    const int64_t limitV = int64_t{texels.height} << kFixedShift;
    // Texel coordinates and steps small enough for the four-at-a-time path.
    const bool packed = texels.width < 32768 && texels.height < 32768 && texels.pitch < 32768 &&
                        std::abs(a) < (int64_t{1} << 28) && std::abs(b) < (int64_t{1} << 28);
    const int64_t n = ex - fx;
    WithLook(look, [&]<bool Key, Shade S>() {
        for (int j = fy; j < ey; ++j) {
            int64_t u = Lattice(anchorU, fx - anchorX, a, j - anchorY, b);
            int64_t v = Lattice(anchorV, fx - anchorX, -b, j - anchorY, a);
            int64_t k0 = 0, k1 = n - 1;
            KeepInside(u, a, limitU, k0, k1);
            KeepInside(v, -b, limitV, k0, k1);
            if (k0 > k1) continue;
            TurnedSpan<Key, S>(CanvasRow(canvas, j) + fx + k0, k1 - k0 + 1, texels, u + k0 * a, v - k0 * b, a, -b,
                               packed, look);
        }
    });
}
