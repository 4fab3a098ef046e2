// raster_bench.cpp -- times a busy game frame drawn by our rasteriser and by SDL's software renderer.
//
// The busy frame, on a 640x480 screen: two full-screen background strips
// stretched from a 512x512 opaque picture, 300 turned 65x63 keyed sprites,
// 200 turned 20x21 keyed sprites and 10 half-transparent rectangles. Both
// renderers draw the same deterministic frame.
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/raster.h"

namespace {

// Builds one fixed frame in memory and draws it repeatedly through two paths, DrawOurs into a
// plain pixel array and SDL's software renderer into a surface of the same size. Both take
// positions, angles and colours from the same Frame, and the SDL path first turns its pictures
// into textures outside the timed loop. A change to what one path draws must be made in the other
// too, or the times no longer compare the same work.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kKeyed = 0x00FF00FF;  // what a magenta texel becomes when loaded with the key on

// A 0xAARRGGBB picture: the background is opaque throughout, a sprite is a
// keyed-out disc with a stripe pattern.
std::shared_ptr<PixelSheet> MakeBackground() {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = sheet->height = 512;
    sheet->argb.resize(512 * 512);
    // Red, green and blue each follow a different pattern, cut to 8 bits. At x = 10, y = 4 they
    // are 30 ^ 4 = 26, 20 and 14, so the texel is 0xFF1A140E.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            sheet->argb[static_cast<size_t>(y) * 512 + x] =
                0xFF000000u | (static_cast<uint32_t>(x * 3 ^ y) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8 |
                (static_cast<uint32_t>(x + y) & 0xFF);
    return sheet;
}

std::shared_ptr<PixelSheet> MakeSprite(int width, int height, uint32_t tint) {
    auto sheet = std::make_shared<PixelSheet>();
    sheet->width = width;
    sheet->height = height;
    sheet->argb.resize(static_cast<size_t>(width) * height);
    // The smaller half sets the radius, so the disc fits: 31.5 for the 65x63 sprite and 10 for the
    // 20x21 one.
    const double cx = width / 2.0, cy = height / 2.0, radius = std::min(cx, cy);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Adding 0.5 measures from the middle of the pixel, which keeps the disc symmetrical.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const bool inside = dx * dx + dy * dy < radius * radius;
            // Diagonal stripes 4 pixels wide: none where x + y is 0 to 3, then one from 4 to 7. It
            // is merged by OR, so tint 0x20A0E0 becomes 0x60E0E0.
            const uint32_t stripe = ((x + y) / 4 % 2) ? 0x404040u : 0u;
            sheet->argb[static_cast<size_t>(y) * width + x] = inside ? (0xFF000000u | tint | stripe) : kKeyed;
        }
    return sheet;
}

// x and y are where the sprite's centre lands on the screen, and angle is in radians.
struct Sprite {
    bool large;
    float x, y, angle;
};

struct Block {
    int x, y, w, h;
    uint8_t r, g, b;
};

struct Frame {
    Image background;
    Image large;
    Image small;
    std::vector<Sprite> sprites;
    std::vector<Block> blocks;
};

Frame MakeFrame() {
    Frame frame;
    frame.background = Image{MakeBackground(), 0, 0, 512, 512};
    frame.large = Image{MakeSprite(65, 63, 0x20A0E0), 0, 0, 65, 63};
    frame.small = Image{MakeSprite(20, 21, 0xE08020), 0, 0, 20, 21};
    uint32_t state = 12345;
    // A linear congruential generator on wrapping 32-bit arithmetic, so each run gives the same
    // frame. The low 8 bits are dropped because they repeat with short periods. The first call
    // leaves state at 87628868, shifted to 342300, and next(3600) gives 300, an angle of 30
    // degrees.
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 500; ++i) {
        const float angle = static_cast<float>(next(3600)) / 3600.0f * 2 * std::numbers::pi_v<float>;
        // Braces evaluate their values from left to right, so x is always drawn before y;
        // parentheses would not promise that. Centres run from -29.75 to 669.25 across and -29.5
        // to 509.5 down, so some sprites are partly off the screen.
        frame.sprites.push_back(Sprite{i < 300, static_cast<float>(next(700) - 30) + 0.25f,
                                       static_cast<float>(next(540) - 30) + 0.5f, angle});
    }
    for (int i = 0; i < 10; ++i)
        frame.blocks.push_back(Block{next(600) - 50, next(440) - 40, 80 + next(200), 40 + next(160),
                                     static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)),
                                     static_cast<uint8_t>(next(256))});
    return frame;
}

// The two background strips: source rectangles stretched over the screen.
constexpr SDL_Rect kStrips[2] = {{0, 0, 512, 384}, {64, 100, 400, 300}};

void DrawOurs(Canvas& canvas, const Frame& frame) {
    DrawStyle opaque;
    opaque.colourKey = false;
    for (const SDL_Rect& s : kStrips)
        BlitStretched(canvas, &frame.background, s.x, s.y, s.w, s.h, 0, 0, kScreenWidth, kScreenHeight, opaque);
    const DrawStyle keyed;
    for (const Sprite& s : frame.sprites) {
        const Image& image = s.large ? frame.large : frame.small;
        BlitRotated(canvas, &image, image.width / 2.0f, image.height / 2.0f, s.x, s.y, 1, s.angle, keyed);
    }
    DrawStyle half;
    half.opacity = 128;
    // FillRect takes the far edges, not a width and height, hence the sums; SDL's rectangles take
    // b.w and b.h directly.
    for (const Block& b : frame.blocks) FillRect(canvas, b.x, b.y, b.x + b.w, b.y + b.h, b.r, b.g, b.b, half);
}

void BM_BusyFrameOurs(benchmark::State& state) {
    const Frame frame = MakeFrame();
    // Never cleared between iterations, because the background strips cover the whole screen each
    // time.
    std::vector<uint32_t> pixels(kScreenWidth * kScreenHeight, 0xFF000000u);
    Canvas canvas{pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, 0, 0, kScreenWidth, kScreenHeight};
    for (auto _ : state) {
        DrawOurs(canvas, frame);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

// Copies from the sheet's first texel, so it suits pictures that start at the sheet's corner, as
// those of MakeFrame do. The caller must destroy the texture.
SDL_Texture* TextureOf(SDL_Renderer* renderer, const Image& image, bool keyed) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.sheet->argb[static_cast<size_t>(y) * image.sheet->width + x];
            // The pitch is in bytes and may exceed the row's width, hence the division by 4.
            // Forcing the alpha turns kKeyed into 0xFFFF00FF, the magenta that the colour key
            // below removes.
            static_cast<uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] = p | 0xFF000000u;
        }
    // Must come before the texture is made, since that step turns the key into transparency. The
    // background is left without a key.
    if (keyed) SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, 255, 0, 255));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

void BM_BusyFrameSdl(benchmark::State& state) {
    const Frame frame = MakeFrame();
    // Picks nearest-pixel scaling. SDL reads the hint when a texture is created, so it has to be
    // set before the TextureOf calls.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Surface* screen =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Texture* background = TextureOf(renderer, frame.background, false);
    SDL_Texture* large = TextureOf(renderer, frame.large, true);
    SDL_Texture* small = TextureOf(renderer, frame.small, true);
    for (auto _ : state) {
        for (const SDL_Rect& s : kStrips) SDL_RenderCopy(renderer, background, &s, nullptr);
        for (const Sprite& s : frame.sprites) {
            const Image& image = s.large ? frame.large : frame.small;
            const float cx = image.width / 2.0f, cy = image.height / 2.0f;
            // SDL places a picture by its top left corner, so half the size is taken off the
            // centre position.
            const SDL_FRect where{s.x - cx, s.y - cy, static_cast<float>(image.width),
                                  static_cast<float>(image.height)};
            const SDL_FPoint centre{cx, cy};
            SDL_RenderCopyExF(renderer, s.large ? large : small, nullptr, &where,
                              s.angle * 180.0 / std::numbers::pi, &centre, SDL_FLIP_NONE);
        }
        // Without blending, the alpha of 128 would have no effect and the blocks would be drawn
        // solid. That alpha matches the opacity in DrawOurs.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const Block& b : frame.blocks) {
            SDL_SetRenderDrawColor(renderer, b.r, b.g, b.b, 128);
            const SDL_Rect rect{b.x, b.y, b.w, b.h};
            SDL_RenderFillRect(renderer, &rect);
        }
        // SDL may queue drawing commands; flushing makes the drawing happen inside the timed
        // iteration.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(screen->pixels);
        benchmark::ClobberMemory();
    }
    // Textures belong to the renderer and the renderer draws into screen, so they are released in
    // that order.
    SDL_DestroyTexture(small);
    SDL_DestroyTexture(large);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}

BENCHMARK(BM_BusyFrameOurs)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_BusyFrameSdl)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

// Supplies main for the whole benchmark program, so no other file linked into it may define one.
BENCHMARK_MAIN();
