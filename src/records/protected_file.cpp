// protected_file.cpp -- writing and checking the scrambled, checksummed save container.
#include "records/protected_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "archive/byte_order.h"
#include "build_settings.h"
#include "frame/shutdown.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/kit_random.h"

namespace {

// Every draw advances the one kit generator, so the number and order of draws are part of the file
// format: writer and reader must make the same ones after each reseed.
uint8_t ByteDraw() { return static_cast<uint8_t>(KitRandom(255)); }

uint32_t ByteSum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// XORs the bytes with the draws that follow a fresh reseed with `seed`.
void Scramble(uint8_t* bytes, size_t count, uint32_t seed) {
    // XOR with the same draws undoes itself, so this one function both scrambles and restores.
    KitSeed(seed);
    for (size_t i = 0; i < count; ++i) bytes[i] ^= ByteDraw();
}

}  // namespace

bool WriteProtectedFile(const char* path, const void* payload, uint32_t size, std::string& error) {
    // The payload comes first, then at size + 0 the 64-byte check block, at + 64 the constant, at
    // + 68 the sum and at + 72 the seed. A 140-byte payload makes 216 bytes, with the seed at 212.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + kContainerOverhead);
    uint8_t* b = bytes.data();
    KitSeed(static_cast<uint32_t>(CalendarSeconds()));
    uint32_t seed = KitRandom(999999999u);
    PutLe32(b + size + 72, seed);
    const auto* plain = static_cast<const uint8_t*>(payload);
    for (uint32_t k = 0; k < size; ++k) b[k] = plain[size - 1 - k];
    PutLe32(b + size + 64, kContainerConstant);
    KitSeed(seed);
    for (uint32_t j = 0; j < 64; ++j) b[size + j] = ByteDraw();
    // The sum covers the reversed payload, check block and constant, so it must follow them and
    // precede the scrambling.
    PutLe32(b + size + 68, ByteSum(b, static_cast<size_t>(size) + 68));
    // Covers the sum but leaves out the seed, which the reader needs before it can restore
    // anything.
    Scramble(b, static_cast<size_t>(size) + 72, seed);
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool TryReadProtectedFile(const char* path, void* destination, uint32_t size, std::string& error) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + kContainerOverhead);
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size()) {
        error = std::string(path) + " is damaged (too short)";
        return false;
    }
    uint8_t* b = bytes.data();
    uint32_t seed = GetLe32(b + size + 72);
    Scramble(b, static_cast<size_t>(size) + 72, seed);
    if (ByteSum(b, static_cast<size_t>(size) + 68) != GetLe32(b + size + 68)) {
        error = std::string(path) + " is damaged (wrong checksum)";
        return false;
    }
    // Restoring the bytes has moved the generator on, so it is reseeded to repeat the draws that
    // made the check block.
    KitSeed(seed);
    for (uint32_t j = 0; j < 64; ++j) {
        if (ByteDraw() != b[size + j]) {
            error = std::string(path) + " is damaged (wrong check block)";
            return false;
        }
    }
    if (GetLe32(b + size + 64) != kContainerConstant) {
        error = std::string(path) + " was not written by this build of the game";
        return false;
    }
    // The destination is touched only after every check has passed; on failure it keeps its old
    // contents.
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t k = 0; k < size; ++k) out[k] = b[size - 1 - k];
    return true;
}

void ReadProtectedFile(const char* path, void* destination, uint32_t size) {
    std::string error;
    if (!TryReadProtectedFile(path, destination, size, error)) FailAndShutdown(error);
}
