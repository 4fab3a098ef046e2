// masked_int.cpp -- masking with a fresh key on every access.
#include "play/masked_int.h"

#include "platform/kit_random.h"

namespace {

// Rotating as well as XOR-ing keeps a masked value from showing its low bits.
uint32_t Mask(uint32_t value, uint32_t key) {
    uint32_t mixed = value ^ key;
    uint32_t turn = key & 31u;
    return turn ? (mixed << turn) | (mixed >> (32u - turn)) : mixed;
}

uint32_t Unmask(uint32_t masked, uint32_t key) {
    uint32_t turn = key & 31u;
    uint32_t mixed = turn ? (masked >> turn) | (masked << (32u - turn)) : masked;
    return mixed ^ key;
}

}  // namespace

void WriteMasked(MaskedInt& number, uint32_t value) {
    number.key = KitNext();
    number.masked = Mask(value, number.key);
}

uint32_t ReadMasked(MaskedInt& number) {
    uint32_t value = Unmask(number.masked, number.key);
    WriteMasked(number, value);
    return value;
}

uint32_t PeekMasked(const MaskedInt& number) { return Unmask(number.masked, number.key); }
