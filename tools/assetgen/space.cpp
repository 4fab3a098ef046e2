// space.cpp -- gradients, domain-warped nebulae, star fields, planets, glows and vignettes.
#include "space.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

// Paints the layers of a space backdrop straight into a canvas, one function a layer. The gradient
// overwrites every pixel and so belongs first; nebula, stars and glows add light to what is there,
// a planet covers it, and the vignette darkens whatever has been painted before it. Nebula and
// stars take a periodX above 0 to repeat sideways without a seam. The random layers draw on
// nothing but their seed and arguments.
void PaintVerticalGradient(Canvas& canvas, Colour top, Colour middle, Colour bottom, float middleAt) {
    for (int y = 0; y < canvas.height; ++y) {
        float t = (y + 0.5f) / canvas.height;
        // t lies strictly between 0 and 1, so a middleAt of 0 or 1 just drops one half of the
        // gradient without dividing by zero.
        Colour c = t < middleAt ? Mix(top, middle, t / middleAt) : Mix(middle, bottom, (t - middleAt) / (1 - middleAt));
        c.a = 1;
        for (int x = 0; x < canvas.width; ++x) canvas.At(x, y) = c;
    }
}

void PaintNebula(Canvas& canvas, const NebulaStyle& style, uint32_t seed, int periodX) {
    // Noise cells per wrap must be whole for the clouds to wrap.
    float cellX = style.scale * style.stretchX;
    int period = 0;
    if (periodX > 0) {
        // Rounds to whole cells and stretches them to fit: a period of 1024 with cells of 300
        // gives 3 cells of 341.3 pixels.
        period = std::max(1, static_cast<int>(std::lround(periodX / cellX)));
        cellX = static_cast<float>(periodX) / period;
    }
    float cellY = style.scale;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float u = x / cellX, v = y / cellY;
            // Two further noise fields push the lookup sideways and up or down, which pulls the
            // clouds into wisps. They use the same period, or the warp would break the seam.
            float wx = Fbm(u, v, seed + 7, 4, 0.5f, period) - 0.5f;
            float wy = Fbm(u + 5.2f, v + 1.3f, seed + 13, 4, 0.5f, period) - 0.5f;
            float density = Fbm(u + wx * 1.6f, v + wy * 1.6f, seed, 5, 0.55f, period);
            // Density up to the threshold leaves the pixel untouched. With a threshold of 0.5,
            // full strength is reached at about 0.78. The threshold must stay below 1.
            float t = Clamp01((density - style.threshold) / (1.0f - style.threshold) * 1.8f);
            if (t <= 0) continue;
            // Four times the frequency needs four times the cells per wrap; 0 still means no
            // wrapping.
            float fine = Fbm(u * 4, v * 4, seed + 29, 3, 0.5f, period ? period * 4 : 0);
            Colour c = Mix(style.deep, style.bright, Clamp01(t * 1.2f * (0.7f + 0.6f * fine)));
            AddLight(canvas, x, y, c, style.amount * t * t * (0.75f + 0.5f * fine));
        }
}

void PaintStars(Canvas& canvas, uint32_t seed, int count, float brightness, int periodX) {
    Rng rng = MakeRng(seed);
    for (int i = 0; i < count; ++i) {
        float x = NextRange(rng, 0, static_cast<float>(periodX > 0 ? periodX : canvas.width));
        float y = NextRange(rng, 0, static_cast<float>(canvas.height));
        float size = NextFloat(rng);
        float hue = NextFloat(rng);
        Colour tint = hue < 0.2f ? Rgb(255, 220, 180) : hue < 0.45f ? Rgb(180, 210, 255) : Rgb(235, 240, 255);
        // Dim stars draw one more random number than the others, so changing these limits also
        // moves the stars that follow.
        float b = brightness * (size > 0.97f ? 1.0f : size > 0.85f ? 0.7f : 0.25f + 0.35f * NextFloat(rng));
        // Shares the light among four pixels by the fractions of the position, with weights that
        // add up to 1: at 0.25, 0.5 they are 0.375, 0.125, 0.375 and 0.125.
        auto plot = [&](float px, float py, float amount) {
            for (int wrap = -1; wrap <= 1; ++wrap) {
                // Copies one period to either side carry a star at the seam over to the other
                // edge. Without wrapping they are sent far off the canvas, so AddLight has to
                // ignore pixels outside it.
                float wx = px + (periodX > 0 ? wrap * periodX : (wrap == 0 ? 0 : 1e9f));
                int ix = static_cast<int>(std::floor(wx)), iy = static_cast<int>(std::floor(py));
                float fx = wx - ix, fy = py - iy;
                AddLight(canvas, ix, iy, tint, amount * (1 - fx) * (1 - fy));
                AddLight(canvas, ix + 1, iy, tint, amount * fx * (1 - fy));
                AddLight(canvas, ix, iy + 1, tint, amount * (1 - fx) * fy);
                AddLight(canvas, ix + 1, iy + 1, tint, amount * fx * fy);
            }
        };
        plot(x, y, b * 1.6f);
        if (size > 0.97f) {
            // A few bright ones get a small cross of light.
            for (int k = 1; k <= 3; ++k) {
                // The arms fade as 0.5, 0.25 and 0.17 of b, against 1.6 in the centre.
                float fade = b * 0.5f / k;
                plot(x + k, y, fade);
                plot(x - k, y, fade);
                plot(x, y + k, fade);
                plot(x, y - k, fade);
            }
        }
    }
}

void PaintPlanet(Canvas& canvas, float cx, float cy, float radius, const PlanetStyle& style, uint32_t seed) {
    float lx = style.lightX, ly = style.lightY;
    // The light direction may have any length but not zero, as it is divided by it.
    float ll = std::hypot(lx, ly);
    lx /= ll;
    ly /= ll;
    // At 1.3 radii the haze has dropped to about 0.0002, so the edge of the box does not show.
    int x0 = std::max(0, static_cast<int>(cx - radius * 1.3f)), x1 = std::min(canvas.width - 1, static_cast<int>(cx + radius * 1.3f));
    int y0 = std::max(0, static_cast<int>(cy - radius * 1.3f)), y1 = std::min(canvas.height - 1, static_cast<int>(cy + radius * 1.3f));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            float r = std::hypot(dx, dy);
            // Atmosphere: a thin glow outside the lit limb.
            float facing = Clamp01((dx * lx + dy * ly) / std::max(r, 1e-3f));
            if (r > 1.0f) {
                float haze = std::exp(-(r - 1.0f) * 28.0f) * (0.25f + 0.75f * facing);
                AddLight(canvas, x, y, style.rim, haze * 0.8f);
                continue;
            }
            // Height of the sphere towards the viewer: 1 in the middle, 0 at the limb.
            float z = std::sqrt(std::max(0.0f, 1 - r * r));
            float lit = Clamp01((dx * lx + dy * ly) * 0.85f + z * 0.45f);
            // The noise changes quickly with dy and slowly with dx, which makes level bands; the
            // inner noise makes them waver.
            float band = Fbm(dy * style.bands + Fbm(dx * 3, dy * 3, seed + 3, 3) * 0.8f, dx * 0.6f, seed, 4);
            Colour surface = Mix(style.dark, style.light, Clamp01(0.35f + band * 0.8f));
            Colour c = Shade(surface, 0.04f + 0.96f * lit * lit);
            // Rim light along the lit limb.
            float rim = std::pow(1 - z, 3.0f) * facing;
            c = Mix(c, style.rim, Clamp01(rim * 0.9f));
            // Distance to the limb in pixels, so the outermost pixel blends into the sky: radius
            // 100 and r 0.995 give 0.5.
            float edge = Clamp01((1.0f - r) * radius);
            BlendPixel(canvas, x, y, c, edge);
        }
}

void PaintGlow(Canvas& canvas, float cx, float cy, float radius, Colour colour, float amount) {
    // The radius is where the glow falls to about 37 percent; at three radii it is near 0.0001, so
    // the box can end there.
    int x0 = std::max(0, static_cast<int>(cx - radius * 3)), x1 = std::min(canvas.width - 1, static_cast<int>(cx + radius * 3));
    int y0 = std::max(0, static_cast<int>(cy - radius * 3)), y1 = std::min(canvas.height - 1, static_cast<int>(cy + radius * 3));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            AddLight(canvas, x, y, colour, amount * std::exp(-d * d));
        }
}

void PaintVignette(Canvas& canvas, float amount) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float dx = (x + 0.5f) / canvas.width - 0.5f, dy = (y + 0.5f) / canvas.height - 0.5f;
            // Distances are fractions of each side, so the shading follows the canvas shape. With
            // amount 0.4 the centre keeps 1, the middle of a side 0.78 and the corners 0.6.
            float k = 1 - amount * Clamp01((dx * dx + dy * dy) * 2.2f);
            Colour& c = canvas.At(x, y);
            c.r *= k;
            c.g *= k;
            c.b *= k;
        }
}
