// music_room.cpp -- the music room: fade-in, browsing five title strips
// around the highlighted piece, which starts once the cursor has rested on it
// for 15 frames, and the fade-out after Second. Owns the piece list, the
// background, the sheet and one strip per piece while it runs; the piece
// that plays belongs to the music player and outlives the room.
#include "screens/music_room.h"

#include <algorithm>

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "frame/music.h"
#include "platform/sound.h"
#include "play/stage_script.h"
#include "screens/level_meters.h"
#include "screens/screen_images.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"

namespace {

constexpr int32_t kRestFrames = 15;  // a piece starts once the cursor has rested this long
constexpr int32_t kFadeFrames = 15;

struct RoomImages {
    ImageList owned;  // every picture below
    ImageHandle background = nullptr;
    ImageHandle pip = nullptr;  // a lit meter pip
    std::vector<ImageHandle> strips;  // strip i is the title of piece i
};

void Release(RoomImages& images) {
    ReleaseImages(images.owned);
    images = {};
}

void DrawBackground(const RoomImages& images, int level) {
    DrawTintedImageAt(images.background, 0, 0, level, level, level, 255);
}

struct Browsing {
    int32_t piece = 0;  // the highlighted piece, n
    int32_t rest = 0;   // frames since the cursor last moved
    MeterState meters;
};

// The meters along the panel's foot light with what the device was last sent.
void DrawMeters(const RoomImages& images, MeterState& meters) {
    float samples[kMeterWindow];
    RecentMix(samples, kMeterWindow);
    float bands[kMeterColumns];
    MeasureBands(samples, bands);
    int target[kMeterColumns];
    for (int k = 0; k < kMeterColumns; ++k) target[k] = PipsForLevel(bands[k]);
    StepMeters(meters, target);
    for (int k = 0; k < kMeterColumns; ++k)
        for (int p = 0; p < meters.lit[k]; ++p)
            DrawImageAt(images.pip, static_cast<float>(104 + 18 * k), static_cast<float>(381 - 8 * p), 255);
}

// One browsing frame; true when Second leaves the room.
bool BrowseFrame(const PieceList& list, const RoomImages& images, Browsing& b) {
    DrawColourBox(0, 0, 640, 480, 0, 0, 0, 255, true);
    DrawBackground(images, 255);
    DrawMeters(images, b.meters);
    if (IsButtonNewlyPressed(kButtonUp)) {
        PlaySystemSound(systemSounds.select);
        --b.piece;
        b.rest = 0;
    }
    if (IsButtonNewlyPressed(kButtonDown)) {
        PlaySystemSound(systemSounds.select);
        ++b.piece;
        b.rest = 0;
    }
    // With no pieces the cursor has nowhere to go and stays at 0.
    const int32_t count = std::max(list.count, 0);
    if (count == 0) {
        b.piece = 0;
    } else {
        if (b.piece == -1) b.piece = count - 1;
        if (b.piece == count) b.piece = 0;
    }
    // The count stops just past the start, so a long rest never runs it over.
    if (b.rest <= kRestFrames) ++b.rest;
    if (b.rest == kRestFrames && count > 0) PlayMusic(PiecePath(list, b.piece));
    if (IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.cancel);
        return true;
    }
    if (count == 0) return false;
    // Five strips around the highlighted one, dimmer away from the middle; the list wraps.
    for (int32_t k = -2; k <= 2; ++k) {
        const int32_t strip = ((b.piece + k) % count + count) % count;
        const int32_t opacity = 255 - 85 * (k < 0 ? -k : k);
        DrawImageAt(images.strips[static_cast<size_t>(strip)], 192, static_cast<float>(168 + 30 * (k + 2)), opacity);
    }
    return false;
}

bool RunRoom(const PieceList& list, const RoomImages& images) {
    if (!PumpFrames(kFadeFrames, [&](int32_t i) { DrawBackground(images, 17 * i); })) return false;
    // The first piece replaces whatever plays, the fading title music included.
    if (list.count > 0) PlayMusic(PiecePath(list, 0));
    Browsing browsing;
    for (;;) {
        if (FramePump()) return false;
        if (BrowseFrame(list, images, browsing)) break;
    }
    // The piece goes on playing through the fade-out and after.
    return PumpFrames(kFadeFrames, [&](int32_t i) { DrawBackground(images, 255 - 17 * i); });
}

}  // namespace

PieceList ReadPieceList(const char* path) {
    PieceList list;
    ResourceHandle file = OpenResource(path);
    if (!file) return list;
    char token[kTokenBufferSize];
    if (ReadToken(file, token) != TokenResult::End) list.count = std::min(TokenInteger(token), kMaxPieces);
    for (int32_t i = 0; i < list.count; ++i) {
        TokenResult result = ReadToken(file, token);
        if (result == TokenResult::End) break;
        // An overlong path keeps its first 31 bytes, which name no piece and play nothing.
        list.paths.emplace_back(token);
    }
    CloseResource(file);
    return list;
}

const char* PiecePath(const PieceList& list, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= list.paths.size()) return "";
    return list.paths[static_cast<size_t>(i)].c_str();
}

void RunMusicRoom() {
    activeScreen = ScreenId::MusicRoom;
    const PieceList list = ReadPieceList(kPieceListPath);
    RoomImages images;
    images.background = LoadKept(images.owned, "data/res/listen/back.jpg");
    ImageHandle sheet = LoadKept(images.owned, "data/res/listen/listen.png");
    for (int32_t i = 0; i < list.count; ++i) {
        const SheetCell strip = StripCell(i);
        images.strips.push_back(CutKept(images.owned, sheet, strip.x, strip.y, strip.width, strip.height));
    }
    const SheetCell pip = kMeterPipCell;
    images.pip = CutKept(images.owned, sheet, pip.x, pip.y, pip.width, pip.height);
    RunRoom(list, images);
    Release(images);
}
