// masked_int.h -- a number kept masked in memory, so that lives, the destroy
// count and the score cannot simply be found and edited by a memory editor.
// Every read unmasks the value and masks it again with a fresh key from the
// kit generator. Files always carry plain values.
#pragma once
#include <cstdint>

struct MaskedInt {
    uint32_t masked = 0;
    uint32_t key = 0;
};

uint32_t ReadMasked(MaskedInt& number);
// The value without masking it again: for watching a game from outside (the
// trace) without drawing on the kit generator, so that watching changes nothing.
uint32_t PeekMasked(const MaskedInt& number);
void WriteMasked(MaskedInt& number, uint32_t value);
inline int32_t ReadMaskedSigned(MaskedInt& number) { return static_cast<int32_t>(ReadMasked(number)); }
inline void WriteMaskedSigned(MaskedInt& number, int32_t value) { WriteMasked(number, static_cast<uint32_t>(value)); }
