// backdrop.h -- the dark framed space backdrop shared by the menu screens' JPEG pictures.
#pragma once
#include <cstdint>

#include "canvas.h"

// Deep space tinted by `accent`, a faint diamond lattice, a soft light band
// under the heading area and glowing corner brackets. 640 × 480.
Canvas MenuBackdrop(uint32_t seed, Colour accent);
// A thin glowing horizontal rule from x0 to x1 at y.
void PaintRule(Canvas& canvas, float x0, float x1, float y, Colour colour, float amount);
