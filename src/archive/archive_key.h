// archive_key.h -- the working key that scrambles every byte of a resource archive.
//
// Owns the key build constants shared by the game's reader and the amtool
// archive builder: the byte operation applied at each of the twelve key
// positions, the fill byte used when no key string is set, and the fallback
// key. Changing any of them makes every shipped archive unreadable, so the
// reader and the tool must always be built from this one header.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr size_t kArchiveKeyLength = 12;
using ArchiveKey = std::array<uint8_t, kArchiveKeyLength>;

// The key string contributes at most this many characters.
inline constexpr size_t kMaxArchiveKeyStringLength = 12;

// One position's byte operation: XOR, then rotate the 8 bits left, then XOR
// again. A complement is an XOR with 0xFF, so every mix of complement,
// rotation and constant XOR fits this one shape.
struct KeyByteOperation {
    uint8_t xorBefore;
    uint8_t rotateLeft;  // 0 ... 7
    uint8_t xorAfter;
};

inline constexpr std::array<KeyByteOperation, kArchiveKeyLength> kKeyByteOperations = {{
    {0xFF, 0, 0x00},  // complement
    {0x00, 3, 0x00},  // rotation
    {0x00, 0, 0x5A},  // constant
    {0xFF, 1, 0x00},  // complement, then rotation
    {0x00, 5, 0xC3},  // rotation, then constant
    {0x91, 0, 0xFF},  // constant, then complement
    {0x00, 2, 0x00},
    {0x3E, 6, 0x00},
    {0xFF, 0, 0x27},
    {0x00, 7, 0xFF},
    {0x6B, 4, 0x00},
    {0xFF, 3, 0xB4},
}};

// Base byte of every position when the game has set no key string.
inline constexpr uint8_t kArchiveKeyFillByte = 0xA7;

// Tried when the working key does not reveal the magic: twelve equal bytes.
inline constexpr uint8_t kArchiveFallbackKeyByte = 0x3C;

constexpr uint8_t ApplyKeyByteOperation(uint8_t base, const KeyByteOperation& op) {
    unsigned value = static_cast<uint8_t>(base ^ op.xorBefore);
    unsigned rotate = op.rotateLeft & 7u;
    if (rotate) value = ((value << rotate) | (value >> (8 - rotate))) & 0xFFu;
    return static_cast<uint8_t>(value ^ op.xorAfter);
}

// The working key of a key string; nullptr or "" means no key string is set.
inline ArchiveKey DeriveArchiveKey(const char* keyString) {
    ArchiveKey key{};
    size_t length = keyString ? std::strlen(keyString) : 0;
    if (length > kMaxArchiveKeyStringLength) length = kMaxArchiveKeyStringLength;
    for (size_t i = 0; i < kArchiveKeyLength; ++i) {
        uint8_t base = length ? static_cast<uint8_t>(keyString[i % length]) : kArchiveKeyFillByte;
        key[i] = ApplyKeyByteOperation(base, kKeyByteOperations[i]);
    }
    return key;
}

inline ArchiveKey FallbackArchiveKey() {
    ArchiveKey key;
    key.fill(kArchiveFallbackKeyByte);
    return key;
}
