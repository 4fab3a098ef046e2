// decompress_fuzz.cpp -- libFuzzer target: token streams and block headers from outside, decoded safely.
//
// Input: a 9-byte block header and token stream. The stream is decoded
// once through the block checks, and once more into an output of the size
// the first 3 bytes ask for, so that streams too short, too long and
// reaching before the start of the output are all explored.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kCompressedBlockHeaderSize) return 0;
    std::vector<uint8_t> block(data, data + size);  // exact size, so overruns are seen
    std::vector<uint8_t> out;
    const char* problem = DecompressBlock(block.data(), block.size(), GetLe32(block.data()), out);
    if (!problem && out.size() != GetLe32(data)) std::abort();
    if (problem && !out.empty()) std::abort();  // a damaged block leaves nothing behind

    size_t outSize = (data[0] | data[1] << 8 | data[2] << 16) & 0x3FFFF;
    std::vector<uint8_t> exact(outSize);
    DecodeTokens(block.data() + kCompressedBlockHeaderSize, size - kCompressedBlockHeaderSize, data[8], exact.data(),
                 exact.size());
    return 0;
}
