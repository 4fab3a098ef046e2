// archive_compress.cpp -- the builder's compressor: a hash-chain match finder emitting escape-coded copies.
//
// Greedy parsing with a one-step lazy check: a match is taken unless the
// next position starts a match that saves more. Match worth is counted in
// bytes of output saved, since a short copy with a three-byte distance can
// cost more than the literals it replaces.
#include <array>
#include <cstring>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

namespace {

constexpr int kMaxHashBits = 17;
constexpr int kMinHashBits = 8;
constexpr int kMaxChainSteps = 96;
constexpr size_t kGoodEnoughLength = 1024;  // stop searching the chain once a match is this long
// Positions are kept as 32-bit numbers in the chains.
constexpr size_t kMaxCompressibleSize = size_t{1} << 31;

struct Match {
    size_t length = 0;
    size_t distance = 0;
    long gain = 0;  // bytes saved against writing the same bytes as literals
};

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t HashAt(const uint8_t* p, int bits) { return (Load32(p) * 2654435761u) >> (32 - bits); }

// About one chain head per input byte: a small member does not pay for
// clearing a table sized for a large one.
int HashBitsFor(size_t size) {
    int bits = kMinHashBits;
    while (bits < kMaxHashBits && (size_t{1} << bits) < size) ++bits;
    return bits;
}

size_t DistanceBytes(size_t distance) {
    size_t stored = distance - 1;
    return stored < 0x100 ? 1 : stored < 0x10000 ? 2 : 3;
}

long CopyCost(size_t length, size_t distance) {
    return static_cast<long>(2 + (length - kMinCopyLength >= 32 ? 1 : 0) + DistanceBytes(distance));
}

size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

struct MatchFinder {
    const uint8_t* data;
    size_t size;
    int hashBits;
    std::vector<int32_t> head;
    std::vector<int32_t> previous;

    MatchFinder(const uint8_t* bytes, size_t count)
        : data(bytes), size(count), hashBits(HashBitsFor(count)), head(size_t{1} << hashBits, -1), previous(count, -1) {}

    void Insert(size_t position) {
        if (position + kMinCopyLength > size) return;
        uint32_t h = HashAt(data + position, hashBits);
        previous[position] = head[h];
        head[h] = static_cast<int32_t>(position);
    }

    // The best copy for `position` among earlier positions already inserted.
    Match Find(size_t position) const {
        Match best;
        if (position + kMinCopyLength > size) return best;
        size_t limit = size - position < kMaxCopyLength ? size - position : kMaxCopyLength;
        const uint8_t* here = data + position;
        int32_t candidate = head[HashAt(here, hashBits)];
        for (int steps = 0; candidate >= 0 && steps < kMaxChainSteps; ++steps) {
            size_t distance = position - static_cast<size_t>(candidate);
            if (distance > kMaxCopyDistance) break;
            const uint8_t* there = data + candidate;
            // Only a candidate that beats the best length can win; test the byte
            // just past the best first (best.length < limit, or the search has ended).
            if (there[best.length] == here[best.length]) {
                size_t length = MatchLength(there, here, limit);
                if (length >= kMinCopyLength) {
                    long gain = static_cast<long>(length) - CopyCost(length, distance);
                    if (gain > best.gain) best = {length, distance, gain};
                    if (length == limit || length >= kGoodEnoughLength) break;
                }
            }
            candidate = previous[static_cast<size_t>(candidate)];
        }
        return best;
    }
};

void PutLiteral(std::vector<uint8_t>& out, uint8_t b, uint8_t escape) {
    out.push_back(b);
    if (b == escape) out.push_back(escape);
}

void PutCopy(std::vector<uint8_t>& out, size_t length, size_t distance, uint8_t escape) {
    size_t lengthCode = length - kMinCopyLength;
    size_t storedDistance = distance - 1;
    size_t distanceBytes = DistanceBytes(distance);
    bool longCopy = lengthCode >= 32;
    unsigned code = static_cast<unsigned>((lengthCode & 31) << 3 | (longCopy ? 4u : 0u) | (distanceBytes - 1));
    // Codes from E upwards move up by one, so that E itself never codes a copy.
    out.push_back(escape);
    out.push_back(static_cast<uint8_t>(code >= escape ? code + 1 : code));
    if (longCopy) out.push_back(static_cast<uint8_t>(lengthCode >> 5));
    for (size_t i = 0; i < distanceBytes; ++i) out.push_back(static_cast<uint8_t>(storedDistance >> (8 * i)));
}

}  // namespace

uint8_t ChooseEscapeCode(const uint8_t* data, size_t size) {
    std::array<size_t, 256> counts{};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    size_t best = 0;
    for (size_t b = 1; b < 256; ++b)
        if (counts[b] < counts[best]) best = b;
    return static_cast<uint8_t>(best);
}

std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size) {
    if (size >= kMaxCompressibleSize) return {};
    uint8_t escape = ChooseEscapeCode(data, size);
    std::vector<uint8_t> out(kCompressedBlockHeaderSize, 0);
    out.reserve(kCompressedBlockHeaderSize + size + size / 16 + 16);

    MatchFinder finder(data, size);
    size_t position = 0;
    Match pending;
    bool havePending = false;
    while (position < size) {
        Match match = havePending ? pending : finder.Find(position);
        havePending = false;
        finder.Insert(position);
        if (match.gain <= 0) {
            PutLiteral(out, data[position], escape);
            ++position;
            continue;
        }
        // Lazy step: a better copy one byte later is worth a literal now.
        Match next = finder.Find(position + 1);
        long literalCost = data[position] == escape ? 2 : 1;
        if (next.gain > match.gain + literalCost) {
            PutLiteral(out, data[position], escape);
            ++position;
            pending = next;
            havePending = true;
            continue;
        }
        PutCopy(out, match.length, match.distance, escape);
        for (size_t i = 1; i < match.length; ++i) finder.Insert(position + i);
        position += match.length;
    }
    PutLe32(out.data(), static_cast<uint32_t>(size));
    PutLe32(out.data() + 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    return out;
}
