// life_icon.h -- the spare-ship mark of the lives row in the top band.
#pragma once
#include "canvas.h"

// One spare ship, nose to +x, about 19 pixels wide at scale 1, dark-edged, centred on the frame's origin.
void PaintLifeIcon(Canvas& canvas, const Frame& frame);
