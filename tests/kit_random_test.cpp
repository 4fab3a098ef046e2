// kit_random_test.cpp -- the kit generator against the published MT19937 and its seeding rule.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/kit_random.h"

namespace {

// State words by the 1998 seeding rule, written out independently of the generator.
std::vector<uint32_t> SeedWords(uint32_t seed) {
    std::vector<uint32_t> words;
    uint64_t x = seed;
    for (int i = 0; i < 624; ++i) {
        uint64_t next = (69069ull * x + 1ull) % 4294967296ull;
        words.push_back(static_cast<uint32_t>((x / 65536) * 65536 + next / 65536));
        x = (69069ull * next + 1ull) % 4294967296ull;
    }
    return words;
}

// The standard library's MT19937 started from the same 624 words.
std::mt19937 ReferenceFrom(const std::vector<uint32_t>& words) {
    std::stringstream state;
    for (uint32_t w : words) state << w << ' ';
    state << 624;
    std::mt19937 reference;
    state >> reference;
    return reference;
}

}  // namespace

TEST(KitRandom, MatchesPublishedMt19937AfterTenThousandOutputs) {
    // The published check value: the 10000th output after the 2002 seeding with 5489.
    uint32_t words[624];
    words[0] = 5489u;
    for (uint32_t i = 1; i < 624; ++i) words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    KitLoadState(words);
    uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = KitNext();
    EXPECT_EQ(value, 4123659995u);
}

TEST(KitRandom, SeedingFollowsThe1998Rule) {
    for (uint32_t seed : {0u, 1u, 4357u, 999999999u, 0xffffffffu}) {
        std::mt19937 reference = ReferenceFrom(SeedWords(seed));
        KitSeed(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(KitNext(), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(KitRandom, ReseedingRestartsTheSequence) {
    KitSeed(12345);
    uint32_t first = KitNext(), second = KitNext();
    KitNext();
    KitSeed(12345);
    EXPECT_EQ(KitNext(), first);
    EXPECT_EQ(KitNext(), second);
}

TEST(KitRandom, RangeIsTheHighHalfOfTheProduct) {
    std::mt19937 reference = ReferenceFrom(SeedWords(77));
    KitSeed(77);
    const uint32_t ranges[] = {0u, 1u, 255u, 359u, 999999999u, 0xffffffffu};
    for (int round = 0; round < 50; ++round) {
        for (uint32_t m : ranges) {
            uint64_t u = reference();
            uint32_t expected = static_cast<uint32_t>((u * (uint64_t{m} + 1)) >> 32);
            ASSERT_EQ(KitRandom(m), expected) << "m = " << m;
            ASSERT_LE(expected, m);
        }
    }
}
