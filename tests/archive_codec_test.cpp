// archive_codec_test.cpp -- compressed member blocks: hand-made token streams, damaged streams and round trips.
#include "archive/archive_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Noise(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A block header in front of a token stream.
Bytes Block(uint32_t decompressedSize, uint8_t escape, const Bytes& stream) {
    Bytes block(kCompressedBlockHeaderSize);
    PutLe32(block.data(), decompressedSize);
    PutLe32(block.data() + 4, static_cast<uint32_t>(block.size() + stream.size()));
    block[8] = escape;
    block.insert(block.end(), stream.begin(), stream.end());
    return block;
}

// --------------------------------------------------------- hand-made streams

struct TokenCase {
    const char* name;
    uint8_t escape;
    Bytes stream;
    std::string expected;  // the whole output; ignored when `valid` is false
    bool valid;
    size_t outSize = SIZE_MAX;  // defaults to expected.size()
};

class ArchiveTokenStream : public testing::TestWithParam<TokenCase> {};

TEST_P(ArchiveTokenStream, DecodesOrRefuses) {
    const TokenCase& c = GetParam();
    size_t outSize = c.outSize != SIZE_MAX ? c.outSize : c.expected.size();
    Bytes out(outSize + 1, 0xCD);  // one guard byte past the end
    bool ok = DecodeTokens(c.stream.data(), c.stream.size(), c.escape, out.data(), outSize);
    EXPECT_EQ(ok, c.valid);
    EXPECT_EQ(out[outSize], 0xCD) << "wrote past the end of the output";
    if (c.valid) {
        EXPECT_EQ(std::string(out.begin(), out.end() - 1), c.expected);
    }
}

// Code byte c' = length-low << 3 | long-length bit 4 | distance code.
INSTANTIATE_TEST_SUITE_P(
    ArchiveTokens, ArchiveTokenStream,
    testing::Values(
        TokenCase{"LiteralsOnly", 0xFF, Text("plain"), "plain", true},
        TokenCase{"EscapeTwiceIsTheEscapeByte", '#', Text("a##b"), "a#b", true},
        // c' = 0: length 4, one distance byte 0 (distance 1): the last byte repeats.
        TokenCase{"DistanceOneRepeatsLastByte", 0xFF, {'a', 0xFF, 0x00, 0x00}, "aaaaa", true},
        // Distance 3 shorter than length 6 (c' = 2 << 3): "abc" runs on.
        TokenCase{"OverlappingCopyRepeatsPattern", 0xFF, {'a', 'b', 'c', 0xFF, 0x10, 0x02}, "abcabcabc", true},
        // E = 0x10: the code byte 0x11 is above E, so c' = 0x10: length 2 + 4.
        TokenCase{"CodeAboveEscapeStepsDown", 0x10, {'x', 'y', 0x10, 0x11, 0x01}, "xyxyxyxy", true},
        // E = 0x20: the code byte 0x18 is below E and taken as it is: length 3 + 4.
        TokenCase{"CodeBelowEscapeTakenAsIs", 0x20, {'q', 0x20, 0x18, 0x00}, "qqqqqqqq", true},
        // c' = 4 (long bit), x = 1: length 0 + 32 + 4 = 36, x before the distance byte.
        TokenCase{"LongLengthByteComesFirst", 0xFF, {'z', 0xFF, 0x04, 0x01, 0x00}, std::string(37, 'z'), true},
        // c' = 1: two distance bytes, little-endian 0x0001 -> distance 2.
        TokenCase{"TwoByteDistance", 0xFF, {'a', 'b', 0xFF, 0x01, 0x01, 0x00}, "ababab", true},
        // c' = 2: three distance bytes 0x000002 -> distance 3.
        TokenCase{"ThreeByteDistance", 0xFF, {'a', 'b', 'c', 0xFF, 0x02, 0x02, 0x00, 0x00}, "abcabca", true},
        TokenCase{"EmptyStreamEmptyOutput", 0x00, {}, "", true},
        TokenCase{"EndsAfterEscape", 0xFF, {'a', 0xFF}, "", false, 1},
        TokenCase{"EndsBeforeDistance", 0xFF, {'a', 0xFF, 0x00}, "", false, 5},
        TokenCase{"EndsInsideThreeByteDistance", 0xFF, {'a', 0xFF, 0x02, 0x00, 0x00}, "", false, 5},
        TokenCase{"EndsBeforeLongLengthByte", 0xFF, {'a', 0xFF, 0x04}, "", false, 37},
        TokenCase{"DistanceCodeThree", 0xFF, {'a', 'b', 0xFF, 0x03, 0x00, 0x00, 0x00, 0x00}, "", false, 6},
        TokenCase{"CopyBeforeStartOfOutput", 0xFF, {'a', 0xFF, 0x00, 0x01}, "", false, 5},
        TokenCase{"CopyWithNothingBefore", 0xFF, {0xFF, 0x00, 0x00}, "", false, 4},
        TokenCase{"MoreOutputThanExpected", 0xFF, {'a', 0xFF, 0x00, 0x00}, "", false, 3},
        TokenCase{"LessOutputThanExpected", 0xFF, Text("abc"), "", false, 4},
        TokenCase{"EscapedEscapePastTheEnd", '#', Text("ab##"), "", false, 2}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ block headers

struct BlockCase {
    const char* name;
    Bytes block;
    uint32_t expectedSize;
    size_t room;  // bytes the member entry gives the block
    bool valid;
};

class ArchiveBlockHeader : public testing::TestWithParam<BlockCase> {};

TEST_P(ArchiveBlockHeader, ChecksSizesBeforeDecoding) {
    const BlockCase& c = GetParam();
    Bytes out;
    const char* problem = DecompressBlock(c.block.data(), c.room, c.expectedSize, out);
    EXPECT_EQ(problem == nullptr, c.valid) << (problem ? problem : "");
    if (c.valid) {
        EXPECT_EQ(out.size(), c.expectedSize);
    }
}

Bytes WithCompressedSize(Bytes block, uint32_t size) {
    PutLe32(block.data() + 4, size);
    return block;
}

const Bytes kFiveAs = Block(5, 0xFF, {'a', 0xFF, 0x00, 0x00});

INSTANTIATE_TEST_SUITE_P(
    ArchiveHeaders, ArchiveBlockHeader,
    testing::Values(BlockCase{"Sound", kFiveAs, 5, kFiveAs.size(), true},
                    BlockCase{"RoomBeyondBlockIsIgnored", kFiveAs, 5, kFiveAs.size(), true},
                    BlockCase{"ShorterThanHeader", Bytes(8, 0), 0, 8, false},
                    BlockCase{"EntrySizeDiffersFromBlock", kFiveAs, 6, kFiveAs.size(), false},
                    BlockCase{"CompressedSizeBeyondRoom", kFiveAs, 5, kFiveAs.size() - 1, false},
                    BlockCase{"CompressedSizeBelowHeader", WithCompressedSize(kFiveAs, 8), 5, kFiveAs.size(), false},
                    // Two stream bytes cannot make a gigabyte: refused before any buffer is sized.
                    BlockCase{"ImpossibleExpansion", Block(0x40000000, 0xFF, Text("ab")), 0x40000000, 11, false}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// -------------------------------------------------------------- round trips

// The forms of copy a stream uses: (long length, distance bytes), and
// whether the escape byte appears as a literal.
struct StreamForms {
    std::set<std::pair<bool, int>> copies;
    bool escapedLiteral = false;
    size_t longestCopy = 0;
};

StreamForms FormsOf(const Bytes& block) {
    StreamForms forms;
    uint8_t e = block[8];
    for (size_t i = kCompressedBlockHeaderSize; i < block.size(); ++i) {
        if (block[i] != e) continue;
        uint8_t c = block[++i];
        if (c == e) {
            forms.escapedLiteral = true;
            continue;
        }
        unsigned shifted = c > e ? c - 1u : c;
        size_t length = (shifted >> 3) + 4;
        bool longForm = shifted & 4;
        if (longForm) length += static_cast<size_t>(block[++i]) << 5;
        int distanceBytes = static_cast<int>(shifted & 3) + 1;
        i += distanceBytes;
        forms.copies.insert({longForm, distanceBytes});
        forms.longestCopy = std::max(forms.longestCopy, length);
    }
    return forms;
}

struct RoundTripCase {
    const char* name;
    Bytes data;
    bool shrinks;  // the block must come out smaller than the data
};

class ArchiveRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ArchiveRoundTrip, DecompressesToTheOriginal) {
    const RoundTripCase& c = GetParam();
    Bytes block = CompressBlock(c.data.data(), c.data.size());
    ASSERT_GE(block.size(), kCompressedBlockHeaderSize);
    EXPECT_EQ(GetLe32(block.data()), c.data.size());
    EXPECT_EQ(GetLe32(block.data() + 4), block.size());
    if (c.shrinks) {
        EXPECT_LT(block.size(), c.data.size());
    }
    Bytes out;
    const char* problem = DecompressBlock(block.data(), block.size(), static_cast<uint32_t>(c.data.size()), out);
    ASSERT_EQ(problem, nullptr) << problem;
    EXPECT_TRUE(out == c.data);
}

Bytes EveryByteValue() {
    Bytes out;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b) out.push_back(static_cast<uint8_t>(b ^ round));
    return out;
}

Bytes Periodic(size_t period, size_t n) {
    Bytes pattern = Noise(period, static_cast<uint32_t>(period));
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = pattern[i % period];
    return out;
}

// The same 64 random bytes again `gap` bytes later, with noise in between.
Bytes RepeatAfter(size_t gap) {
    Bytes chunk = Noise(64, 1);
    return Concat({chunk, Noise(gap, 2), chunk});
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveData, ArchiveRoundTrip,
    testing::Values(RoundTripCase{"Empty", {}, false}, RoundTripCase{"OneByte", {0x42}, false},
                    RoundTripCase{"ThreeBytes", Text("abc"), false}, RoundTripCase{"Noise", Noise(70000, 7), false},
                    RoundTripCase{"EveryByteValueRepeated", EveryByteValue(), true},
                    RoundTripCase{"LongRunOfZeros", Bytes(100000, 0), true},
                    RoundTripCase{"RunLongerThanLongestCopy", Bytes(kMaxCopyLength * 3 + 7, 0xAB), true},
                    RoundTripCase{"PeriodTwo", Periodic(2, 5000), true}, RoundTripCase{"PeriodSeven", Periodic(7, 5000), true},
                    RoundTripCase{"PeriodSeventeen", Periodic(17, 5000), true},
                    RoundTripCase{"NearRepeat", RepeatAfter(100), true},
                    RoundTripCase{"FarRepeat", RepeatAfter(60000), false},
                    RoundTripCase{"VeryFarRepeat", RepeatAfter(300000), false}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(ArchiveCompression, UsesEveryCopyFormAndEscapesTheEscapeByte) {
    // Each length from 4 to 40, and a few long ones, at short, medium and far distances.
    Bytes data;
    Bytes source = Noise(9000, 11);
    std::mt19937 random(5);
    for (size_t length : {4, 5, 6, 7, 8, 20, 35, 36, 37, 40, 100, 1000, 8195}) {
        for (size_t gap : {10, 2000, 70000}) {
            size_t from = random() % (source.size() - length);
            Bytes copy(source.begin() + static_cast<long>(from), source.begin() + static_cast<long>(from + length));
            data = Concat({data, source, Noise(gap, static_cast<uint32_t>(length + gap)), copy});
        }
    }
    data = Concat({data, Bytes(5000, 0), Text("hello hello hello ")});
    data.push_back(ChooseEscapeCode(data.data(), data.size()));  // the escape byte appears as data too
    Bytes block = CompressBlock(data.data(), data.size());
    StreamForms forms = FormsOf(block);
    for (bool longForm : {false, true})
        for (int distanceBytes : {1, 2, 3})
            EXPECT_TRUE(forms.copies.count({longForm, distanceBytes}))
                << "no copy with long length " << longForm << " and " << distanceBytes << " distance bytes";
    EXPECT_TRUE(forms.escapedLiteral);
    EXPECT_EQ(forms.longestCopy, kMaxCopyLength);

    Bytes out;
    ASSERT_EQ(DecompressBlock(block.data(), block.size(), static_cast<uint32_t>(data.size()), out), nullptr);
    EXPECT_TRUE(out == data);
}

TEST(ArchiveCompression, ShortFarCopiesAreNotWorthTheirCost) {
    // A 4-byte repeat 100000 bytes back costs 5 bytes as a copy: literals are cheaper.
    Bytes data = Concat({Text("WXYZ"), Noise(100000, 3), Text("WXYZ")});
    Bytes block = CompressBlock(data.data(), data.size());
    EXPECT_TRUE(FormsOf(block).copies.empty());
}

TEST(ArchiveCompression, EscapeIsTheLeastFrequentByte) {
    // Every value twice, but 0x37 and 0x90 once each: the lower of the two wins.
    Bytes mostTwice;
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < 256; ++b)
            if (round == 0 || (b != 0x37 && b != 0x90)) mostTwice.push_back(static_cast<uint8_t>(b));
    struct Case {
        const char* name;
        Bytes data;
        uint8_t escape;
    };
    for (const Case& c : {Case{"Empty", {}, 0x00}, Case{"UnusedZero", Text("aaab"), 0x00},
                          Case{"UnusedHigh", Bytes(10, 0x00), 0x01}, Case{"RarestUsed", mostTwice, 0x37}})
        EXPECT_EQ(ChooseEscapeCode(c.data.data(), c.data.size()), c.escape) << c.name;
}

}  // namespace
