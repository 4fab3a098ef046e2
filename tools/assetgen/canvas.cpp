// canvas.cpp -- float RGBA pictures: blending, blurs, distance-function shapes and the final 8-bit pixels.
#include "canvas.h"

#include <algorithm>
#include <cmath>

// Only r, g and b are divided by 255; alpha is already on the 0 … 1 scale, so an alpha of 255
// would be far out of range.
Colour Rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// t is not clamped, so a value outside 0 … 1 runs past the end colours.
Colour Mix(Colour from, Colour to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// A k above 1 can push channels past 1; ToByte limits them when the final bytes are made.
Colour Shade(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Colour WithAlpha(Colour c, float a) { return {c.r, c.g, c.b, a}; }

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

float SmoothStep(float edge0, float edge1, float v) {
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Canvas MakeCanvas(int width, int height, Colour fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * height, fill);
    return canvas;
}

void BlendPixel(Canvas& canvas, int x, int y, Colour c, float coverage) {
    // Pixels off the canvas are dropped here, so callers may let a picture or shape hang over an
    // edge.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    Colour& d = canvas.At(x, y);
    float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    // The old colour counts by its own alpha times what the new paint lets through. On a fully
    // transparent pixel keep is 0, so the result is exactly c with alpha a and no dark fringe.
    // White at 0.5 over opaque black gives 0.5 · 1 + 0 = mid grey, still opaque.
    float keep = d.a * (1 - a);
    d.r = (c.r * a + d.r * keep) / outA;
    d.g = (c.g * a + d.g * keep) / outA;
    d.b = (c.b * a + d.b * keep) / outA;
    d.a = outA;
}

// The alpha of c is ignored here: amount alone sets the strength.
void AddLight(Canvas& canvas, int x, int y, Colour c, float amount) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || amount <= 0) return;
    Colour& d = canvas.At(x, y);
    // Light on a transparent pixel starts from black.
    float base = d.a;
    d.r = d.r * base + c.r * amount;
    d.g = d.g * base + c.g * amount;
    d.b = d.b * base + c.b * amount;
    // Alpha takes the larger value instead of the sum, so repeated weak lights brighten a pixel
    // without making it more solid. The sums above are premultiplied and must be divided by this
    // new alpha: light of 0.25 on an empty pixel stores c · 0.25 / 0.25 = c, with alpha 0.25.
    d.a = std::max(d.a, Clamp01(amount));
    if (d.a > 0) {
        d.r /= d.a;
        d.g /= d.a;
        d.b /= d.a;
    }
    // Overlapping lights saturate at full brightness, channel by channel, so a strong coloured
    // glow drifts towards white.
    d.r = std::min(d.r, 1.0f);
    d.g = std::min(d.g, 1.0f);
    d.b = std::min(d.b, 1.0f);
}

void Blit(Canvas& dst, const Canvas& src, int x, int y, float opacity) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) BlendPixel(dst, x + i, y + j, src.At(i, j), opacity);
}

void BlitAdd(Canvas& dst, const Canvas& src, int x, int y, float amount) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) {
            const Colour& c = src.At(i, j);
            // AddLight does not look at the source alpha, so it is multiplied into the amount
            // here; transparent source pixels then add nothing.
            AddLight(dst, x + i, y + j, c, c.a * amount);
        }
}

namespace {

// One box pass of the given radius along rows (horizontal) or columns, with
// colours weighted by alpha so transparent pixels do not darken edges.
void BoxPass(std::vector<float>& data, int width, int height, int channels, int radius, bool horizontal) {
    // The pass keeps a running sum per line, so its cost hardly depends on the radius: each step
    // adds the sample that enters the window and takes off the one that leaves.
    if (radius <= 0) return;
    int length = horizontal ? width : height;
    int lines = horizontal ? height : width;
    std::vector<float> line(static_cast<size_t>(length) * channels);
    float norm = 1.0f / (2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto index = [&](int k) {
            // Position k along line l becomes an offset into the interleaved data, which lets the
            // same loop serve rows and columns.
            int x = horizontal ? k : l;
            int y = horizontal ? l : k;
            return (static_cast<size_t>(y) * width + x) * channels;
        };
        for (int c = 0; c < channels; ++c) {
            // Double precision keeps rounding errors from building up through the long chain of
            // additions and subtractions.
            double sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                // Beyond the ends the border sample is repeated, so the window holds 2 · radius +
                // 1 samples everywhere and norm stays right.
                int kk = std::clamp(k, 0, length - 1);
                sum += data[index(kk) + c];
            }
            for (int k = 0; k < length; ++k) {
                // The result goes to a separate line because later steps still have to subtract
                // the unblurred samples from data.
                line[static_cast<size_t>(k) * channels + c] = static_cast<float>(sum * norm);
                // With radius 1 at k = 0 the window covers -1 … 1; taking off -1 (clamped to 0)
                // and adding 2 moves it to 0 … 2, ready for k = 1.
                int out = std::clamp(k - radius, 0, length - 1);
                int in = std::clamp(k + radius + 1, 0, length - 1);
                sum += data[index(in) + c] - data[index(out) + c];
            }
        }
        for (int k = 0; k < length; ++k)
            for (int c = 0; c < channels; ++c) data[index(k) + c] = line[static_cast<size_t>(k) * channels + c];
    }
}

}  // namespace

Canvas Blur(const Canvas& src, float radius) {
    // Premultiplied channels, so colour bleeds only where there is alpha.
    std::vector<float> data(src.pixels.size() * 4);
    // BoxPass averages plain numbers, so the weighting by alpha has to be done here and undone
    // after the last pass.
    for (size_t i = 0; i < src.pixels.size(); ++i) {
        const Colour& c = src.pixels[i];
        data[i * 4 + 0] = c.r * c.a;
        data[i * 4 + 1] = c.g * c.a;
        data[i * 4 + 2] = c.b * c.a;
        data[i * 4 + 3] = c.a;
    }
    // Three box passes of radius r approximate a Gaussian of sigma ≈ r.
    int box = std::max(1, static_cast<int>(std::lround(radius * 0.9f)));
    // A radius of 10 gives boxes of radius 9, and three of them have a sigma of about 9.5. The box
    // radius is at least 1, so even a radius of 0 softens the picture a little.
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(data, src.width, src.height, 4, box, true);
        BoxPass(data, src.width, src.height, 4, box, false);
    }
    Canvas out = MakeCanvas(src.width, src.height, Colour{0, 0, 0, 0});
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        float a = data[i * 4 + 3];
        // Dividing by alpha restores straight colour. Pixels with next to no alpha stay fully
        // transparent, which avoids dividing by almost zero.
        if (a > 1e-6f) out.pixels[i] = {data[i * 4] / a, data[i * 4 + 1] / a, data[i * 4 + 2] / a, std::min(a, 1.0f)};
    }
    return out;
}

Canvas Resample(const Canvas& src, int width, int height) {
    Canvas out = MakeCanvas(width, height, Colour{0, 0, 0, 0});
    float sx = static_cast<float>(src.width) / width;
    float sy = static_cast<float>(src.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel centres are mapped to pixel centres, so the picture does not shift. Halving a
            // width of 4 puts x = 0 at fx = 0.5, an equal mix of source columns 0 and 1.
            float fx = (x + 0.5f) * sx - 0.5f, fy = (y + 0.5f) * sy - 0.5f;
            // At the left and top edges fx and fy can be negative, where a bare cast would round
            // towards zero; floor keeps tx and ty within 0 … 1.
            int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            float tx = fx - x0, ty = fy - y0;
            float acc[4] = {0, 0, 0, 0};
            // Bit 0 of k picks the left or right column and bit 1 the upper or lower row; the four
            // weights add up to 1.
            for (int k = 0; k < 4; ++k) {
                int xx = std::clamp(x0 + (k & 1), 0, src.width - 1);
                int yy = std::clamp(y0 + (k >> 1), 0, src.height - 1);
                float w = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
                const Colour& c = src.At(xx, yy);
                acc[0] += c.r * c.a * w;
                acc[1] += c.g * c.a * w;
                acc[2] += c.b * c.a * w;
                acc[3] += c.a * w;
            }
            if (acc[3] > 1e-6f) out.At(x, y) = {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], acc[3]};
        }
    return out;
}

Canvas Crop(const Canvas& src, int x, int y, int w, int h) {
    Canvas out = MakeCanvas(w, h, Colour{0, 0, 0, 0});
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            // Parts of the rectangle outside the source stay transparent, so the result has the
            // requested size in any case.
            if (sx >= 0 && sy >= 0 && sx < src.width && sy < src.height) out.At(i, j) = src.At(sx, sy);
        }
    return out;
}

// ---------------------------------------------------------------- shapes

namespace {

// Both ends are inclusive. A shape wholly off the canvas gives a start beyond its end, and the
// painting loops then do nothing.
struct PixelBounds {
    int x0, y0, x1, y1;
};

// The pixel rectangle that holds the design rectangle after the frame's mapping.
PixelBounds BoundsOf(const Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1) {
    float rad = frame.angle * 3.14159265f / 180.0f;
    float c = std::cos(rad) * frame.scale, s = std::sin(rad) * frame.scale;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    // After a rotation any corner can be the outermost one, so all four are mapped.
    for (float px : xs)
        for (float py : ys) {
            float sx = frame.ox + c * px - s * py;
            float sy = frame.oy + s * px + c * py;
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
        }
    PixelBounds b;
    // The two spare pixels leave room for the soft edge, which reaches half a pixel beyond the
    // shape.
    b.x0 = std::max(0, static_cast<int>(std::floor(minX)) - 2);
    b.y0 = std::max(0, static_cast<int>(std::floor(minY)) - 2);
    b.x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(maxX)) + 2);
    b.y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(maxY)) + 2);
    return b;
}

// Design coordinates of a pixel centre.
void ToDesign(const Frame& frame, float c, float s, int x, int y, float& u, float& v) {
    // This undoes the frame's mapping: origin first, then the inverse rotation, then the scale,
    // which must not be zero. Here c and s are the plain cosine and sine, unlike in BoundsOf,
    // where they already include the scale.
    float dx = x + 0.5f - frame.ox, dy = y + 0.5f - frame.oy;
    u = (c * dx + s * dy) / frame.scale;
    v = (-s * dx + c * dy) / frame.scale;
}

}  // namespace

void FillShape(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1, const DistanceFn& shape,
               const PaintFn& paint) {
    PixelBounds b = BoundsOf(canvas, frame, x0, y0, x1, y1);
    float rad = frame.angle * 3.14159265f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            float u, v;
            ToDesign(frame, c, s, x, y, u, v);
            float d = shape(u, v);
            // The distance in pixels becomes a ramp one pixel wide, centred on the edge. At scale
            // 4, a d of -0.125 gives full coverage, 0 gives one half and 0.125 gives none.
            float coverage = Clamp01(0.5f - d * frame.scale);
            if (coverage <= 0) continue;
            BlendPixel(canvas, x, y, paint(u, v, d), coverage);
        }
}

void FillShapeColour(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1,
                     const DistanceFn& shape, Colour colour) {
    FillShape(canvas, frame, x0, y0, x1, y1, shape, [&](float, float, float) { return colour; });
}

void GlowShape(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1, const DistanceFn& shape,
               Colour colour, float reach, float amount) {
    // The bounds must include room for the fall-off, not just the shape, or the glow ends in a
    // visible straight cut. At three times reach about 5% of the light is left.
    PixelBounds b = BoundsOf(canvas, frame, x0, y0, x1, y1);
    float rad = frame.angle * 3.14159265f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            float u, v;
            ToDesign(frame, c, s, x, y, u, v);
            // Inside the shape the distance counts as 0, so the whole interior gets the full
            // amount.
            float d = std::max(0.0f, shape(u, v));
            AddLight(canvas, x, y, colour, amount * std::exp(-d / reach));
        }
}

float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, held between its ends, which makes the
    // ends round. A segment of zero length becomes a circle of radius r around a.
    float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - r;
}

float SdBox(float x, float y, float cx, float cy, float halfW, float halfH, float corner) {
    // The box is shrunk by corner and the distance grown back by it, so halfW and halfH are the
    // outer size, rounding included. For half sizes 10 and 5 with corner 2, the centre gives qx =
    // -8 and qy = -3, hence -3 - 2 = -5, the distance to the nearest side.
    float qx = std::fabs(x - cx) - halfW + corner;
    float qy = std::fabs(y - cy) - halfH + corner;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - corner;
}

float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    // A scaled-circle estimate, accurate enough near the edge for anti-aliasing.
    float px = (x - cx) / rx, py = (y - cy) / ry;
    float k0 = std::hypot(px, py);
    float k1 = std::hypot(px / rx, py / ry);
    // k1 is zero at the exact centre, where the division below would fail; the nearest edge there
    // is the smaller radius away.
    if (k1 <= 0) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
}

float SdPolygon(float x, float y, const std::vector<float>& points) {
    size_t n = points.size() / 2;
    float best = 1e30f;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is included and the
    // first point need not be repeated.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float ax = points[2 * j], ay = points[2 * j + 1];
        float bx = points[2 * i], by = points[2 * i + 1];
        float ex = bx - ax, ey = by - ay;
        float wx = x - ax, wy = y - ay;
        float len2 = ex * ex + ey * ey;
        float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        float dx = wx - ex * t, dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // This is an even-odd crossing test: inside flips for each edge that spans the row of y
        // and lies to one side of the point. One end of the span is inclusive and the other
        // exclusive, so a corner shared by two edges is not counted twice. Points may run in
        // either direction.
        bool c1 = y >= ay, c2 = y < by, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    float d = std::sqrt(best);
    return inside ? -d : d;
}

std::vector<float> StarPoints(float cx, float cy, int n, float outer, float inner, float angle) {
    std::vector<float> points;
    for (int k = 0; k < 2 * n; ++k) {
        // Tips and notches alternate in half steps: for n = 5 they are 36 degrees apart, with tips
        // at 0, 72, 144 and so on from angle. As y runs downwards, -90 puts the first tip at the
        // top.
        float a = (angle + 180.0f * k / n) * 3.14159265f / 180.0f;
        float r = (k % 2 == 0) ? outer : inner;
        points.push_back(cx + r * std::cos(a));
        points.push_back(cy + r * std::sin(a));
    }
    return points;
}

// These work on the sign: a point is in the union if either distance is negative, in the
// intersection if both are. Subtract negates b, turning its inside into outside. Near the joins
// the result can differ from the true distance.
float Union(float a, float b) { return std::min(a, b); }
float Intersect(float a, float b) { return std::max(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

// ---------------------------------------------------------------- final pixels

bool NearMagenta(int r, int g, int b) { return r > 180 && b > 180 && g < 80; }

namespace {

// Adding 0.5 before the cast rounds to the nearest byte, and the clamp catches channels that
// shading or dithering pushed out of range.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255)); }

// Pulls a colour out of the region around the key: pink keeps its red,
// violet keeps its blue, the other one drops below the danger zone.
void AvoidMagenta(uint8_t* p) {
    // The exact key colour gets some green and then goes on through the test below, as 40 is still
    // under its limit of 80; it ends as (255, 40, 170).
    if (p[0] == 255 && p[1] == 0 && p[2] == 255) p[1] = 40;
    if (!NearMagenta(p[0], p[1], p[2])) return;
    // 170 is below the limit of 180 in NearMagenta, so lowering one channel is enough: (200, 40,
    // 240) becomes (170, 40, 240).
    if (p[0] >= p[2])
        p[2] = 170;
    else
        p[0] = 170;
}

}  // namespace

Picture KeyOut(const Canvas& canvas, Colour backing) {
    Picture out;
    out.width = canvas.width;
    out.height = canvas.height;
    out.rgb.resize(static_cast<size_t>(canvas.width) * canvas.height * 3);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        uint8_t* p = &out.rgb[i * 3];
        // This branch must skip AvoidMagenta, which would change the key itself. An alpha of
        // exactly 0.5 counts as opaque.
        if (c.a < 0.5f) {
            p[0] = 255;
            p[1] = 0;
            p[2] = 255;
            continue;
        }
        p[0] = ToByte(c.r * c.a + backing.r * (1 - c.a));
        p[1] = ToByte(c.g * c.a + backing.g * (1 - c.a));
        p[2] = ToByte(c.b * c.a + backing.b * (1 - c.a));
        AvoidMagenta(p);
    }
    return out;
}

float DitherOffset(int x, int y) {
    // A 4 × 4 ordered dither of half a step hides banding in the dark gradients.
    static const float kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    // The offset runs from -0.47 to about +0.47 of a byte step. Whole byte values therefore
    // survive ToByte unchanged, while a level of 10.5 becomes 10 or 11 depending on its cell in
    // the pattern.
    return (kBayer[(y & 3) * 4 + (x & 3)] / 16.0f - 0.47f) / 255.0f;
}

Picture Flatten(const Canvas& canvas, bool dither) {
    Picture out;
    out.width = canvas.width;
    out.height = canvas.height;
    out.rgb.resize(static_cast<size_t>(canvas.width) * canvas.height * 3);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const Colour& c = canvas.At(x, y);
            // All three channels share one offset, so the dither varies the brightness and does
            // not add coloured specks.
            float offset = dither ? DitherOffset(x, y) : 0.0f;
            uint8_t* p = &out.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
            p[0] = ToByte(c.r * c.a + offset);
            p[1] = ToByte(c.g * c.a + offset);
            p[2] = ToByte(c.b * c.a + offset);
            // This comes last because it tests finished bytes, after rounding and dither have
            // settled them.
            AvoidMagenta(p);
        }
    return out;
}
