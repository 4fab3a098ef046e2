// settings_fuzz.cpp -- any settings text and any input script: read without a
// crash, every option in range, no key doing two things, one warning at most
// per line; what is written back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/options.h"
#include "platform/input_devices.h"

namespace {

void CheckInRange(const Options& values) {
    if (values.windowScale != kAutoWindowScale &&
        (values.windowScale < kMinWindowScale || values.windowScale > kMaxWindowScale))
        std::abort();
    if (values.musicVolume < 0 || values.musicVolume > kMaxVolume) std::abort();
    if (values.effectsVolume < 0 || values.effectsVolume > kMaxVolume) std::abort();
    if (values.flashing != Flashing::Full && values.flashing != Flashing::Reduced) std::abort();
    for (int a = 0; a < kActionCount; ++a) {
        if (values.keys[a] == 0) std::abort();
        for (int b = a + 1; b < kActionCount; ++b)
            if (values.keys[a] == values.keys[b]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    const Options values = ParseOptions(text, "settings.ini", warnings);
    CheckInRange(values);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (warnings.size() > lines) std::abort();

    // Written back over the same text and read again: the same options.
    std::vector<std::string> again;
    const std::string written = FormatOptions(values, text);
    if (FormatOptions(ParseOptions(written, "settings.ini", again), "") != FormatOptions(values, "")) std::abort();

    std::vector<InputScriptLine> script;
    std::string error;
    if (ParseInputScript(text, script, error)) {
        for (const InputScriptLine& line : script)
            for (int key : line.keys)
                if (KeyNameOf(key).empty()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
