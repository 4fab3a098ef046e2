// explanatory_pages.cpp -- the how-to and purpose pages: fade-in, first page,
// cross-fade, second page, fade-out. Owns the two page pictures and their
// hints (what on them names a key) while it runs; it plays no music of its
// own (the title music is fading out meanwhile).
#include "screens/explanatory_pages.h"

#include "screens/key_hint.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"
#include "shell/draw_helpers.h"
#include "shell/input.h"

namespace {

enum Page : int { kHowTo, kPurpose };

struct PageImages {
    ImageHandle pictures[2] = {};  // how-to, purpose
    KeyHints hints;
};

// What names keys on each page: the controls' caps, the beam's words and the footers.
constexpr const char* kHowToHints[] = {"howto.shotKey", "howto.secondKey", "howto.pauseKey", "howto.beamText",
                                       "howto.next"};
constexpr const char* kPurposeHints[] = {"purpose.next"};

void Release(PageImages& pages) {
    ReleaseKeyHints(pages.hints);
    for (ImageHandle& picture : pages.pictures) ReleaseImage(picture);
    pages = {};
}

// Ten steps from black to full brightness: 0, 25, 51, ... 229.
int StepLevel(int32_t i) { return static_cast<int>(25.5 * i); }

// A page with its hints, at colour level `level` and `opacity`.
void DrawPage(const PageImages& pages, Page page, int level, int opacity) {
    DrawTintedImageAt(pages.pictures[page], 0, 0, level, level, level, opacity);
    if (page == kHowTo)
        for (const char* hint : kHowToHints) DrawKeyHint(pages.hints, hint, 0, 0, opacity, level);
    else
        for (const char* hint : kPurposeHints) DrawKeyHint(pages.hints, hint, 0, 0, opacity, level);
}

// A page stays until the player presses Shot or Second; both go on, neither goes back.
bool WaitOnPage(const PageImages& pages, Page page) {
    for (;;) {
        if (FramePump()) return false;
        DrawPage(pages, page, 255, 255);
        if (IsButtonNewlyPressed(kButtonShot) || IsButtonNewlyPressed(kButtonSecond)) {
            PlaySystemSound(systemSounds.ok);
            return true;
        }
    }
}

bool ShowPages(const PageImages& pages) {
    return PumpFrames(10, [&](int32_t i) { DrawPage(pages, kHowTo, StepLevel(i), 255); }) &&
           WaitOnPage(pages, kHowTo) &&
           PumpFrames(10,
                      [&](int32_t j) {
                          const int c = StepLevel(j);
                          DrawPage(pages, kHowTo, 255, 255 - c);
                          DrawPage(pages, kPurpose, 255, c);
                      }) &&
           WaitOnPage(pages, kPurpose) &&
           PumpFrames(10, [&](int32_t i) { DrawPage(pages, kPurpose, StepLevel(9 - i), 255); });
}

}  // namespace

void RunExplanatoryPages() {
    activeScreen = ScreenId::Pages;
    PageImages pages;
    pages.pictures[kHowTo] = LoadKeyedImage("data/res/title/howto.jpg");
    pages.pictures[kPurpose] = LoadKeyedImage("data/res/title/purpose.jpg");
    LoadKeyHints("data/res/title/pagehints", pages.hints);
    ShowPages(pages);
    Release(pages);
}
