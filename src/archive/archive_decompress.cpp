// archive_decompress.cpp -- decoding the token stream of a compressed archive member.
#include <cstring>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

namespace {

// Copies `length` bytes from `distance` bytes back; the copy may overlap the
// bytes it produces, which is how a short distance repeats a pattern.
inline void CopyBack(uint8_t* op, size_t distance, size_t length, const uint8_t* outEnd) {
    const uint8_t* from = op - distance;
    if (distance >= length) {
        std::memcpy(op, from, length);
        return;
    }
    if (distance == 1) {
        std::memset(op, *from, length);
        return;
    }
    // Overlapping: the output is periodic with period `distance`, hence also
    // with any multiple of it, so each pass can copy twice as much.
    while (distance < 16 && length > 0) {
        size_t n = distance < length ? distance : length;
        std::memcpy(op, op - distance, n);
        op += n;
        length -= n;
        distance *= 2;
    }
    from = op - distance;
    if (static_cast<size_t>(outEnd - op) >= length + 15) {
        // Room for a 16-byte overrun: whole chunks, each source chunk already written.
        for (size_t done = 0; done < length; done += 16) std::memcpy(op + done, from + done, 16);
        return;
    }
    for (size_t i = 0; i < length; ++i) op[i] = from[i];
}

}  // namespace

bool DecodeTokens(const uint8_t* stream, size_t streamSize, uint8_t escape, uint8_t* out, size_t outSize) {
    const uint8_t* ip = stream;
    const uint8_t* const inEnd = stream + streamSize;
    size_t produced = 0;
    while (ip != inEnd) {
        // A run of literals reaches up to the next escape code.
        const void* found = std::memchr(ip, escape, static_cast<size_t>(inEnd - ip));
        const uint8_t* runEnd = found ? static_cast<const uint8_t*>(found) : inEnd;
        size_t run = static_cast<size_t>(runEnd - ip);
        if (run > outSize - produced) return false;
        if (run) std::memcpy(out + produced, ip, run);
        produced += run;
        ip = runEnd;
        if (ip == inEnd) break;

        if (inEnd - ip < 2) return false;  // the stream ends inside a token
        uint8_t code = ip[1];
        ip += 2;
        if (code == escape) {
            if (produced == outSize) return false;
            out[produced++] = escape;
            continue;
        }
        unsigned shifted = code > escape ? code - 1u : code;
        size_t length = shifted >> 3;
        unsigned distanceBytes = (shifted & 3u) + 1;
        if (distanceBytes == 4) return false;  // distance code 3 means nothing
        size_t need = distanceBytes + ((shifted & 4u) ? 1 : 0);
        if (static_cast<size_t>(inEnd - ip) < need) return false;
        if (shifted & 4u) length += static_cast<size_t>(*ip++) << 5;
        length += kMinCopyLength;
        size_t distance = ip[0];
        if (distanceBytes >= 2) distance |= static_cast<size_t>(ip[1]) << 8;
        if (distanceBytes == 3) distance |= static_cast<size_t>(ip[2]) << 16;
        ip += distanceBytes;
        distance += 1;
        if (distance > produced) return false;  // before the start of the output
        if (length > outSize - produced) return false;
        CopyBack(out + produced, distance, length, out + outSize);
        produced += length;
    }
    return produced == outSize;
}

const char* DecompressBlock(const uint8_t* block, size_t blockSize, uint32_t expectedSize, std::vector<uint8_t>& out) {
    out.clear();
    if (blockSize < kCompressedBlockHeaderSize) return "compressed block is shorter than its header";
    uint32_t decompressedSize = GetLe32(block);
    uint32_t compressedSize = GetLe32(block + 4);
    if (decompressedSize != expectedSize) return "compressed block gives the wrong decompressed size";
    if (compressedSize < kCompressedBlockHeaderSize || compressedSize > blockSize)
        return "compressed block gives the wrong compressed size";
    size_t streamSize = compressedSize - kCompressedBlockHeaderSize;
    // No stream can expand more than this; a larger claimed size is damage,
    // caught before a buffer of that size is asked for.
    if (decompressedSize > streamSize * kMaxExpansionPerByte) return "compressed block gives the wrong decompressed size";
    out.resize(decompressedSize);
    if (!DecodeTokens(block + kCompressedBlockHeaderSize, streamSize, block[8], out.data(), out.size())) {
        out.clear();
        return "compressed data is damaged";
    }
    return nullptr;
}
