// kit_random.cpp -- MT19937 with the 1998 seeding routine.
#include "platform/kit_random.h"

namespace {

// Produces 32-bit pseudo-random numbers from one shared array of 624 words. KitSeed or
// KitLoadState fills the array and marks it used up, so the next KitNext regenerates it before
// drawing. KitNext then tempers one word per call, and KitRandom scales that to a range.
constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

uint32_t state[kN];
int index = kN + 1;  // kN + 1: never seeded

void Regenerate() {
    if (index == kN + 1) KitSeed(4357);  // the routine's own default seed
    for (int k = 0; k < kN; ++k) {
        uint32_t y = (state[k] & kUpperMask) | (state[(k + 1) % kN] & kLowerMask);
        // Updated in place and in order: from k = 227 on, the word kM ahead wraps round to one
        // already regenerated.
        state[k] = state[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    index = 0;
}

}  // namespace

void KitSeed(uint32_t seed) {
    uint32_t x = seed;
    for (int i = 0; i < kN; ++i) {
        uint32_t next = 69069u * x + 1u;
        // Each word joins the high halves of two successive generator steps.
        state[i] = (x & 0xffff0000u) | (next >> 16);
        x = 69069u * next + 1u;
    }
    index = kN;
}

void KitLoadState(const uint32_t words[624]) {
    for (int i = 0; i < kN; ++i) state[i] = words[i];
    index = kN;
}

uint32_t KitNext() {
    if (index >= kN) Regenerate();
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

uint32_t KitRandom(uint32_t m) {
    // With m = 5, an output of 0x80000000 gives 3.
    uint64_t product = static_cast<uint64_t>(KitNext()) * (static_cast<uint64_t>(m) + 1u);
    return static_cast<uint32_t>(product >> 32);
}
