// audio_device.cpp -- the SDL audio device that pulls the mix, and the clock that drives silent mode.
// In a browser page the mix goes out through the page's AudioWorklet
// (web/audio_out.js) instead of SDL's deprecated ScriptProcessorNode.
#include <SDL.h>

#include <cstdio>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/mixer.h"
#include "platform/quiet_stderr.h"
#include "platform/sound.h"

namespace {

SDL_AudioDeviceID device = 0;
bool warnedNoDevice = false;

// Silent mode's clock: the last time seen and the part of a frame not yet played.
bool silentClockSet = false;
uint32_t silentLastMs = 0;
uint64_t silentLeftover = 0;  // (ms * rate) % 1000 carried to the next call
bool offlineMixing = false;

void SDLCALL AudioCallback(void*, Uint8* stream, int length) {
    MixFrames(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(kOutputChannels * sizeof(int16_t)));
}

// A machine without sound still plays the game; say so once, not every start.
void WarnNoDevice(const char* reason) {
    if (warnedNoDevice) return;
    warnedNoDevice = true;
    std::fprintf(stderr, "zorvatto: no audio device (%s); playing silently\n", reason);
}

void ResetSilentClock() {
    silentClockSet = false;
    silentLastMs = 0;
    silentLeftover = 0;
}

#ifdef __EMSCRIPTEN__
bool pageAudio = false;  // the page's audio output is open and asks for the mix
std::vector<int16_t> pageMix;
#endif

bool DeviceOpen() {
#ifdef __EMSCRIPTEN__
    if (pageAudio) return true;
#endif
    return device != 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's audio output asks for the next `frames` stereo frames; it calls
// this between the game's frames (the game then waits in the page), never during one.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* ZorvattoMixAudio(int frames) {
    if (!pageAudio || frames <= 0) return nullptr;
    pageMix.resize(static_cast<size_t>(frames) * kOutputChannels);
    MixFrames(pageMix.data(), frames);
    return pageMix.data();
}
#endif

void LockAudio() {
    if (device) SDL_LockAudioDevice(device);
}

void UnlockAudio() {
    if (device) SDL_UnlockAudioDevice(device);
}

bool StartAudio(bool wantDevice) {
    if (DeviceOpen()) return true;
    ResetSilentClock();
    if (!wantDevice) return false;
#ifdef __EMSCRIPTEN__
    pageAudio = EM_ASM_INT({ return Module.openAudioOutput ? Module.openAudioOutput($0, $1) : 0; },
                           kOutputRate, kOutputChannels) != 0;
    if (!pageAudio) WarnNoDevice("the page offers no audio output");
    return pageAudio;
#endif
    // ALSA and the sound servers print their own complaints when they find no
    // device; the one line of WarnNoDevice says it for them.
    StderrSilence silence = SilenceStderr();
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    RestoreStderr(silence);
    if (!started) {
        WarnNoDevice(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = 1024;  // about 23 ms: short enough for shots to land on their frame
    want.callback = AudioCallback;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the
    // mixer always fills 44100 Hz stereo 16-bit.
    silence = SilenceStderr();
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    RestoreStderr(silence);
    if (!device) {
        WarnNoDevice(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void StopAudio() {
#ifdef __EMSCRIPTEN__
    if (pageAudio) {
        EM_ASM({ if (Module.closeAudioOutput) Module.closeAudioOutput(); });
        pageAudio = false;
    }
#endif
    if (device) {
        // Closing waits for a callback in progress, so no mix runs after this.
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ResetSilentClock();
}

void SetOfflineMixing(bool on) { offlineMixing = on; }

void MixOffline(int16_t* out, int frames) {
    LockAudio();
    MixFrames(out, frames);
    UnlockAudio();
}

void UpdateSilentAudio(uint32_t nowMs) {
    if (DeviceOpen() || offlineMixing) return;
    if (!silentClockSet) {
        silentClockSet = true;
        silentLastMs = nowMs;
        return;
    }
    uint32_t elapsedMs = nowMs - silentLastMs;  // unsigned: right across the 2^32 wrap
    silentLastMs = nowMs;
    uint64_t scaled = static_cast<uint64_t>(elapsedMs) * kOutputRate + silentLeftover;
    silentLeftover = scaled % 1000;
    if (scaled >= 1000) AdvancePlays(static_cast<int64_t>(scaled / 1000));
}
