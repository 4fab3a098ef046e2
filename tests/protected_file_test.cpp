// protected_file_test.cpp -- the save container: round trips, every corruption refused, atomic writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <numeric>

#include "build_settings.h"
#include "platform/clock.h"
#include "platform/kit_random.h"
#include "records/protected_file.h"
#include "support/temp_cwd.h"

namespace {

// Checks the save container by writing and reading real files in a temporary directory, with the
// calendar clock pinned because the stored seed is derived from it. Payload makes predictable
// bytes, Write wraps them in a container, and Read takes the expected payload size from the vector
// it is given. The tests cover round trips, the byte layout, dependence on the clock, refusal of
// damaged files and a write that fails half way. A test that needs different bytes has to pin
// another second before it writes.
struct ProtectedFileTest : testing::Test {
    TempCwd cwd;
    void SetUp() override { PinCalendar(1234567890); }
    static std::vector<uint8_t> Payload(size_t size) {
        std::vector<uint8_t> bytes(size);
        // The multiplier is odd, so the values repeat only after 256 bytes: 11, 48, 85 and so on.
        // A moved or swapped byte therefore shows up in a comparison.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        return bytes;
    }
    static bool Write(const std::string& path, const std::vector<uint8_t>& payload) {
        // The message is dropped here; tests that check it call WriteProtectedFile directly.
        std::string error;
        return WriteProtectedFile(path.c_str(), payload.data(), static_cast<uint32_t>(payload.size()), error);
    }
    static bool Read(const std::string& path, std::vector<uint8_t>& payload, std::string& error) {
        // The vector must already have the expected size, since its length is passed on as the
        // payload size and nothing here resizes it.
        return TryReadProtectedFile(path.c_str(), payload.data(), static_cast<uint32_t>(payload.size()), error);
    }
};

}  // namespace

TEST_F(ProtectedFileTest, RoundTripsAndHasTheDocumentedSize) {
    for (size_t size : {0u, 8u, 140u, 804u}) {
        auto payload = Payload(size);
        ASSERT_TRUE(Write("data/sd/file.am", payload));  // creates data/sd/
        EXPECT_EQ(std::filesystem::file_size("data/sd/file.am"), size + 76);
        // Filled with a marker so that a read which reports success without storing the payload
        // fails the comparison below.
        std::vector<uint8_t> back(size, 0xee);
        std::string error;
        EXPECT_TRUE(Read("data/sd/file.am", back, error)) << error;
        EXPECT_EQ(back, payload);
        EXPECT_FALSE(std::filesystem::exists("data/sd/file.am.new"));
    }
}

TEST_F(ProtectedFileTest, LayoutFollowsTheSeedStoredInTheFile) {
    std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(Write("f.am", payload));
    std::vector<uint8_t> file = ReadBytes("f.am");
    // The seed is the last four bytes, little endian: 8 payload + 64 check + 4 constant + 4 sum =
    // 80. The top byte is cast before the shift because a uint8_t promotes to a signed int.
    uint32_t seed = file[80] | file[81] << 8 | file[82] << 16 | static_cast<uint32_t>(file[83]) << 24;
    KitSeed(1234567890);
    EXPECT_EQ(seed, KitRandom(999999999u));  // S comes from the calendar clock
    KitSeed(seed);
    std::vector<uint8_t> keystream(80);
    // One generator draw per byte, in file order; a different count or order would decode
    // everything after it wrongly.
    for (auto& k : keystream) k = static_cast<uint8_t>(KitRandom(255));
    std::vector<uint8_t> plain(80);
    for (size_t i = 0; i < 80; ++i) plain[i] = file[i] ^ keystream[i];
    // The payload is stored back to front.
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 8, plain.begin() + 72),
              std::vector<uint8_t>(keystream.begin(), keystream.begin() + 64));  // the check block
    uint32_t constant = plain[72] | plain[73] << 8 | plain[74] << 16 | static_cast<uint32_t>(plain[75]) << 24;
    EXPECT_EQ(constant, kContainerConstant);
    // The sum covers the 76 plain bytes before it, so it includes the payload, the check block and
    // the constant but not itself.
    uint32_t sum = std::accumulate(plain.begin(), plain.begin() + 76, 0u);
    EXPECT_EQ(plain[76] | plain[77] << 8 | plain[78] << 16 | static_cast<uint32_t>(plain[79]) << 24, sum);
    // The generator is left where the keystream pass ended.
    KitSeed(seed);
    for (int i = 0; i < 80; ++i) KitNext();
    uint32_t expected = KitNext();
    ASSERT_TRUE(Write("g.am", payload));
    KitSeed(seed);
    for (int i = 0; i < 80; ++i) KitNext();
    EXPECT_EQ(KitNext(), expected);
}

TEST_F(ProtectedFileTest, SameSecondSameBytesOtherSecondOtherBytes) {
    auto payload = Payload(140);
    ASSERT_TRUE(Write("a.am", payload));
    ASSERT_TRUE(Write("b.am", payload));
    EXPECT_EQ(ReadBytes("a.am"), ReadBytes("b.am"));
    PinCalendar(1234567891);
    ASSERT_TRUE(Write("c.am", payload));
    EXPECT_NE(ReadBytes("a.am"), ReadBytes("c.am"));
    std::vector<uint8_t> back(140);
    std::string error;
    EXPECT_TRUE(Read("c.am", back, error));
    EXPECT_EQ(back, payload);
}

TEST_F(ProtectedFileTest, EveryCorruptionIsRefused) {
    auto payload = Payload(8);
    ASSERT_TRUE(Write("good.am", payload));
    const std::vector<uint8_t> good = ReadBytes("good.am");
    std::vector<uint8_t> back(8);
    std::string error;
    for (size_t at = 0; at < good.size(); ++at) {
        // Flips the lowest bit, the highest bit and all bits. None of the masks is zero, so the
        // bytes really differ each time, and the loop also reaches the sum and the seed.
        for (uint8_t flip : {0x01, 0x80, 0xff}) {
            std::vector<uint8_t> bad = good;
            bad[at] ^= flip;
            WriteBytes("bad.am", bad);
            ASSERT_FALSE(Read("bad.am", back, error)) << "byte " << at << " flipped by " << int(flip);
            EXPECT_NE(error.find("bad.am"), std::string::npos) << error;
        }
    }
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        WriteBytes("bad.am", c.bytes);
        EXPECT_FALSE(Read("bad.am", back, error)) << c.name;
    }
    std::vector<uint8_t> longer(16), shorter(4);
    EXPECT_FALSE(Read("good.am", longer, error)) << "read with a longer payload";
    // A 4-byte payload needs 80 bytes and the file has 84. Extra length alone is accepted, as the
    // trailing case shows, so the refusal has to come from the contents.
    EXPECT_FALSE(Read("good.am", shorter, error)) << "read with a shorter payload";
    std::vector<uint8_t> padded = good;
    padded.insert(padded.end(), {1, 2, 3});
    WriteBytes("trailing.am", padded);
    EXPECT_TRUE(Read("trailing.am", back, error)) << "bytes after the container do not matter";
    EXPECT_FALSE(Read("missing.am", back, error));
    EXPECT_NE(error.find("missing.am"), std::string::npos);
}

TEST_F(ProtectedFileTest, AFailedWriteLeavesTheOldFile) {
    auto payload = Payload(8);
    ASSERT_TRUE(Write("data/sd/keep.am", payload));
    const auto before = ReadBytes("data/sd/keep.am");
    std::filesystem::create_directory("data/sd/keep.am.new");  // the temporary cannot be created
    // The entry inside keeps the directory from being removed by a plain delete, so the obstacle
    // stays in place.
    std::filesystem::create_directory("data/sd/keep.am.new/x");
    // Another second and another payload byte mean that a write which did get through would change
    // the file.
    PinCalendar(99);
    std::string error;
    auto other = Payload(8);
    other[0] ^= 1;
    EXPECT_FALSE(WriteProtectedFile("data/sd/keep.am", other.data(), 8, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes("data/sd/keep.am"), before);
}
