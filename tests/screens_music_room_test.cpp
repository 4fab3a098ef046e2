// screens_music_room_test.cpp -- the music room: its piece list, the five
// strips around the highlighted piece, the 15-frame rest before a piece
// starts, leaving with Second, and a list that gives no pieces.
#include <cstring>

#include "screens/music_room.h"
#include "screens_fixture.h"

namespace {

// Strip i is red 20 + 50 i with full green, so over the blue background its
// green shows its opacity and its red, scaled back, which strip it is.
Rgb StripColour(int i) { return Rgb{20 + 50 * i, 255, 0}; }

struct ScreensMusicRoom : ScreensFixture {
    void SetUp() override {
        ScreensFixture::SetUp();
        WritePicture("data/res/listen/back.jpg", 640, 480, Rgb{0, 0, 100}, {});
        std::vector<Patch> strips;
        for (int i = 0; i < 5; ++i) strips.push_back({0, 30 * i, 256, 28, StripColour(i)});
        WritePicture("data/res/listen/listen.png", 256, 512, kMagenta, strips);
        for (int i = 0; i < 3; ++i) WriteTone("data/res/listen/m" + std::to_string(i) + ".ogg", 8000);
        WriteText(kPieceListPath, "3\ndata/res/listen/m0.ogg\ndata/res/listen/m1.ogg\ndata/res/listen/m2.ogg\n");
    }
    // The strip shown in row r (0-4): its number and opacity, or -1 for none.
    static std::pair<int, int> StripInRow(const PixelSheet& picture, int row) {
        Rgb p = At(picture, 300, 168 + 30 * row + 5);
        if (p.g == 0) return {-1, 0};
        const int opacity = p.g;
        for (int i = 0; i < 5; ++i)
            if ((StripColour(i).r * opacity + 127) / 255 == p.r) return {i, opacity};
        return {-2, opacity};
    }
};

// Fade-in frames 0-14; piece 0 starts before frame 15, the first of browsing.
constexpr uint32_t kBrowse = 15;

}  // namespace

TEST_F(ScreensMusicRoom, PieceList) {
    const struct {
        const char* name;
        const char* text;  // nullptr: no file
        int32_t count;
        std::vector<std::string> paths;
    } cases[] = {
        {"a count and its paths", "2 a.ogg b.ogg", 2, {"a.ogg", "b.ogg"}},
        {"any separators; paths after the count are ignored", "\r\n 2,,a.ogg\0b.ogg c.ogg", 2, {"a.ogg", "b.ogg"}},
        {"a list that ends early", "4 a.ogg b.ogg", 4, {"a.ogg", "b.ogg"}},
        {"a count of zero", "0 a.ogg", 0, {}},
        {"a negative count", "-2 a.ogg", -2, {}},
        {"no digits", "many a.ogg", 0, {}},
        {"an empty file", "", 0, {}},
        {"no file", nullptr, 0, {}},
        {"an overlong path keeps its first 31 bytes",
         "1 data/res/listen/a-very-long-piece-name.ogg",
         1,
         {"data/res/listen/a-very-long-pie"}},
        {"a count beyond reason is capped", "99999999999 a.ogg", kMaxPieces, {"a.ogg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(kPieceListPath);
        // The second case holds a NUL byte, so its length is given.
        if (c.text) WriteText(kPieceListPath, std::string(c.text, c.text == cases[1].text ? 23 : std::strlen(c.text)));
        PieceList list = ReadPieceList(kPieceListPath);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.paths, c.paths);
        EXPECT_STREQ(PiecePath(list, static_cast<int32_t>(c.paths.size())), "");  // beyond the file: empty
        EXPECT_STREQ(PiecePath(list, -1), "");
    }
}

TEST_F(ScreensMusicRoom, RestingStartsAPieceAndSecondLeavesItPlaying) {
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, std::string>> script;  // Second ends each case
        const char* playing;
    } cases[] = {
        {"piece 0 starts after the fade-in", {}, "data/res/listen/m0.ogg"},
        {"a move starts nothing before the cursor has rested 15 frames",
         {{kBrowse + 10, "DOWN"}, {kBrowse + 11, "-"}, {kBrowse + 10 + 13, "X"}},
         "data/res/listen/m0.ogg"},
        {"... and the piece starts in the 15th frame",
         {{kBrowse + 10, "DOWN"}, {kBrowse + 11, "-"}, {kBrowse + 10 + 14, "X"}},
         "data/res/listen/m1.ogg"},
        {"Up from the first piece highlights the last",
         {{kBrowse + 10, "UP"}, {kBrowse + 11, "-"}, {kBrowse + 40, "X"}},
         "data/res/listen/m2.ogg"},
        {"Down from the last wraps to the first",
         {{kBrowse + 2, "UP"}, {kBrowse + 3, "-"}, {kBrowse + 30, "DOWN"}, {kBrowse + 31, "-"}, {kBrowse + 60, "X"}},
         "data/res/listen/m0.ogg"},
        {"several quick moves start only the piece the cursor rests on",
         {{kBrowse + 2, "DOWN"},
          {kBrowse + 3, "-"},
          {kBrowse + 5, "DOWN"},
          {kBrowse + 6, "-"},
          {kBrowse + 8, "UP"},
          {kBrowse + 9, "-"},
          {kBrowse + 50, "X"}},
         "data/res/listen/m1.ogg"},
        {"Shot does nothing", {{kBrowse + 2, "Z"}, {kBrowse + 3, "-"}, {kBrowse + 30, "X"}}, "data/res/listen/m0.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopMusic();
        for (auto& s : pressState) s = 0;
        start = frameCounter;
        std::vector<std::pair<uint32_t, std::string>> script = c.script;
        const uint32_t leave = script.empty() ? kBrowse + 20 : script.back().first;
        if (script.empty()) script.push_back({leave, "X"});
        script.push_back({leave + 1, "-"});
        Script(script);
        const uint64_t before = LatestPlay();
        RunMusicRoom();
        EXPECT_EQ(FramesRun(), leave + 1 + 15);  // Second, then 15 frames of fade-out
        EXPECT_STREQ(music.name, c.playing);
        EXPECT_EQ(music.state, MusicState::Playing);
        EXPECT_EQ(PlaysSince(systemSounds.cancel, before), 1);
    }
}

TEST_F(ScreensMusicRoom, MovingAwayAndBackDoesNotRestartThePiece) {
    // Piece 0 starts before frame 15 and is never asked for anew: it has
    // played on through every frame since, so it is far into its file.
    Script(
        {{kBrowse + 20, "DOWN"}, {kBrowse + 21, "UP"}, {kBrowse + 22, "-"}, {kBrowse + 60, "X"}, {kBrowse + 61, "-"}});
    RunMusicRoom();
    ASSERT_STREQ(music.name, "data/res/listen/m0.ogg");
    ASSERT_NE(music.piece, nullptr);
    const double playedMs = static_cast<double>(music.piece->plays[0].position) / 44.1;
    const double framesSinceStart = FramesRun() - kBrowse;
    EXPECT_GT(playedMs, 31.0 * framesSinceStart - 100.0);
}

TEST_F(ScreensMusicRoom, StripsAroundTheHighlightedPiece) {
    WriteText(kPieceListPath, "5 a b c d e");
    Script({{kBrowse + 2, "UP"}, {kBrowse + 3, "-"}, {kBrowse + 5, "X"}, {kBrowse + 6, "-"}});
    CaptureFrames({0, 14, kBrowse, kBrowse + 2, kBrowse + 6, kBrowse + 19});
    const uint64_t before = LatestPlay();
    RunMusicRoom();
    EXPECT_EQ(PlaysSince(systemSounds.select, before), 1);
    // Fade-in and fade-out: the background at level 17 i, then 255 - 17 i.
    EXPECT_EQ(At(Captured(0), 10, 10), kBlack);
    EXPECT_EQ(At(Captured(14), 10, 10), (Rgb{0, 0, 93}));
    EXPECT_EQ(At(Captured(kBrowse + 6), 10, 10), (Rgb{0, 0, 100}));
    EXPECT_EQ(At(Captured(kBrowse + 19), 10, 10), (Rgb{0, 0, 13}));  // level 34
    EXPECT_EQ(StripInRow(Captured(kBrowse + 6), 2).first, -1);       // no strips in the fade-out

    // Rows at y = 168 + 30 r, opacities 85, 170, 255, 170, 85, the list wrapping at both ends.
    const std::vector<std::pair<int, int>> atZero = {{3, 85}, {4, 170}, {0, 255}, {1, 170}, {2, 85}};
    const std::vector<std::pair<int, int>> atFour = {{2, 85}, {3, 170}, {4, 255}, {0, 170}, {1, 85}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(StripInRow(Captured(kBrowse), r), atZero[static_cast<size_t>(r)]) << "row " << r;
        EXPECT_EQ(StripInRow(Captured(kBrowse + 2), r), atFour[static_cast<size_t>(r)]) << "row " << r;
    }
    // Strips are 256 x 28 at x = 192.
    const PixelSheet browsing = Captured(kBrowse);
    EXPECT_EQ(At(browsing, 192, 228).g, 255);
    EXPECT_EQ(At(browsing, 447, 255).g, 255);
    EXPECT_EQ(At(browsing, 191, 228), (Rgb{0, 0, 100}));
    EXPECT_EQ(At(browsing, 300, 256), (Rgb{0, 0, 100}));  // the 2-pixel gap between rows
}

TEST_F(ScreensMusicRoom, OnePieceFillsEveryRow) {
    WriteText(kPieceListPath, "1 data/res/listen/m1.ogg");
    Script({{kBrowse + 2, "UP"}, {kBrowse + 3, "DOWN"}, {kBrowse + 4, "-"}, {kBrowse + 30, "X"}, {kBrowse + 31, "-"}});
    CaptureFrames({kBrowse + 3});
    const uint64_t before = LatestPlay();
    RunMusicRoom();
    EXPECT_EQ(PlaysSince(systemSounds.select, before), 2);
    const std::vector<int> opacities = {85, 170, 255, 170, 85};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(StripInRow(Captured(kBrowse + 3), r), std::make_pair(0, opacities[static_cast<size_t>(r)]));
    EXPECT_STREQ(music.name, "data/res/listen/m1.ogg");
}

TEST_F(ScreensMusicRoom, NoPiecesShowsNoStripsPlaysNothingAndStillLeaves) {
    for (const char* list : {"0", "-3 data/res/listen/m0.ogg", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(list ? list : "(no list)");
        std::remove(kPieceListPath);
        if (list) WriteText(kPieceListPath, list);
        StopMusic();
        WriteTone("data/res/title/title.ogg", 8000);
        PlayMusic("data/res/title/title.ogg");
        FadeOutMusic();  // as the title leaves it
        start = frameCounter;
        // Long enough for the title music's 66-frame fade to run out.
        Script(
            {{kBrowse + 2, "DOWN"}, {kBrowse + 3, "UP"}, {kBrowse + 4, "-"}, {kBrowse + 60, "X"}, {kBrowse + 61, "-"}});
        CaptureFrames({kBrowse + 3});
        const uint64_t before = LatestPlay();
        RunMusicRoom();
        EXPECT_EQ(FramesRun(), kBrowse + 61 + 15);
        for (int r = 0; r < 5; ++r) EXPECT_EQ(StripInRow(Captured(kBrowse + 3), r).first, -1);
        EXPECT_EQ(music.state, MusicState::None);  // the title music faded out; nothing replaced it
        EXPECT_EQ(PlaysSince(systemSounds.select, before), 2);
        EXPECT_EQ(PlaysSince(systemSounds.cancel, before), 1);
    }
}

TEST_F(ScreensMusicRoom, ListEndingEarlyPlaysNothingForTheMissingPiece) {
    WriteText(kPieceListPath, "2 data/res/listen/m0.ogg");
    Script({{kBrowse + 2, "DOWN"}, {kBrowse + 3, "-"}, {kBrowse + 30, "X"}, {kBrowse + 31, "-"}});
    RunMusicRoom();
    EXPECT_STREQ(music.name, "");
    EXPECT_EQ(music.piece, nullptr);
}
