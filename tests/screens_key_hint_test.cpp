// screens_key_hint_test.cpp -- the generated hints that name keys, drawn by
// the game's key-hint drawer: each names the bound key with its own
// lettering's glyph, keeps to its place on its screen with any key however
// long its name, blends as one picture when it fades, and the title's marks
// make way for a long name and stand where they always stood otherwise.
#include <filesystem>

#include "frame/draw_helpers.h"
#include "options/options.h"
#include "screens/key_hint.h"
#include "screens/title_screen.h"
#include "screens_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltRes = fs::path(ZORVATTO_BINARY_DIR) / "data/res";

// Where a hint is drawn and the rectangle its ink must keep to, whatever the keys.
struct HintPlace {
    const char* stem;  // under data/res
    const char* name;
    float x, y;        // the drawing origin, as its screen passes it
    int left, top, right, bottom;
};

const HintPlace kPlaces[] = {
    {"title/titlehints", "title.prompt", 80, 400, 20, 400, 620, 440},
    {"config/confighints", "config.2", 74.5f, 156, 20, 154, 620, 181},
    {"config/confighints", "config.3", 74.5f, 214, 20, 212, 620, 239},
    {"score/scorehints", "score.footer", 71, 400, 10, 400, 630, 426},
    {"score/scorehints", "score.hint", 71, 428, 10, 428, 630, 454},
    // Inside the export panel (90 to 550).
    {"score/exporthints", "export.cancelHint", 100, 294, 92, 294, 548, 318},
    {"score/exporthints", "export.closeHint", 100, 294, 92, 294, 548, 318},
    {"replay/replayhints", "replay.small", 67, 153, 20, 185, 620, 209},
    {"replay/replayhints", "demo.small", 67, 153, 20, 277, 620, 313},
    // The how-to page's left column ends before THE BEAM's at 330; the beam's words end above BANKING.
    {"title/pagehints", "howto.shotKey", 0, 0, 36, 188, 325, 224},
    {"title/pagehints", "howto.secondKey", 0, 0, 36, 228, 325, 264},
    {"title/pagehints", "howto.pauseKey", 0, 0, 36, 268, 325, 304},
    {"title/pagehints", "howto.beamText", 0, 0, 328, 152, 620, 220},
    {"title/pagehints", "howto.next", 0, 0, 320, 446, 616, 470},
    // Right of the purpose page's closing words.
    {"title/pagehints", "purpose.next", 0, 0, 320, 446, 616, 470},
};

uint32_t& Pixel(int x, int y) { return BackBuffer().pixels[y * BackBuffer().pitch + x]; }

constexpr uint32_t kGround = 0x010203;  // a colour no hint draws

void ClearScreen() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) Pixel(x, y) = kGround;
}

// The rectangle of what was drawn since ClearScreen; right and bottom exclusive.
struct Box {
    int left = 640, top = 480, right = 0, bottom = 0;
};
Box Drawn() {
    Box box;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((Pixel(x, y) & 0xffffff) != kGround) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Every key bound to `name`, or the defaults.
void BindEveryKey(const char* name) {
    options = DefaultOptions();
    if (name)
        for (int& key : options.keys) key = KeyIdFromName(name);
}

// True when every opaque texel of `cell` shows on the screen with its corner at (x, y).
bool ShowsCell(ImageHandle cell, int x, int y) {
    int opaque = 0;
    for (int j = 0; j < cell->height; ++j)
        for (int i = 0; i < cell->width; ++i) {
            const uint32_t texel = cell->sheet->argb[(cell->y + j) * cell->sheet->width + cell->x + i];
            if (!(texel >> 24)) continue;
            ++opaque;
            if ((Pixel(x + i, y + j) & 0xffffff) != (texel & 0xffffff)) return false;
        }
    return opaque > 0;
}

struct ScreensKeyHint : ScreensFixture {
    Options saved = options;
    void SetUp() override {
        ScreensFixture::SetUp();
        for (const char* folder : {"title", "config", "score", "replay"}) {
            fs::create_directories(fs::path("data/res") / folder);
            for (const auto& entry : fs::directory_iterator(kBuiltRes / folder))
                fs::copy_file(entry.path(), fs::path("data/res") / folder / entry.path().filename());
        }
    }
    void TearDown() override {
        options = saved;
        ScreensFixture::TearDown();
    }
};

}  // namespace

TEST_F(ScreensKeyHint, EveryHintKeepsToItsPlaceWithAnyKey) {
    for (const char* keys : {static_cast<const char*>(nullptr), "A", "Left Shift", "Keypad Backspace"}) {
        BindEveryKey(keys);
        for (const HintPlace& place : kPlaces) {
            SCOPED_TRACE(std::string(place.name) + " with " + (keys ? keys : "the default keys"));
            KeyHints hints;
            LoadKeyHints((std::string("data/res/") + place.stem).c_str(), hints);
            ASSERT_NE(FindHint(hints.book, place.name), nullptr);
            ClearScreen();
            const KeyHintExtent ink = DrawKeyHint(hints, place.name, place.x, place.y, 255);
            const Box box = Drawn();
            EXPECT_LT(box.left, box.right) << "nothing drawn";
            EXPECT_GE(box.left, place.left);
            EXPECT_GE(box.top, place.top);
            EXPECT_LE(box.right, place.right);
            EXPECT_LE(box.bottom, place.bottom);
            EXPECT_LE(ink.right - ink.left, box.right - box.left);
            ReleaseKeyHints(hints);
        }
    }
}

TEST_F(ScreensKeyHint, ThePromptNamesTheShotKeyWithItsOwnLetters) {
    KeyHints hints;
    LoadKeyHints("data/res/title/titlehints", hints);
    const Hint* prompt = FindHint(hints.book, "title.prompt");
    ASSERT_NE(prompt, nullptr);
    const struct {
        const char* key;
        std::string letters;  // as the prompt shows them, in capitals
    } cases[] = {{"Z", "Z"}, {"A", "A"}, {"Space", "SPACE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        options = DefaultOptions();
        options.keys[kActionShot] = KeyIdFromName(c.key);
        ClearScreen();
        DrawKeyHint(hints, "title.prompt", 80, 400, 255);
        std::vector<std::string> names;
        for (int key : options.keys) names.push_back(KeyNameOf(key));
        const HintLayout layout = LayOutHint(hints.book, *prompt, names);
        const HintType& type = hints.book.types[prompt->type];
        int found = 0;
        for (const PlacedHintItem& placed : layout.items) {
            if (prompt->items[placed.item].kind != HintItemKind::Key) continue;
            EXPECT_EQ(placed.text, c.letters);
            int pen = 80 + placed.x;
            for (char letter : placed.text) {
                const int g = letter - kHintFirstGlyph;
                EXPECT_TRUE(ShowsCell(hints.glyphs[prompt->type][g], pen - type.pen, 400 + placed.y))
                    << "no " << letter << " where the prompt sets it";
                pen += type.advance[g];
                ++found;
            }
        }
        EXPECT_EQ(found, static_cast<int>(c.letters.size()));
    }
    ReleaseKeyHints(hints);
}

TEST_F(ScreensKeyHint, AFadingHintBlendsOnceAsAWhole) {
    // Long names overlap their letters' outlines: drawn letter by letter at
    // half opacity, the overlaps would come out darker than the rest.
    KeyHints hints;
    LoadKeyHints("data/res/replay/replayhints", hints);
    BindEveryKey("Left Shift");
    ClearScreen();
    DrawKeyHint(hints, "replay.small", 67, 153, 255);
    std::vector<uint32_t> full(BackBuffer().pixels, BackBuffer().pixels + 480 * BackBuffer().pitch);
    ClearScreen();
    DrawKeyHint(hints, "replay.small", 67, 153, 128);
    int checked = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t whole = full[y * BackBuffer().pitch + x] & 0xffffff;
            if (whole == kGround) continue;
            ++checked;
            for (int shift : {0, 8, 16}) {
                const int expected = ((whole >> shift & 255) * 128 + (kGround >> shift & 255) * 127) / 255;
                ASSERT_NEAR(static_cast<int>(Pixel(x, y) >> shift & 255), expected, 1) << "at " << x << ", " << y;
            }
        }
    EXPECT_GT(checked, 1000);
    ReleaseKeyHints(hints);
}

TEST_F(ScreensKeyHint, TheTitlesMarksMakeWayForALongName) {
    // The title as the game shows it, its prompt on in attract frame 10 (program frames 140 to 149 light it).
    WritePicture("data/res/title/title.jpg", 640, 480, kBlack, {});
    ImageHandle sheet = LoadKeyedImage("data/res/title/menu.png");
    ImageHandle marks[2] = {CutCell(sheet, 0, 0, 24, 40), CutCell(sheet, 24, 0, 24, 40)};
    KeyHints hints;
    LoadKeyHints("data/res/title/titlehints", hints);
    for (const char* key : {"Z", "Keypad Backspace"}) {
        SCOPED_TRACE(key);
        options = DefaultOptions();
        options.keys[kActionShot] = KeyIdFromName(key);
        start = frameCounter;
        uint32_t lit = 0;
        while ((start + lit + 1) / 10 % 2 != 0 || lit < 16) ++lit;  // a fade-in (15) and a lit attract frame
        CaptureFrames({lit});
        Script({{lit + 2, "ESC"}, {lit + 3, "-"}, {lit + 5, "DOWN"}, {lit + 6, "-"}, {lit + 7, "Z"}, {lit + 8, "-"}});
        RunTitleScreen();
        returnToTitle = 0;
        const PixelSheet picture = Captured(lit);
        ClearScreen();
        const KeyHintExtent ink = DrawKeyHint(hints, "title.prompt", 80, 400, 255);
        auto shows = [&](ImageHandle mark, int x) {
            for (int j = 0; j < 40; ++j)
                for (int i = 0; i < 24; ++i) {
                    const uint32_t texel = mark->sheet->argb[(mark->y + j) * mark->sheet->width + mark->x + i];
                    if ((texel >> 24) && (picture.argb[(400 + j) * 640 + x + i] & 0xffffff) != (texel & 0xffffff))
                        return false;
                }
            return true;
        };
        if (std::string(key) == "Z") {
            EXPECT_TRUE(shows(marks[0], 116)) << "the left mark where it always stood";
            EXPECT_TRUE(shows(marks[1], 500)) << "the right mark where it always stood";
        } else {
            EXPECT_TRUE(shows(marks[0], ink.left - 36));
            EXPECT_TRUE(shows(marks[1], ink.right + 12));
            EXPECT_GE(ink.left - 36, 0);
            EXPECT_LE(ink.right + 12 + 24, 640);
            EXPECT_LT(ink.left - 36, 116);
        }
    }
    ReleaseKeyHints(hints);
    for (ImageHandle mark : marks) ReleaseImage(mark);
    ReleaseImage(sheet);
}
