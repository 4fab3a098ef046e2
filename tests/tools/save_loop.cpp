// save_loop.cpp -- saves one file over and over, for the power-loss test.
//
//   save_loop write FILE A B   reads the payloads of the saved files A and B,
//                              then saves them to FILE in turn until killed
//   save_loop check FILE A B   status 0 when FILE holds A's or B's payload,
//                              else 1 with one line saying what is wrong
//
// Saving is all the writer does, so a kill at a random moment almost always
// lands inside a save: the test of what a power cut leaves behind.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/protected_file.h"

namespace {

bool ReadPayload(const char* path, std::vector<unsigned char>& payload, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code || size < kContainerOverhead || size > (1u << 20)) {
        error = std::string(path) + ": not a save file";
        return false;
    }
    payload.assign(static_cast<size_t>(size - kContainerOverhead), 0);
    return TryReadProtectedFile(path, payload.data(), static_cast<uint32_t>(payload.size()), error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: save_loop write|check FILE A B\n");
        return 2;
    }
    const char* target = argv[2];
    std::vector<unsigned char> payloads[2];
    std::string error;
    for (int i = 0; i < 2; ++i) {
        if (!ReadPayload(argv[3 + i], payloads[i], error)) {
            std::fprintf(stderr, "save_loop: %s\n", error.c_str());
            return 2;
        }
    }
    if (std::strcmp(argv[1], "check") == 0) {
        std::vector<unsigned char> held;
        if (!ReadPayload(target, held, error)) {
            std::fprintf(stderr, "save_loop: %s\n", error.c_str());
            return 1;
        }
        if (held != payloads[0] && held != payloads[1]) {
            std::fprintf(stderr, "save_loop: %s holds neither the old nor the new table\n", target);
            return 1;
        }
        return 0;
    }
    for (unsigned long turn = 0;; ++turn) {
        const std::vector<unsigned char>& payload = payloads[turn % 2];
        if (!WriteProtectedFile(target, payload.data(), static_cast<uint32_t>(payload.size()), error)) {
            std::fprintf(stderr, "save_loop: %s\n", error.c_str());
            return 1;
        }
    }
}
