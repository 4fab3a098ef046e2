// archive_codec.h -- the escape-coded copy compression of archive members.
//
// Owns the token format of a compressed member block: literals, the escape
// code E, and copies of 4 ... 8195 bytes from up to 16 MiB back. The reader
// decompresses a member whole when it is opened; the builder compresses a
// member only when the block comes out smaller than the plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kMinCopyLength = 4;
inline constexpr size_t kMaxCopyLength = 31 + (255u << 5) + kMinCopyLength;  // 8195
inline constexpr size_t kMaxCopyDistance = size_t{1} << 24;
// The most bytes one token can produce per byte it takes: a 4-byte long copy.
inline constexpr uint64_t kMaxExpansionPerByte = (kMaxCopyLength + 3) / 4;

// Decodes a token stream into exactly outSize bytes. False when the stream
// ends inside a token, uses distance code 3, copies from before the start
// of the output, or does not produce exactly outSize bytes.
bool DecodeTokens(const uint8_t* stream, size_t streamSize, uint8_t escape, uint8_t* out, size_t outSize);

// Decodes a whole block (9-byte header, then the tokens) that is expected to
// hold `expectedSize` bytes. blockSize is the room the member's entry gives
// the block. Returns nullptr when sound, otherwise the reason it is damaged.
const char* DecompressBlock(const uint8_t* block, size_t blockSize, uint32_t expectedSize, std::vector<uint8_t>& out);

// The byte the builder uses as escape code: the least frequent one, since
// each literal copy of it costs two bytes.
uint8_t ChooseEscapeCode(const uint8_t* data, size_t size);

// A complete block (header and tokens) for the data. The caller stores the
// data instead when the block is not smaller than the data.
std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size);
