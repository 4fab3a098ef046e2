// replay_sign.cpp -- the replay sign: one cell of the demo or replay sheet,
// faded in and out over 60 frames, and its key hint.
#include "screens/replay_sign.h"

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "records/replay_log.h"
#include "screens/key_hint.h"
#include "screens/screen_images.h"

namespace {

struct Sign {
    bool loaded = false;
    bool demo = false;  // the demonstration's sheet, not the replay's
    ImageList owned;  // the sheet and its cell
    ImageHandle cell = nullptr;
    KeyHints hints;  // the sign's small line, which names keys
};
Sign sign;

void LoadSign(bool demo) {
    ImageHandle sheet = LoadKept(sign.owned, demo ? "data/res/replay/demo.png" : "data/res/replay/replay.png");
    sign.cell = CutKept(sign.owned, sheet, 0, 0, 505, 173);
    LoadKeyHints("data/res/replay/replayhints", sign.hints);
    sign.demo = demo;
    sign.loaded = true;
}

}  // namespace

void PrepareReplaySign() {
    if (!replayLog.playback) return;
    const bool demo = !IsReplayWatched();
    if (sign.loaded && sign.demo != demo) ReleaseReplaySign();
    if (!sign.loaded) LoadSign(demo);
}

void DrawReplaySign() {
    if (!replayLog.playback) {
        ReleaseReplaySign();
        return;
    }
    PrepareReplaySign();
    if (pauseActive) return;
    const bool demo = sign.demo;
    const int t = static_cast<int>(frameCounter % 60u);
    const int a = static_cast<int>((30 - t) * 8.5);
    const int opacity = 255 - (a < 0 ? -a : a);
    DrawImageAt(sign.cell, 67, 153, opacity);
    DrawKeyHint(sign.hints, demo ? "demo.small" : "replay.small", 67, 153, opacity);
}

void ReleaseReplaySign() {
    if (!sign.loaded) return;
    ReleaseImages(sign.owned);
    ReleaseKeyHints(sign.hints);
    sign = Sign{};
}
