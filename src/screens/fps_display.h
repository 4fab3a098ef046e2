// fps_display.h -- the measured frame rate shown above every screen.
#pragma once

// Draws the gauge; called by the frame pump, last of the overlays.
void DrawFrameRate();
void LoadFrameRateImages();
void ReleaseFrameRateImages();
