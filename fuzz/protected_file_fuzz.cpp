// protected_file_fuzz.cpp -- damaged save files (high-score table, settings, replay) through the container reader and the table's own row checks.
//
// The first input byte picks what the rest is: a whole file of the table
// (140-byte payload), the settings (8) or a replay (4 + 8 n, n following from
// the size); or a payload written as a proper container, then changed at one
// place the input names, and read back.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/high_scores.h"
#include "records/protected_file.h"

namespace {

std::string savePath;

constexpr uint32_t kTableBytes = kHighScorePayloadBytes;
constexpr uint32_t kSettingsBytes = 8;

// What the game does with a table that passed the container: every row checked.
void CheckTable(const uint8_t* payload) {
    HighScoreEntry rows[5];
    volatile int bad = DecodeHighScoreRows(payload, rows);
    (void)bad;
}

void WriteWhole(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(savePath.c_str(), "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

uint32_t PayloadSize(uint8_t kind, size_t fileSize) {
    switch (kind % 3) {
        case 0: return kTableBytes;
        case 1: return kSettingsBytes;
        default: return fileSize >= kContainerOverhead + 4 ? 4 + 8 * static_cast<uint32_t>((fileSize - kContainerOverhead - 4) / 8) : 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/zorvatto-save-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::string saveFolder = std::string(folder) + "/sd";
    if (mkdir(saveFolder.c_str(), 0700) != 0) std::abort();
    savePath = saveFolder + "/save.am";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0];
    data += 1;
    size -= 1;
    std::string error;
    if (kind < 128) {
        // A whole file as it might be found on disk.
        WriteWhole(data, size);
        const uint32_t payloadSize = PayloadSize(kind, size);
        std::vector<uint8_t> payload(payloadSize);
        if (TryReadProtectedFile(savePath.c_str(), payload.data(), payloadSize, error)) {
            if (error.size()) std::abort();
            if (kind % 3 == 0) CheckTable(payload.data());
        } else if (error.empty() || error.find('\n') != std::string::npos) {
            std::abort();  // a refusal is one line naming what is wrong
        }
        return 0;
    }
    // A proper container of the payload, changed in one byte: refused, or read back unchanged.
    if (size < 3) return 0;
    const uint16_t at = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint8_t change = data[2];
    data += 3;
    size -= 3;
    const uint32_t payloadSize = kind % 3 == 2 ? 4 + 8 * static_cast<uint32_t>(size / 8 > 64 ? 64 : size / 8) : PayloadSize(kind, 0);
    std::vector<uint8_t> payload(payloadSize, 0);
    std::memcpy(payload.data(), data, size < payloadSize ? size : payloadSize);
    if (!WriteProtectedFile(savePath.c_str(), payload.data(), payloadSize, error)) std::abort();
    const uint32_t fileSize = payloadSize + kContainerOverhead;
    if (change) {
        FILE* file = std::fopen(savePath.c_str(), "r+b");
        if (!file) std::abort();
        std::fseek(file, at % fileSize, SEEK_SET);
        const int old = std::fgetc(file);
        std::fseek(file, at % fileSize, SEEK_SET);
        std::fputc(old ^ change, file);
        std::fclose(file);
    }
    std::vector<uint8_t> back(payloadSize, 0xEE);
    error.clear();
    const bool accepted = TryReadProtectedFile(savePath.c_str(), back.data(), payloadSize, error);
    if (!change && (!accepted || back != payload)) std::abort();   // an undamaged file reads back as written
    if (change && accepted) std::abort();                          // every one-byte change is refused
    if (!accepted && error.empty()) std::abort();
    if (accepted && kind % 3 == 0) CheckTable(back.data());
    return 0;
}
