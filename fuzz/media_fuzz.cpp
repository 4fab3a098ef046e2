// media_fuzz.cpp -- damaged pictures and sounds through the game's own decoders: DecodeImage on the bytes, LoadSound on a file of them, then a short silent play.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/image.h"
#include "platform/sound.h"

namespace {

std::string soundPath;
uint32_t clockMs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/zorvatto-media-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    soundPath = std::string(folder) + "/sound.ogg";
    StartAudio(false);
    UpdateSilentAudio(clockMs);
    return 0;
}

// The first byte chooses: bit 0 image or sound, bit 1 the colour key or streaming.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    data += 1;
    size -= 1;
    if ((choice & 1) == 0) {
        PixelSheet sheet;
        if (DecodeImage(data, size, (choice & 2) != 0, sheet)) {
            if (sheet.width <= 0 || sheet.height <= 0 ||
                sheet.argb.size() != static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height))
                std::abort();
        }
        return 0;
    }
    FILE* file = std::fopen(soundPath.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    SetSoundLoadMode((choice & 2) ? SoundLoadMode::Stream : SoundLoadMode::Decode);
    SoundHandle sound = LoadSound(soundPath.c_str(), 3);
    if (sound) {
        PlaySound(sound, (choice & 4) != 0);
        for (int step = 0; step < 10; ++step) {
            clockMs += 20;
            UpdateSilentAudio(clockMs);
        }
    } else if (IsSoundPlaying(sound)) {
        std::abort();
    }
    ReleaseSound(sound);
    return 0;
}
