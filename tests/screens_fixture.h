// screens_fixture.h -- a private game folder with plain single-colour pictures
// and short tones for the front-end screens, an input script counted from the
// screen's first frame, captures of what each frame showed, and the heap and
// mixer measures that tell whether a screen let go of what it loaded.
#pragma once
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/music.h"
#include "frame/transition.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/input_devices.h"
#include "platform/mixer.h"
#include "platform/sound.h"
#include "records/replay_log.h"
#include "screens/hint_layout.h"
#include "screens/menu_cursor.h"
#include "screens/screen_loop.h"
#include "screens/system_assets.h"
#include "support/ogg_fixture.h"
#include "support/temp_cwd.h"

// Colours of the fixture pictures.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kYellow{255, 255, 0}, kCyan{0, 255, 255}, kGrey{64, 64, 64}, kMagenta{255, 0, 255};

// A rectangle of one colour on a sheet.
struct Patch {
    int x, y, w, h;
    Rgb colour;
};

struct ScreensFixture : testing::Test {
    TempCwd cwd;
    TempDir shots;
    uint32_t start = 0;  // frame counter at the screen's first pump call

    void SetUp() override {
        UseVirtualClock(0);
        StartAudio(false);
        ResetPacing();
        SetPumpRunOptions({});
        returnToTitle = replayAbort = pauseActive = 0;
        replayLog = {};
        screenTransition = {};
        for (auto& s : pressState) s = 0;
        for (int i = 0; i < kButtonCount; ++i) joypadBits[i] = i;
        UseInputScript({});
        SampleInput(0);
        StopMusic();
        std::filesystem::create_directories("data/sd");
        // Long enough that every play of a test still runs, each on its own
        // buffer, when the plays are counted.
        WriteTone("data/res/system/seselect.ogg", 12000);
        WriteTone("data/res/system/seok.ogg", 12000);
        WriteTone("data/res/system/secancel.ogg", 12000);
        WritePicture("data/res/system/back.jpg", 640, 480, kGrey, {});
        LoadSystemAssets();
        start = frameCounter;
    }
    void TearDown() override {
        ReleaseSystemAssets();
        StopMusic();
        returnToTitle = replayAbort = pauseActive = 0;
        UseInputScript({});
        SampleInput(0);
        SetPumpRunOptions({});
        for (int i = 0; i < kButtonCount; ++i) joypadBits[i] = i;
    }

    // A picture of `w` x `h` in `fill` with patches over it (magenta is the
    // transparent colour). Saved as PNG whatever the name says: the loader
    // tells the formats apart by their first bytes.
    static void WritePicture(const std::string& path, int w, int h, Rgb fill, const std::vector<Patch>& patches) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto pack = [](Rgb c) { return static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b); };
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, pack(fill));
        for (const Patch& p : patches)
            for (int y = p.y; y < p.y + p.h && y < h; ++y)
                for (int x = p.x; x < p.x + p.w && x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = pack(p.colour);
        ASSERT_TRUE(SavePng(path.c_str(), pixels.data(), w, h, w)) << path;
    }
    // A hint set (screens/key_hint.h) of solid hints: each hint a single piece
    // of `w` x `h` in one colour, drawn with its corner at the hint's origin.
    struct SolidHint {
        std::string name;
        int w, h;
        Rgb colour;
    };
    static void WriteSolidHints(const std::string& stem, const std::vector<SolidHint>& hints) {
        HintBook book;
        HintType letters;  // cells of a single transparent texel
        letters.cellWidth = letters.cellHeight = 1;
        book.types.push_back(letters);
        std::vector<Patch> pieces;
        int width = kHintGlyphCount, y = 2;
        for (const SolidHint& solid : hints) {
            Hint hint;
            hint.name = solid.name;
            hint.maxWidth = 10000;
            HintItem piece;
            piece.y = y;
            piece.width = piece.advance = piece.inkRight = solid.w;
            piece.height = solid.h;
            hint.items.push_back(piece);
            book.hints.push_back(hint);
            pieces.push_back({0, y, solid.w, solid.h, solid.colour});
            width = std::max(width, solid.w);
            y += solid.h;
        }
        WritePicture(stem + ".png", width, y, kMagenta, pieces);
        WriteText(stem + ".txt", FormatHintBook(book));
    }
    static void WriteTone(const std::string& path, int milliseconds) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Encoding is slow next to everything else here; each length is encoded once.
        static std::map<int, std::vector<uint8_t>> encoded;
        std::vector<uint8_t>& bytes = encoded[milliseconds];
        if (bytes.empty()) {
            ToneSpec tone;
            tone.milliseconds = milliseconds;
            bytes = EncodeTone(tone);
        }
        WriteBytes(path, bytes);
    }
    static void WriteText(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TempCwd::Write(path, text);
    }

    // Input by screen frame: {k, "Z X"} holds those keys from the screen's frame k on.
    void Script(const std::vector<std::pair<uint32_t, std::string>>& lines) {
        std::string text;
        for (const auto& [k, keys] : lines)
            text += std::to_string(start + k) + " " + (keys.empty() ? "-" : keys) + "\n";
        std::vector<InputScriptLine> parsed;
        std::string error;
        ASSERT_TRUE(ParseInputScript(text, parsed, error)) << error;
        UseInputScript(parsed);
    }

    // Keeps the pictures of these screen frames (0 is the screen's first).
    void CaptureFrames(const std::vector<uint32_t>& frames) {
        PumpRunOptions options;
        options.captureDir = shots.path;
        // The picture a screen draws in its frame k is presented by the pump of frame k + 1.
        for (uint32_t k : frames) options.captures.push_back({start + k + 1, start + k + 1});
        SetPumpRunOptions(options);
    }
    PixelSheet Captured(uint32_t k) const {
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%06u.png", start + k + 1);
        std::vector<uint8_t> bytes = ReadBytes(shots.path + name);
        PixelSheet sheet;
        EXPECT_TRUE(DecodeImage(bytes.data(), bytes.size(), false, sheet)) << "no capture of frame " << k;
        return sheet;
    }
    static Rgb At(const PixelSheet& sheet, int x, int y) {
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return Rgb{-1, -1, -1};
        uint32_t p = sheet.argb[static_cast<size_t>(y) * sheet.width + x];
        return Rgb{static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
    }

    // Frames the screen has run since its start.
    uint32_t FramesRun() const { return frameCounter - start; }

    // Bytes the program holds on the heap: a screen that keeps any handle of a
    // sheet keeps the whole sheet, so a leak of a cell shows as a megabyte.
    static size_t HeapInUse() {
        struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
    static size_t LoadedSounds() { return MixerSounds().size(); }

    // Plays of `sound` started after `since` (a play serial); at most its 3 buffers show.
    static int PlaysSince(SoundHandle sound, uint64_t since) {
        int plays = 0;
        if (sound)
            for (const Play& play : sound->plays) plays += play.startSerial > since ? 1 : 0;
        return plays;
    }
    static uint64_t LatestPlay() {
        uint64_t latest = 0;
        for (Sound* sound : MixerSounds())
            for (const Play& play : sound->plays) latest = std::max(latest, play.startSerial);
        return latest;
    }
};
