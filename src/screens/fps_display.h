// fps_display.h -- the frame-rate gauge in the top-right corner, drawn by the
// frame pump above everything else on every screen.
#pragma once
#include <cstdint>

// The measured frame rate as a percentage of 33 frames a second, rounded, 0 ... 999.
int32_t ShownFrameRate(int32_t measured);
// Draws the gauge; called by the frame pump, last of the overlays.
void DrawFrameRate();
// Its digits, label and suffix live from start-up to shutdown.
void LoadFrameRateImages();
void ReleaseFrameRateImages();
