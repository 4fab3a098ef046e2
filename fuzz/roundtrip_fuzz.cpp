// roundtrip_fuzz.cpp -- libFuzzer target: whatever the builder compresses, the game decompresses unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

// Compresses the input, checks that the first two header fields hold the raw size and the whole
// block's size, then decompresses and compares. Any mismatch aborts. Empty input skips memcmp,
// whose pointers could then be null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block = CompressBlock(data, size);
    if (block.size() < kCompressedBlockHeaderSize || GetLe32(block.data()) != size ||
        GetLe32(block.data() + 4) != block.size())
        std::abort();
    std::vector<uint8_t> out;
    if (DecompressBlock(block.data(), block.size(), static_cast<uint32_t>(size), out) != nullptr) std::abort();
    if (out.size() != size || (size && std::memcmp(out.data(), data, size) != 0)) std::abort();
    return 0;
}
