// key_hint.h -- the hints that name keys ("PRESS  Z  TO START"), drawn with
// the keys the player has bound. A hint set is a sheet of cells and its hint
// book (screens/hint_layout.h), both written by the asset generator; the
// screen that shows the hints owns the set while it runs.
#pragma once
#include <string>
#include <vector>

#include "platform/image.h"
#include "screens/hint_layout.h"

struct KeyHints {
    HintBook book;
    std::vector<ImageHandle> owned;                 // every cell below, released together
    std::vector<std::vector<ImageHandle>> glyphs;   // per type, a cell per character '!' to '~', then their fills
    std::vector<std::vector<ImageHandle>> texts;    // per hint, a cell per item (none for a key)
    std::vector<std::vector<ImageHandle>> capCells; // per cap: left end, middle, right end
    // Per hint, its cells composed into one picture for the keys bound when
    // it was last drawn (so a fade or a pulse blends it once, as a whole).
    struct Composed {
        std::string keys;  // the key names it was composed for
        ImageHandle picture = nullptr;
        int x = 0, y = 0;  // its corner from the drawing origin
        int inkLeft = 0, inkRight = 0;
    };
    mutable std::vector<Composed> composed;
    // The names of the bound keys, named again only when a binding changes,
    // so that drawing a hint allocates nothing from one frame to the next.
    struct BoundKeys {
        int ids[kHintActionCount] = {};  // the key of each action when they were named
        std::vector<std::string> names;  // empty until a hint is first drawn
        std::string signature;           // the names, a line each: what a hint is composed for
    };
    mutable BoundKeys bound;
};

// Loads STEM.png and STEM.txt (e.g. "data/res/title/titlehints"). A missing
// or damaged set leaves `hints` empty, and its hints draw nothing.
void LoadKeyHints(const char* stem, KeyHints& hints);
void ReleaseKeyHints(KeyHints& hints);

// The ink of a drawn hint, in screen columns.
struct KeyHintExtent {
    int left = 0, right = 0;
};

// Draws the hint `name` with the bound keys, its drawing origin at (x, y)
// (truncated, as pictures are placed), with an opacity. Returns the ink of
// its widest line.
KeyHintExtent DrawKeyHint(const KeyHints& hints, const char* name, float x, float y, int opacity);
// A copy of a whole picture with the hints `names` laid into it (their
// drawing origin at its corner), for a screen whose hints stay as long as
// it shows: the picture then fades and cross-fades exactly as it always did.
ImageHandle PictureWithKeyHints(ImageHandle picture, const KeyHints& hints, const std::vector<const char*>& names);
