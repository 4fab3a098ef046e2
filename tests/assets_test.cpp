// assets_test.cpp -- the generated resources under build/data/res: every named file, sheet sizes, the colour key,
// loop joins, the music-room list and the staff-roll timing.
//
// The list of files comes from tools/assetgen/manifest.txt, read here with a
// parser of its own, so a sheet drawn at the wrong size or a file the
// generator forgot fails here whatever the generator believes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "loudness.h"
#include "platform/image.h"
#include "screens/music_room.h"
#include "support/ogg_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kResDir = std::string(ZORVATTO_BINARY_DIR) + "/data/res/";

// ---------------------------------------------------------------- the manifest

struct Cell {
    std::string name;
    int x, y, width, height;
};

struct PictureEntry {
    std::string path;
    int width = 0, height = 0;
    bool keyed = false;
    std::vector<Cell> cells;
};

struct SoundEntry {
    std::string path;
    bool looped = false;
};

// Failure messages name the file instead of dumping the parameter's bytes.
void PrintTo(const PictureEntry& entry, std::ostream* out) { *out << entry.path; }
void PrintTo(const SoundEntry& entry, std::ostream* out) { *out << entry.path; }

struct ManifestData {
    std::vector<PictureEntry> pictures;
    std::vector<SoundEntry> sounds;
    std::vector<std::string> texts;
};

const ManifestData& Manifest() {
    static const ManifestData data = [] {
        ManifestData m;
        std::ifstream in(std::string(ZORVATTO_SOURCE_DIR) + "/tools/assetgen/manifest.txt");
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string key;
            if (!(words >> key)) continue;
            if (key == "image") {
                PictureEntry p;
                std::string kind;
                words >> p.path >> p.width >> p.height >> kind;
                p.keyed = kind == "keyed";
                m.pictures.push_back(p);
            } else if (key == "cell" || key == "cells") {
                std::string name;
                int count = 1, x = 0, y = 0, dx = 0, dy = 0, w = 0, h = 0;
                words >> name;
                if (key == "cells")
                    words >> count >> x >> y >> dx >> dy >> w >> h;
                else
                    words >> x >> y >> w >> h;
                for (int i = 0; i < count; ++i)
                    m.pictures.back().cells.push_back({name + (key == "cells" ? std::to_string(i) : ""), x + i * dx,
                                                       y + i * dy, w, h});
            } else if (key == "sound") {
                SoundEntry s;
                std::string mode;
                words >> s.path >> mode;
                s.looped = mode == "loop";
                m.sounds.push_back(s);
            } else if (key == "text") {
                std::string path;
                words >> path;
                m.texts.push_back(path);
            }
        }
        return m;
    }();
    return data;
}

std::string Slug(const std::string& path) {
    std::string s = path;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tokens as the game's token reader splits a resource text file.
std::vector<std::string> Tokens(const std::string& path) {
    std::vector<uint8_t> bytes = FileBytes(path);
    std::vector<std::string> tokens;
    std::string current;
    for (uint8_t b : bytes) {
        bool separator = b == 0 || b == '\r' || b == '\n' || b == ' ' || b == ',';
        if (!separator) {
            current.push_back(static_cast<char>(b));
        } else if (!current.empty()) {
            tokens.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

bool IsKey(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }
// Colours a player would take for the key's pink, or that a keyed JPEG could turn into it.
bool NearKey(const uint8_t* p) { return p[0] > 200 && p[2] > 200 && p[1] < 60; }

// RGB of a decoded picture at (x, y).
const uint8_t* PixelAt(const PixelSheet& sheet, int x, int y, uint8_t* out) {
    uint32_t argb = sheet.argb[static_cast<size_t>(y) * sheet.width + x];
    out[0] = static_cast<uint8_t>(argb >> 16);
    out[1] = static_cast<uint8_t>(argb >> 8);
    out[2] = static_cast<uint8_t>(argb);
    return out;
}

bool Decode(const std::string& path, PixelSheet& sheet) {
    std::vector<uint8_t> bytes = FileBytes(kResDir + path);
    return !bytes.empty() && DecodeImage(bytes.data(), bytes.size(), false, sheet);
}

// ---------------------------------------------------------------- every file

TEST(AssetsFiles, EveryFileTheManifestNamesExistsAndIsNotEmpty) {
    const ManifestData& m = Manifest();
    ASSERT_FALSE(m.pictures.empty()) << "manifest not found or empty";
    std::vector<std::string> paths = m.texts;
    for (const PictureEntry& p : m.pictures) paths.push_back(p.path);
    for (const SoundEntry& s : m.sounds) paths.push_back(s.path);
    for (const std::string& path : paths) {
        std::error_code error;
        auto size = fs::file_size(kResDir + path, error);
        EXPECT_FALSE(error) << path << " is missing";
        EXPECT_GT(size, 0u) << path << " is empty";
    }
}

// ---------------------------------------------------------------- pictures

class AssetsPictures : public testing::TestWithParam<PictureEntry> {};

TEST_P(AssetsPictures, HasItsSizeAKeyWithoutLookalikesAndArtInEveryCell) {
    const PictureEntry& entry = GetParam();
    PixelSheet sheet;
    ASSERT_TRUE(Decode(entry.path, sheet)) << entry.path << " does not decode";
    ASSERT_EQ(sheet.width, entry.width) << entry.path;
    ASSERT_EQ(sheet.height, entry.height) << entry.path;

    int lookalikes = 0, keyed = 0;
    uint8_t rgb[3];
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const uint8_t* p = PixelAt(sheet, x, y, rgb);
            if (IsKey(p))
                ++keyed;
            else if (NearKey(p))
                ++lookalikes;
        }
    // A keyed sheet's transparency is exact magenta and nothing that merely looks like it
    // (a pink fringe); an opaque picture, JPEG or stage strip, holds no key colour at all.
    EXPECT_EQ(lookalikes, 0) << entry.path << " has near-magenta pixels";
    if (!entry.keyed) {
        EXPECT_EQ(keyed, 0) << entry.path << " has key-coloured pixels";
    }

    for (const Cell& cell : entry.cells) {
        ASSERT_LE(cell.x + cell.width, sheet.width) << entry.path << " " << cell.name;
        ASSERT_LE(cell.y + cell.height, sheet.height) << entry.path << " " << cell.name;
        if (!entry.keyed) continue;
        int visible = 0;
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x) visible += IsKey(PixelAt(sheet, x, y, rgb)) ? 0 : 1;
        EXPECT_GT(visible, cell.width * cell.height / 50) << entry.path << ": cell " << cell.name << " is blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetsPictures, testing::ValuesIn(Manifest().pictures),
                         [](const testing::TestParamInfo<PictureEntry>& info) { return Slug(info.param.path); });

// Mean colour difference between two columns of pixels, rows y0 … y0 + rows − 1.
double ColumnDifference(const PixelSheet& a, int xa, int ya, const PixelSheet& b, int xb, int yb, int rows) {
    double sum = 0;
    uint8_t p[3], q[3];
    for (int j = 0; j < rows; ++j) {
        PixelAt(a, xa, ya + j, p);
        PixelAt(b, xb, yb + j, q);
        for (int c = 0; c < 3; ++c) sum += std::abs(p[c] - q[c]);
    }
    return sum / (rows * 3.0);
}

TEST(AssetsBackgrounds, ScrollingStripsContinueAcrossEveryJoin) {
    // The row-scroll pictures run as one strip: row r's right end goes on into
    // row r + 1 (row 7 into row 0); the bands wrap onto themselves. A join may
    // differ no more than neighbouring columns usually do.
    struct Join {
        std::string path;
        int rows;  // rows of the strip in the picture
    };
    const Join joins[] = {{"game/backa.png", 8}, {"game/backb.png", 8}, {"game/backc.png", 8}, {"game/backd.png", 8},
                          {"game/backe.png", 8}, {"game/backf.png", 8}, {"game/backg.png", 8}, {"game/backh.png", 8},
                          {"game/backi.png", 1}, {"game/back0.png", 1}, {"game/back1.png", 1}};
    for (const Join& join : joins) {
        PixelSheet sheet;
        ASSERT_TRUE(Decode(join.path, sheet)) << join.path;
        int rowHeight = sheet.height / join.rows;
        double usual = 0;
        for (int x = 0; x + 1 < sheet.width; ++x) usual += ColumnDifference(sheet, x, 0, sheet, x + 1, 0, rowHeight);
        usual /= sheet.width - 1;
        for (int r = 0; r < join.rows; ++r) {
            double seam = ColumnDifference(sheet, sheet.width - 1, r * rowHeight, sheet, 0, ((r + 1) % join.rows) * rowHeight,
                                           rowHeight);
            EXPECT_LE(seam, usual * 3 + 3) << join.path << " row " << r;
        }
    }
}

// ---------------------------------------------------------------- sounds

class AssetsSounds : public testing::TestWithParam<SoundEntry> {};

TEST_P(AssetsSounds, DecodesAudiblyWithoutClippingAndStartsAndEndsCleanly) {
    const SoundEntry& entry = GetParam();
    int rate = 0;
    std::vector<int16_t> pcm = DecodeReference(FileBytes(kResDir + entry.path), &rate);  // stereo frames
    ASSERT_GT(pcm.size(), 2000u) << entry.path << " does not decode";
    EXPECT_GE(rate, 22050);
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << entry.path << " is nearly silent";
    EXPECT_LT(peak, 32767) << entry.path << " clips";

    size_t frames = pcm.size() / 2;
    for (int c = 0; c < 2; ++c) {
        int first = pcm[c], last = pcm[(frames - 1) * 2 + c];
        if (entry.looped) {
            // The player jumps from the last sample back to the first: the jump must be
            // no bigger than the steps the sound takes anyway near its ends.
            double steps = 0;
            int count = 0;
            for (size_t i = 1; i < 2048; ++i) {
                steps += std::abs(pcm[i * 2 + c] - pcm[(i - 1) * 2 + c]);
                steps += std::abs(pcm[(frames - i) * 2 + c] - pcm[(frames - i - 1) * 2 + c]);
                count += 2;
            }
            EXPECT_LE(std::abs(last - first), 4 * steps / count + 200) << entry.path << " clicks at its loop point";
        } else {
            // A sound played once fades in and out of silence.
            EXPECT_LE(std::abs(first), 400) << entry.path << " starts with a click";
            EXPECT_LE(std::abs(last), 400) << entry.path << " ends with a click";
        }
    }
}

// content/sound/levels.txt: "music = LUFS" and "PATH = LUFS" for each effect.
std::map<std::string, double> IntendedLevels() {
    std::map<std::string, double> levels;
    std::ifstream in(std::string(ZORVATTO_SOURCE_DIR) + "/content/sound/levels.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        key.erase(key.find_last_not_of(' ') + 1);
        levels[key] = std::atof(line.c_str() + equals + 1);
    }
    return levels;
}

TEST_P(AssetsSounds, SitsAtItsIntendedLevelWithHeadroomAndNoOffset) {
    const SoundEntry& entry = GetParam();
    const std::map<std::string, double> levels = IntendedLevels();
    ASSERT_TRUE(levels.count("music")) << "levels.txt names the music's level";
    int rate = 0;
    std::vector<int16_t> pcm = DecodeReference(FileBytes(kResDir + entry.path), &rate);
    ASSERT_GT(pcm.size(), 2000u) << entry.path << " does not decode";
    std::vector<float> samples(pcm.begin(), pcm.end());
    for (float& v : samples) v /= 32768.0f;
    // Effects are listed by path; every other sound is a music piece.
    const bool effect = levels.count(entry.path) != 0;
    const Loudness measured = effect ? MeasureEffectLoudness(samples, 2, rate) : MeasureLoudness(samples, 2, rate);
    const double intended = effect ? levels.at(entry.path) : levels.at("music");
    EXPECT_NEAR(measured.integratedLufs, intended, 1.0) << entry.path << (effect ? " (effect)" : " (music)");
    EXPECT_LE(measured.truePeakDb, -1.0) << entry.path << " has too little headroom";
    EXPECT_LT(std::fabs(measured.dcOffset), 0.002) << entry.path << " carries a constant offset";
}

INSTANTIATE_TEST_SUITE_P(Assets, AssetsSounds, testing::ValuesIn(Manifest().sounds),
                         [](const testing::TestParamInfo<SoundEntry>& info) { return Slug(info.param.path); });

double SecondsOf(const std::string& path) {
    int rate = 0;
    std::vector<int16_t> pcm = DecodeReference(FileBytes(kResDir + path), &rate);
    return rate ? static_cast<double>(pcm.size() / 2) / rate : 0.0;
}

// The pieces play for minutes at a time: long enough, with their sections,
// that a player does not hear them go round and round.
TEST(AssetsMusic, EachLoopingPieceIsLongEnoughBeforeItRepeats) {
    const struct {
        const char* path;
        double minimumSeconds;
    } pieces[] = {
        {"game/bgmstage.ogg", 120},  // under every normal stage: most of a game
        {"game/bgmbonus.ogg", 240},  // under every twist, most of a game: four minutes before it comes round
        {"game/bgmstagei.ogg", 60}, {"game/bgmspd.ogg", 60},
        {"game/bgmboss.ogg", 60},   {"title/title.ogg", 60},
    };
    for (const auto& piece : pieces) EXPECT_GE(SecondsOf(piece.path), piece.minimumSeconds) << piece.path;
}

// ---------------------------------------------------------------- lists and timing

TEST(AssetsMusicRoom, ListNamesShortPathsOfLoopingPiecesWithAStripEach) {
    std::vector<std::string> tokens = Tokens(kResDir + "listen/listen.txt");
    ASSERT_FALSE(tokens.empty());
    int count = std::atoi(tokens[0].c_str());
    ASSERT_GE(count, 1);
    ASSERT_GE(static_cast<int>(tokens.size()), count + 1);
    PixelSheet strips;
    ASSERT_TRUE(Decode("listen/listen.png", strips));
    EXPECT_LE(30 * (count - 1) + 28, strips.height) << "a piece without its title strip";
    for (int i = 1; i <= count; ++i) {
        const std::string& path = tokens[i];
        EXPECT_LE(path.size(), 31u) << path;  // the music player keeps at most 31 characters
        ASSERT_EQ(path.rfind("data/res/", 0), 0u) << path;
        EXPECT_TRUE(fs::exists(std::string(ZORVATTO_BINARY_DIR) + "/" + path)) << path;
        const auto& sounds = Manifest().sounds;
        EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                                [&](const SoundEntry& s) { return "data/res/" + s.path == path; }))
            << path << " is not one of the game's music pieces";
    }
}

// The meters' lit pip lies where the room cuts it, apart from every strip a
// list could ask for (up to the most pieces a list may give), so that a longer
// list's titles never cover it or show it.
TEST(AssetsMusicRoom, TheMeterPipLiesWhereTheRoomCutsItAndNoStripReaches) {
    const SheetCell pip = kMeterPipCell;
    for (int32_t i = 0; i < kMaxPieces; ++i) {
        const SheetCell strip = StripCell(i);
        const bool apart = pip.x >= strip.x + strip.width || strip.x >= pip.x + pip.width ||
                           pip.y >= strip.y + strip.height || strip.y >= pip.y + pip.height;
        ASSERT_TRUE(apart) << "the strip of piece " << i + 1 << " would take the pip's cell";
    }

    const auto& pictures = Manifest().pictures;
    const auto sheetEntry = std::find_if(pictures.begin(), pictures.end(),
                                         [](const PictureEntry& p) { return p.path == "listen/listen.png"; });
    ASSERT_NE(sheetEntry, pictures.end());
    const auto cell = std::find_if(sheetEntry->cells.begin(), sheetEntry->cells.end(),
                                   [](const Cell& c) { return c.name == "meterPip"; });
    ASSERT_NE(cell, sheetEntry->cells.end()) << "the manifest names no meterPip cell";
    EXPECT_EQ(std::vector<int>({cell->x, cell->y, cell->width, cell->height}),
              std::vector<int>({pip.x, pip.y, pip.width, pip.height}));

    // Gold inside the cell, and nothing around it: the cut holds the whole pip.
    PixelSheet sheet;
    ASSERT_TRUE(Decode("listen/listen.png", sheet));
    ASSERT_LE(pip.x + pip.width, sheet.width);
    ASSERT_LE(pip.y + pip.height, sheet.height);
    int gold = 0, around = 0;
    uint8_t rgb[3];
    for (int y = pip.y - 2; y < pip.y + pip.height + 2; ++y)
        for (int x = pip.x - 2; x < pip.x + pip.width + 2; ++x) {
            if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) continue;
            const uint8_t* p = PixelAt(sheet, x, y, rgb);
            const bool inside = x >= pip.x && x < pip.x + pip.width && y >= pip.y && y < pip.y + pip.height;
            if (inside && p[0] > 204 && p[1] > 140 && p[2] < 153) ++gold;
            if (!inside && !IsKey(p)) ++around;
        }
    EXPECT_GE(gold, 30) << "no lit pip where the room cuts it";
    EXPECT_EQ(around, 0) << "the pip's art runs out of its cell";
}

TEST(AssetsStaffRoll, TimingScrollsTheWholeCreditsWhileTheRollMusicPlays) {
    std::vector<std::string> tokens = Tokens(kResDir + "roll/roll.txt");
    ASSERT_GE(tokens.size(), 3u);
    int hold = std::atoi(tokens[0].c_str()), scroll = std::atoi(tokens[1].c_str()),
        steps = std::atoi(tokens[2].c_str());
    EXPECT_GE(hold, 0);
    EXPECT_GT(scroll, 0);
    // 20 pixels a step past 500: the 2000-pixel strip must get well into view and not run far past its end.
    int distance = 20 * steps + 500;
    EXPECT_GE(distance, 2000);
    EXPECT_LE(distance, 2480);
    // The music starts after the fade-in and must last through the hold, the
    // scroll and the 66-frame fade-out (32 ms frames), ending soon after.
    double shown = (hold + scroll + 66) * 0.032;
    double music = SecondsOf("roll/roll.ogg");
    EXPECT_GE(music, shown);
    EXPECT_LE(music, shown + 4.0) << "the screen would stay black too long waiting for the music";
}

}  // namespace
