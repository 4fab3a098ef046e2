// display.cpp -- SDL window, streaming texture and message pump.
#include "platform/display.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/image.h"
#include "platform/input_devices.h"
#include "platform/present_scale.h"
#include "platform/window_place.h"

namespace {

std::vector<uint32_t> backPixels(kScreenWidth * kScreenHeight, 0xff000000u);
Canvas backBuffer{backPixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, 0, 0, kScreenWidth, kScreenHeight};

bool headless = true;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// With no renderer the picture is scaled by hand into the window's own pixels.
bool drawsIntoWindow = false;
PresentLayout windowLayout;
// With a renderer: where the picture goes, and for the sharp rule the picture
// enlarged by a whole multiple (filtered down when drawn) or, with SDL's
// software renderer, scaled by hand at its final size.
PresentLayout rendererLayout;
PresentLayout handLayout;  // rendererLayout's picture alone, for scaling by hand
bool softwareRenderer = false;
SDL_Texture* sharpTexture = nullptr;
int sharpTextureWidth = 0, sharpTextureHeight = 0;
bool sharpTextureFailed = false;

bool fullScreenNow = true;
int windowScaleNow = kLargestWindowScale;
ScaleRule scaleRuleNow = ScaleRule::Sharp;
void (*displayModeHook)(bool fullScreen) = nullptr;
constexpr Uint32 kPointerRestMs = 2000;
Uint32 lastPointerMove = 0;
bool pointerShown = true;

void ShowPointer(bool show) {
    if (show == pointerShown) return;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    pointerShown = show;
}

// Full screen never shows the pointer; a window shows it while it moves.
void UpdatePointer() {
    ShowPointer(!fullScreenNow && SDL_GetTicks() - lastPointerMove < kPointerRestMs);
}

void ApplyScaling() {
    windowLayout = PresentLayout{};  // laid out again at the next frame
    rendererLayout = PresentLayout{};
}

void ToggleFullScreen() {
    SetDisplayMode(!fullScreenNow, windowScaleNow, scaleRuleNow);
    if (displayModeHook) displayModeHook(fullScreenNow);
}

// A small star emblem for the window icon, drawn rather than loaded so the
// window has it even when the data folder is damaged.
SDL_Surface* MakeIcon() {
    constexpr int kSize = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return nullptr;
    auto* pixels = static_cast<uint32_t*>(icon->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float dx = (x + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
            float dy = (y + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
            float cross = dx * dx * dy * dy;       // small along the axes
            float radius = dx * dx + dy * dy;
            bool ray = cross < 0.004f && radius < 0.95f;
            bool core = radius < 0.12f;
            uint32_t colour = 0;
            if (core) colour = 0xffffffffu;
            else if (ray) colour = 0xff5fd0ffu;
            else if (radius < 0.9f && radius > 0.78f) colour = 0xff2060c0u;
            pixels[y * (icon->pitch / 4) + x] = colour;
        }
    }
    return icon;
}

// True when the renderer draws through OpenGL that Mesa emulates on the CPU
// (llvmpipe, softpipe). Such a renderer costs several times the CPU of SDL's
// own software renderer for the same scaled copy, and a lot more memory.
bool IsEmulatedGl(SDL_Renderer* candidate) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(candidate, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetStringFn = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") || std::strstr(text, "Software Rasterizer");
}

// Without a graphics device node, OpenGL could only be emulated; not even
// loading it saves its start-up time and tens of megabytes.
bool HasGraphicsDevice() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

// Sets up how frames reach the window: a renderer when the machine draws in
// hardware (or the player names a driver), else the window's own pixels.
bool SetUpPresenting(std::string& error) {
    // A driver the player names through SDL's own variable is kept as it is.
    const bool driverChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    const bool hardware = HasGraphicsDevice();
    if (!driverChosen && !hardware) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface && SDL_BYTESPERPIXEL(surface->format->format) == 4 && surface->format->Rmask == 0x00FF0000u &&
            surface->format->Gmask == 0x0000FF00u && surface->format->Bmask == 0x000000FFu) {
            drawsIntoWindow = true;
            return true;
        }
    }
    // Other window pixel layouts go through SDL's software renderer.
    if (driverChosen || hardware) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer && !driverChosen && IsEmulatedGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = std::string("cannot draw to the window: ") + SDL_GetError();
        return false;
    }
#ifdef __EMSCRIPTEN__
    SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
#endif
    SDL_RendererInfo info;
    softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The back buffer's top byte is always 0xFF: an XRGB texture drawn
    // without blending is a plain copy (an ARGB one would be blended pixel by
    // pixel, many times the cost in the software renderer).
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    if (!texture) {
        error = std::string("cannot create the screen texture: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
}

// Scales the back buffer into the window's pixels; false when there is nowhere to put it.
bool ScaleIntoWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // made anew after a resize
    if (!surface || SDL_BYTESPERPIXEL(surface->format->format) != 4) return false;
    if (surface->w != windowLayout.windowWidth || surface->h != windowLayout.windowHeight)
        windowLayout = LayoutPicture(surface->w, surface->h, kScreenWidth, kScreenHeight, scaleRuleNow);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    ScalePicture(backPixels.data(), kScreenWidth, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4,
                 windowLayout);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

#ifndef __EMSCRIPTEN__
// The sharp rule through a renderer, unless the picture is a whole multiple
// anyway: the picture enlarged by the whole multiple, to be filtered linearly
// down to its place; with SDL's software renderer, where filtering so large a
// picture costs too much, the picture scaled by hand at its final size.
// nullptr when the back buffer's texture serves as it is.
SDL_Texture* SharpPicture(const PresentLayout& layout) {
    if (scaleRuleNow != ScaleRule::Sharp || sharpTextureFailed) return nullptr;
    if (layout.width == kScreenWidth * layout.multiple && layout.height == kScreenHeight * layout.multiple)
        return nullptr;
    const int width = softwareRenderer ? layout.width : kScreenWidth * layout.multiple;
    const int height = softwareRenderer ? layout.height : kScreenHeight * layout.multiple;
    if (!sharpTexture || width != sharpTextureWidth || height != sharpTextureHeight) {
        if (sharpTexture) SDL_DestroyTexture(sharpTexture);
        sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                         softwareRenderer ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET,
                                         width, height);
        if (!sharpTexture) {
            sharpTextureFailed = true;  // nearest neighbour from now on
            return nullptr;
        }
        sharpTextureWidth = width;
        sharpTextureHeight = height;
        SDL_SetTextureBlendMode(sharpTexture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(sharpTexture, softwareRenderer ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    if (softwareRenderer) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(sharpTexture, nullptr, &pixels, &pitch) != 0) return nullptr;
        ScalePicture(backPixels.data(), kScreenWidth, static_cast<uint32_t*>(pixels), pitch / 4, handLayout);
        SDL_UnlockTexture(sharpTexture);
    } else {
        if (SDL_SetRenderTarget(renderer, sharpTexture) != 0) {
            sharpTextureFailed = true;
            return nullptr;
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    return sharpTexture;
}
#endif

// The back buffer through the renderer, placed by the scaling rule.
bool DrawWithRenderer() {
    SDL_UpdateTexture(texture, nullptr, backPixels.data(), kScreenWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
#ifdef __EMSCRIPTEN__
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);  // the logical size fits it
#else
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
    if (width != rendererLayout.windowWidth || height != rendererLayout.windowHeight) {
        rendererLayout = LayoutPicture(width, height, kScreenWidth, kScreenHeight, scaleRuleNow);
        handLayout = PictureAlone(rendererLayout);
    }
    if (rendererLayout.width == 0) return false;
    SDL_Texture* sharp = SharpPicture(rendererLayout);
    SDL_RenderClear(renderer);
    const SDL_Rect place{rendererLayout.x, rendererLayout.y, rendererLayout.width, rendererLayout.height};
    SDL_RenderCopy(renderer, sharp ? sharp : texture, nullptr, &place);
#endif
    return true;
}

bool framePrepared = false;

#ifdef __EMSCRIPTEN__
// The page's picture: the back buffer as the canvas takes it (bytes R, G, B,
// A), made before the frame's wait, so that showing it at the frame's time is
// a single copy into the canvas (SDL's own path converts it pixel by pixel in
// JavaScript then, which made the frames' times uneven).
std::vector<uint32_t> pagePixels(kScreenWidth * kScreenHeight, 0xff000000u);

void PreparePagePicture() {
    for (size_t i = 0; i < pagePixels.size(); ++i) {
        const uint32_t p = backPixels[i];  // 0xXXRRGGBB
        pagePixels[i] = 0xff000000u | (p & 0x0000ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    }
}
#endif

}  // namespace

bool OpenDisplay(const DisplaySettings& settings, std::string& error) {
    headless = settings.headless;
    if (headless) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    fullScreenNow = settings.fullScreen;
    windowScaleNow = std::clamp(settings.windowScale, kLargestWindowScale, kMaxWindowMultiple);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
#ifdef __EMSCRIPTEN__
    // The page's canvas: the game's own pixels, fitted to the window by the page;
    // full screen waits for the player to ask (a browser allows it only then).
    WindowPlan plan;
    plan.width = kScreenWidth;
    plan.height = kScreenHeight;
    plan.frameX = plan.frameY = SDL_WINDOWPOS_CENTERED;
    flags = 0;
    fullScreenNow = false;
#else
    // Placed by its frame until the window manager tells the decorations.
    const WindowPlan plan = PlanGameWindow(nullptr, windowScaleNow);
#endif
    window = SDL_CreateWindow(settings.title.c_str(), plan.frameX, plan.frameY, plan.width, plan.height, flags);
    if (!window) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        CloseDisplay();
        return false;
    }
#ifndef __EMSCRIPTEN__
    if (!fullScreenNow) AwaitDecorations();
#endif
    if (SDL_Surface* icon = MakeIcon()) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    if (!SetUpPresenting(error)) {
        CloseDisplay();
        return false;
    }
    ApplyScaling();
    lastPointerMove = SDL_GetTicks();
    pointerShown = true;
    UpdatePointer();
    return true;
}

void SetDisplayMode(bool fullScreen, int windowScale, ScaleRule scaling) {
    const int scale = std::clamp(windowScale, kLargestWindowScale, kMaxWindowMultiple);
    const bool sizeChanged = scale != windowScaleNow;
    const bool modeChanged = fullScreen != fullScreenNow;
    const bool scalingChanged = scaling != scaleRuleNow;
    fullScreenNow = fullScreen;
    windowScaleNow = scale;
    scaleRuleNow = scaling;
    if (headless || !window) return;
#ifdef __EMSCRIPTEN__
    // In a browser the page itself goes full screen; the canvas keeps its
    // 640 x 480 pixels and the page fits it to the window.
    if (modeChanged) EM_ASM({ if (Module.setFullScreen) Module.setFullScreen($0); }, fullScreen);
    return;
#endif
    if (modeChanged) SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Back in a window, or a new size chosen: the window takes the chosen size, as it fits.
    if (!fullScreen && (modeChanged || sizeChanged)) PlaceGameWindow(window, windowScaleNow);
    if (scalingChanged || modeChanged || sizeChanged) ApplyScaling();
    UpdatePointer();
}

int LargestWindowScale() {
    if (headless || !window || PageFitsThePicture()) return 0;
    return LargestFittingScale(window);
}

void SetDisplayModeHook(void (*hook)(bool fullScreen)) { displayModeHook = hook; }

bool PageFitsThePicture() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

void CloseDisplay() {
    if (sharpTexture) SDL_DestroyTexture(sharpTexture);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    sharpTexture = nullptr;
    sharpTextureWidth = sharpTextureHeight = 0;
    sharpTextureFailed = false;
    texture = nullptr;
    renderer = nullptr;
    drawsIntoWindow = false;
    windowLayout = PresentLayout{};
    rendererLayout = PresentLayout{};
    ForgetGameWindow();
    if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window = nullptr;
}

Canvas& BackBuffer() { return backBuffer; }

void PrepareFrame() {
    framePrepared = false;
    if (headless) return;
#ifdef __EMSCRIPTEN__
    PreparePagePicture();
    framePrepared = true;
    return;
#endif
    if (drawsIntoWindow) {
        framePrepared = ScaleIntoWindow();
        return;
    }
    if (!texture) return;
    framePrepared = DrawWithRenderer();
}

void PresentFrame() {
    if (headless) return;
    if (!framePrepared) PrepareFrame();
    if (!framePrepared) return;
    framePrepared = false;
#ifdef __EMSCRIPTEN__
    EM_ASM({
        var pixels = new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4);
        Module.canvas.getContext('2d').putImageData(new ImageData(pixels, $1, $2), 0, 0);
        if (Module.onFramePresented) Module.onFramePresented();
    }, pagePixels.data(), kScreenWidth, kScreenHeight);
    return;
#endif
    if (drawsIntoWindow) SDL_UpdateWindowSurface(window);
    else SDL_RenderPresent(renderer);
}

bool PumpWindowMessages() {
    if (headless) return false;
    bool closed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym key = event.key.keysym;
                const bool altEnter = (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
                                      (key.mod & KMOD_ALT) != 0;
                if (!event.key.repeat && (key.scancode == SDL_SCANCODE_F11 || altEnter)) ToggleFullScreen();
                else if (!altEnter) HandleTypingKey(static_cast<int>(key.scancode), (key.mod & KMOD_CTRL) != 0);
                break;
            }
            case SDL_TEXTINPUT:
                HandleTypedText(event.text.text);
                break;
            case SDL_MOUSEMOTION:
                lastPointerMove = SDL_GetTicks();
                break;
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                HandleControllerEvent(static_cast<int>(event.type), event.jdevice.which);
                break;
            default:
                break;
        }
    }
    if (!fullScreenNow) SettleGameWindow(window, windowScaleNow);
    UpdatePointer();
    return closed;
}

bool SaveBackBuffer(const char* path) {
    return SavePng(path, backPixels.data(), kScreenWidth, kScreenHeight, kScreenWidth);
}

void QuitPlatform() { SDL_Quit(); }
