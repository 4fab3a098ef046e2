// screens_release_test.cpp -- every screen lets go of every picture and
// sound it loaded, on every way out: its normal end, a cancel, and the
// leave-at-once when the frame pump says to leave.
#include <functional>

#include "screens/config_screen.h"
#include "screens/explanatory_pages.h"
#include "screens/logo_splash.h"
#include "screens/music_room.h"
#include "screens/staff_roll.h"
#include "screens/title_screen.h"
#include "screens_fixture.h"

namespace {

struct ScreensRelease : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        // Every sheet is a megabyte or more: a cell kept by mistake keeps its whole sheet.
        const Rgb fill{90, 90, 90};
        for (const char* path : {"data/res/title/title.jpg", "data/res/title/howto.jpg", "data/res/title/purpose.jpg",
                                 "data/res/config/back.jpg", "data/res/listen/back.jpg", "data/res/game/backs.png"})
            WritePicture(path, 640, 480, fill, {});
        for (const char* path : {"data/res/title/menu.png", "data/res/pause/pause.png", "data/res/config/config.png",
                                 "data/res/listen/listen.png", "data/res/circle/circle.png", "data/res/roll/roll.png"})
            WritePicture(path, 1024, 1024, fill, {});
        WriteTone("data/res/title/title.ogg", 2000);
        WriteTone("data/res/circle/circle.ogg", 8000);
        WriteTone("data/res/roll/roll.ogg", 1000);
        WriteTone("data/res/listen/m0.ogg", 2000);
        WriteText(kPieceListPath, "2 data/res/listen/m0.ogg data/res/listen/m0.ogg");
        WriteText(kRollTimingPath, "5 40 10");
    }
};

// Escape in frame `at`, then "return to title" in the menu.
std::vector<std::pair<uint32_t, std::string>> ReturnToTitleAt(uint32_t at) {
    return {{at, "ESC"}, {at + 1, "-"}, {at + 3, "DOWN"}, {at + 4, "-"}, {at + 5, "Z"}, {at + 6, "-"}};
}

// A screen that stands still under the pause menu for a few frames.
void RunPausedFrames() {
    for (int i = 0; i < 20; ++i)
        if (FramePump()) return;
}

}  // namespace

TEST_F(ScreensRelease, EveryWayOutReleasesEverything) {
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::pair<uint32_t, std::string>> script;
    } cases[] = {
        {"splash, to its end", RunLogoSplash, {}},
        {"splash, left", RunLogoSplash, ReturnToTitleAt(30)},
        {"title, left alone", [] { RunTitleScreen(); }, {}},
        {"title, an item chosen", [] { RunTitleScreen(); }, {{20, "Z"}, {21, "-"}, {40, "Z"}, {41, "-"}}},
        {"title, left in the fade-in", [] { RunTitleScreen(); }, ReturnToTitleAt(2)},
        {"title, left in the menu", [] { RunTitleScreen(); }, [] {
             auto s = ReturnToTitleAt(40);
             s.insert(s.begin(), {{20, "Z"}, {21, "-"}});
             return s;
         }()},
        {"pages, to their end", RunExplanatoryPages, {{15, "Z"}, {16, "-"}, {30, "Z"}, {31, "-"}}},
        {"pages, left on the first", RunExplanatoryPages, ReturnToTitleAt(15)},
        {"pages, left in the cross-fade", RunExplanatoryPages, [] {
             auto s = ReturnToTitleAt(17);
             s.insert(s.begin(), {{15, "Z"}, {16, "-"}});
             return s;
         }()},
        {"pause menu, go on", RunPausedFrames, {{2, "ESC"}, {3, "-"}, {6, "Z"}, {7, "-"}}},
        {"pause menu, return to title", RunPausedFrames, ReturnToTitleAt(2)},
        {"configuration, finished", RunConfigScreen, {{3, "PAD6"}, {4, "-"}, {6, "PAD7"}, {7, "-"}}},
        {"configuration, cancelled", RunConfigScreen, {{3, "PAD6"}, {4, "-"}, {6, "X"}, {7, "-"}}},
        {"configuration, left", RunConfigScreen, ReturnToTitleAt(4)},
        {"music room, Second", RunMusicRoom, {{30, "X"}, {31, "-"}}},
        {"music room, left", RunMusicRoom, ReturnToTitleAt(25)},
        {"staff roll, to its end", RunStaffRoll, {}},
        {"staff roll, left in the scroll", RunStaffRoll, ReturnToTitleAt(80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runOnce = [&] {
            returnToTitle = 0;
            for (auto& s : pressState) s = 0;
            start = frameCounter;
            Script(c.script);
            c.run();
            // The music player's piece is not the screen's to release.
            StopMusic();
            returnToTitle = 0;
        };
        runOnce();  // first loads may fill caches that stay
        const size_t heapBefore = HeapInUse();
        const size_t soundsBefore = LoadedSounds();
        runOnce();
        EXPECT_EQ(LoadedSounds(), soundsBefore);
        const long long grown = static_cast<long long>(HeapInUse()) - static_cast<long long>(heapBefore);
        EXPECT_LT(grown, 300 * 1024) << "bytes still held after the screen";
    }
}
