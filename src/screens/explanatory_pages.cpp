// explanatory_pages.cpp -- the how-to and purpose pages: fade-in, first page,
// cross-fade, second page, fade-out. Owns the two page pictures, with what on
// them names a key laid in for the keys bound now, while it runs; it plays no
// music of its own (the title music is fading out meanwhile).
#include "screens/explanatory_pages.h"

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "screens/key_hint.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

struct PageImages {
    ImageList owned;  // the two pages below
    ImageHandle howTo = nullptr;
    ImageHandle purpose = nullptr;
};

// Ten steps from black to full brightness: 0, 25, 51, ... 229.
int StepLevel(int32_t i) { return static_cast<int>(25.5 * i); }

void DrawAtLevel(ImageHandle page, int level) { DrawTintedImageAt(page, 0, 0, level, level, level, 255); }

// A page stays until the player presses Shot or Second; both go on, neither goes back.
bool WaitOnPage(ImageHandle page) {
    for (;;) {
        if (FramePump()) return false;
        DrawAtLevel(page, 255);
        if (IsButtonNewlyPressed(kButtonShot) || IsButtonNewlyPressed(kButtonSecond)) {
            PlaySystemSound(systemSounds.ok);
            return true;
        }
    }
}

bool ShowPages(const PageImages& pages) {
    return PumpFrames(10, [&](int32_t i) { DrawAtLevel(pages.howTo, StepLevel(i)); }) && WaitOnPage(pages.howTo) &&
           PumpFrames(10,
                      [&](int32_t j) {
                          const int c = StepLevel(j);
                          DrawImageAt(pages.howTo, 0, 0, 255 - c);
                          DrawImageAt(pages.purpose, 0, 0, c);
                      }) &&
           WaitOnPage(pages.purpose) &&
           PumpFrames(10, [&](int32_t i) { DrawAtLevel(pages.purpose, StepLevel(9 - i)); });
}

}  // namespace

void RunExplanatoryPages() {
    activeScreen = ScreenId::Pages;
    PageImages pages;
    ImageHandle howTo = LoadKeyedImage("data/res/title/howto.jpg");
    ImageHandle purpose = LoadKeyedImage("data/res/title/purpose.jpg");
    // The controls' caps, the beam's words and the footers name keys.
    KeyHints hints;
    LoadKeyHints("data/res/title/pagehints", hints);
    pages.howTo = Keep(pages.owned, PictureWithKeyHints(howTo, hints, {"howto.shotKey", "howto.secondKey",
                                                                       "howto.pauseKey", "howto.beamText", "howto.next"}));
    pages.purpose = Keep(pages.owned, PictureWithKeyHints(purpose, hints, {"purpose.next"}));
    ReleaseKeyHints(hints);
    ReleaseImage(howTo);
    ReleaseImage(purpose);
    ShowPages(pages);
    ReleaseImages(pages.owned);
}
