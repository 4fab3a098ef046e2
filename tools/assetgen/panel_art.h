// panel_art.h -- the replay browser's panels over its table (export, leaderboard):
// a sheet of headings, one a state, each in its own colours, and a sheet of key hints.
#pragma once
#include <vector>

#include "canvas.h"
#include "workshop.h"

struct PanelHeading {
    const char* caption;  // in text/captions.txt
    Colour top, bottom;
};

// The headings 36 pixels apart in `sheetPath` (e.g. "score/export.png"), the hints
// in `hintsPath` (.png and .txt), in the lettering of the browser's footer.
void MakeHeadedPanel(Workshop& shop, const std::vector<PanelHeading>& headings, const char* sheetPath,
                     const std::vector<const char*>& hintNames, const char* hintsPath);
