// fps_display.cpp -- placeholder until the frame-rate gauge and its digits exist.
#include "screens/fps_display.h"

void DrawFrameRate() {}
void LoadFrameRateImages() {}
void ReleaseFrameRateImages() {}
