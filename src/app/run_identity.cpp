// run_identity.cpp -- a 64-bit FNV-1a hash over the seed and each change
// (frame, mask), fed as the game reads the masks.
#include "app/run_identity.h"

#include <cinttypes>
#include <cstdio>

namespace {

bool noting = false;
uint64_t digest = 0;
uint32_t changes = 0;
uint32_t lastMask = 0;

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

void Feed(uint64_t& hash, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (value >> shift) & 0xffu;
        hash *= kPrime;
    }
}

}  // namespace

void BeginRunIdentity() {
    noting = true;
    digest = kOffset;
    changes = 0;
    lastMask = 0;  // a game starts with no button held
}

void NoteReplayedMask(uint32_t frame, uint32_t mask) {
    if (!noting || mask == lastMask) return;
    Feed(digest, frame);
    Feed(digest, mask);
    lastMask = mask;
    ++changes;
}

std::string RunIdentityLine(uint32_t seed) {
    uint64_t hash = kOffset;
    Feed(hash, seed);
    Feed(hash, static_cast<uint32_t>(digest));
    Feed(hash, static_cast<uint32_t>(digest >> 32));
    char line[96];
    std::snprintf(line, sizeof line, "run: seed=%08" PRIx32 " changes=%" PRIu32 " digest=%016" PRIx64, seed, changes,
                  hash);
    return line;
}
