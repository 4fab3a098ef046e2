// stage_script_fuzz.cpp -- a damaged stage script is read into the event list and every stored event is fired.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "play/stage_script.h"

namespace {

std::string scriptPath;

// The spawner's stand-in: every fired event must carry a sane argument count.
void CheckEvent(uint8_t, int32_t count, const int32_t* args) {
    if (count < 0 || count > kMaxEventArguments) std::abort();
    volatile uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum = sum + static_cast<uint32_t>(args[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/zorvatto-stage-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    scriptPath = std::string(folder) + "/stage.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scriptPath.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);

    CreateStageScript();
    ReadStageScript(scriptPath.c_str());
    // Every event read has its time come at once.
    stageScript->handler = &CheckEvent;
    stageScript->frame = 0xffffffffu;
    DispatchStageEvents();
    if (stageScript->events->cursor) std::abort();
    DestroyStageScript();
    return 0;
}
