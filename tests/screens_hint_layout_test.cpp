// screens_hint_layout_test.cpp -- how a hint that names keys is laid out: the
// default keys leave every piece where the generator drew it, other names
// move what follows and stay centred, right- or left-aligned as the hint
// was; a name too long first closes up wide gaps, then is cut short; a
// paragraph re-breaks its lines; key caps grow with their legends; and the
// hint book reads back what was written and refuses what is malformed.
#include <gtest/gtest.h>

#include "screens/hint_layout.h"

namespace {

// A lettering of even letters: every glyph advances 10 with ink from 1 to 9;
// a space advances 4.
HintType EvenType() {
    HintType type;
    type.cellWidth = type.cellHeight = 12;
    type.space = 4;
    // The empty column on either side of the ink makes ink bounds differ from pen positions
    // wherever a key stands at the end of a line.
    for (int g = 0; g < kHintGlyphCount; ++g) {
        type.advance[g] = 10;
        type.inkLeft[g] = 1;
        type.inkRight[g] = 9;
    }
    return type;
}

// A drawn piece whose ink reaches to the end of its advance. The gap is the space before the
// piece, not after it.
HintItem Text(int advance, int gap) {
    HintItem item;
    item.advance = advance;
    item.inkRight = advance;
    item.gap = gap;
    return item;
}

// No width is set here, because a key's width follows from the name bound to its action when the
// hint is laid out. With upper set, "Space" is shown as "SPACE".
HintItem Key(int action, int gap, bool upper = false) {
    HintItem item;
    item.kind = HintItemKind::Key;
    item.action = action;
    item.upper = upper;
    item.gap = gap;
    return item;
}

// The names are looked up by action number, so their order has to agree with kHintShot,
// kHintSecond and kHintPause.
std::vector<std::string> Keys(const std::string& shot = "Z", const std::string& second = "X") {
    return {"Up", "Down", "Left", "Right", shot, second, "Escape"};
}

constexpr int kShot = kHintShot, kSecond = kHintSecond, kPause = kHintPause;

// "PRESS  {SHOT}  TO START" centred on 100: pieces 50 and 80 wide, the key between gaps of 8.
HintBook Prompt(int maxWidth) {
    HintBook book;
    book.types.push_back(EvenType());
    Hint hint;
    hint.name = "prompt";
    hint.align = HintAlign::Centre;
    hint.anchor = 100;
    hint.maxWidth = maxWidth;
    hint.items = {Text(50, 0), Key(kShot, 8, true), Text(80, 8)};
    book.hints.push_back(hint);
    return book;
}

}  // namespace

TEST(ScreensHintLayout, KeyNamesMoveWhatFollowsAndTheWholeStaysAligned) {
    const struct {
        const char* name;
        HintAlign align;
        std::string shot;
        std::vector<int> x;   // pen of each item
        std::string shown;    // the key as shown
        int inkLeft, inkRight;
    } cases[] = {
        // Pieces 50 + 8 + 10 + 8 + 80 = 156 pen columns; the key's ink runs 1 to 9 of its 10.
        {"centred, one letter", HintAlign::Centre, "Z", {22, 80, 98}, "Z", 22, 178},
        {"centred, a longer name, upper-cased", HintAlign::Centre, "Space", {2, 60, 118}, "SPACE", 2, 198},
        {"left-aligned: the ink starts at the anchor", HintAlign::Left, "Space", {100, 158, 216}, "SPACE", 100, 296},
        {"right-aligned: the ink ends at the anchor", HintAlign::Right, "Space", {-96, -38, 20}, "SPACE", -96, 100},
        {"no key bound", HintAlign::Centre, "", {22, 80, 98}, "-", 22, 178},
    };
    // For "Space" the key is 50 wide and the whole 50 + 8 + 50 + 8 + 80 = 196. Centred on 100 it
    // starts at 100 - 98 = 2, which puts the key at 60 and the last piece at 118. An unbound key
    // is shown as "-", one glyph wide like "Z", so nothing moves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HintBook book = Prompt(1000);
        book.hints[0].align = c.align;
        const HintLayout layout = LayOutHint(book, book.hints[0], Keys(c.shot));
        ASSERT_EQ(layout.items.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(layout.items[i].x, c.x[i]) << "item " << i;
        EXPECT_EQ(layout.items[1].text, c.shown);
        EXPECT_EQ(layout.inkLeft, c.inkLeft);
        EXPECT_EQ(layout.inkRight, c.inkRight);
        EXPECT_EQ(layout.lines, 1);
    }
}

TEST(ScreensHintLayout, ATooLongNameClosesUpWideGapsFirstThenIsCutShort) {
    const struct {
        const char* name;
        int maxWidth;
        std::string shown;
        int gapBefore, gapAfter;  // between the pieces and the key, as laid out
    } cases[] = {
        {"room enough", 300, "LEFT SHIFT", 8, 8},
        // 50 + 8 + 94 + 8 + 80 = 240 wide: the gaps give up to a space's width (4 each).
        {"the gaps close up", 232, "LEFT SHIFT", 4, 4},
        {"they do not go below a space", 231, "LEFT SH..", 4, 4},
        {"cut as far as it must", 180, "LE..", 4, 4},
        {"one letter always stays", 50, "L..", 4, 4},
    };
    // "LEFT SHIFT" is nine letters and a space, 94 wide. With both gaps at 4 the hint needs 232.
    // At 231 the name must shrink: "LEFT SHI.." would still be 94 wide, while "LEFT SH.." is 84
    // and gives 222. At 180 the pieces and gaps leave 42 for the name, enough for "LE.." at 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HintBook book = Prompt(c.maxWidth);
        const HintLayout layout = LayOutHint(book, book.hints[0], Keys("Left Shift"));
        EXPECT_EQ(layout.items[1].text, c.shown);
        EXPECT_EQ(layout.items[1].x - (layout.items[0].x + 50), c.gapBefore);
        // The key's end is measured from the text as shown, since a shortened name takes less room
        // than the bound one.
        EXPECT_EQ(layout.items[2].x - (layout.items[1].x + HintTextAdvance(book.types[0], c.shown)), c.gapAfter);
        // One letter and the dots are the least a name can shrink to. That hint is 168 wide and
        // cannot meet its limit of 50.
        if (c.shown != "L..") {
            EXPECT_LE(layout.inkRight - layout.inkLeft, c.maxWidth);
        }
    }
}

TEST(ScreensHintLayout, ManyKeysInALineLoseTheirLongestNameFirst) {
    HintBook book = Prompt(150);
    // "KEYPAD ENTER" is 114 wide and "TAB" 30, so the line takes 114 + 4 + 20 + 4 + 30 = 172
    // against 150. The gaps are already a space wide and have nothing to give, so a name has to be
    // cut.
    book.hints[0].items = {Key(kShot, 0, true), Text(20, 4), Key(kSecond, 4, true)};
    const HintLayout layout = LayOutHint(book, book.hints[0], Keys("Keypad Enter", "Tab"));
    EXPECT_EQ(layout.items[2].text, "TAB");
    // Only the dots at the end are checked, not how many letters are left before them.
    EXPECT_EQ(layout.items[0].text.substr(layout.items[0].text.size() - 2), "..");
    EXPECT_LE(layout.inkRight - layout.inkLeft, 150);
}

TEST(ScreensHintLayout, AParagraphBreaksItsLinesAgainAroundALongName) {
    // "Hold {shot} and its beam": words of 40, the key, 30, 20, 20; lines of at most 100.
    HintBook book;
    book.types.push_back(EvenType());
    Hint hint;
    hint.name = "paragraph";
    hint.anchor = 10;
    hint.top = 5;
    hint.wrap = 100;
    hint.maxWidth = 100;
    hint.lineHeight = 19;
    hint.maxLines = 2;
    hint.items = {Text(40, 0), Key(kShot, 4), Text(30, 4), Text(20, 4), Text(20, 4)};
    book.hints.push_back(hint);
    const struct {
        const char* name;
        std::string shot;
        std::vector<int> lines;  // line of each item
        std::string shown;
    } cases[] = {
        {"the default key: as drawn", "Z", {0, 0, 0, 1, 1}, "Z"},
        {"a longer name pushes the words after it down", "Space", {0, 0, 1, 1, 1}, "Space"},
        {"a name that would need a third line is cut", "Keypad Backspace", {0, 0, 1, 1, 1}, "Key.."},
    };
    // With "Z" the first line is 40 + 4 + 10 + 4 + 30 = 88, and the next word would make it 112.
    // "Space" makes the first two items 94, so the 30 moves down and the second line is 78. With
    // "Keyp.." the key itself would drop to the second line and push the last words to a third;
    // "Key.." still fits beside the first word.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HintLayout layout = LayOutHint(book, book.hints[0], Keys(c.shot));
        ASSERT_EQ(layout.items.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(layout.items[i].y, 5 + 19 * c.lines[i]) << "item " << i;
            // An item that opens a line stands at the anchor itself: its gap of 4 is dropped
            // there.
            if (i == 0 || c.lines[i] != c.lines[i - 1]) {
                EXPECT_EQ(layout.items[i].x, 10) << "item " << i << " begins a line";
            }
        }
        EXPECT_EQ(layout.items[1].text, c.shown);
        EXPECT_LE(layout.lines, 2);
        EXPECT_LE(layout.inkRight - layout.inkLeft, 100);
    }
}

TEST(ScreensHintLayout, AKeyCapGrowsWithItsLegendAndShortensEscape) {
    HintBook book;
    book.types = {EvenType(), EvenType()};
    // The two types differ in width so that the cap's width shows which one its legend was
    // measured in.
    for (int g = 0; g < kHintGlyphCount; ++g) {  // the small legend type: narrower letters
        book.types[1].advance[g] = 7;
        book.types[1].inkRight[g] = 6;
    }
    HintCap cap;
    cap.middle = 1;
    cap.minWidth = 30;
    cap.padding = 16;
    cap.large = 0;
    cap.small = 1;
    book.caps.push_back(cap);
    Hint hint;
    hint.name = "control";
    hint.anchor = 41;
    hint.maxWidth = 600;
    HintItem key;
    key.kind = HintItemKind::Cap;
    key.action = kPause;
    hint.items = {key, Text(60, 13)};
    book.hints.push_back(hint);
    const struct {
        const char* name;
        std::string pause;
        std::string legend;
        int width;
    } cases[] = {
        {"one letter: the large type, the narrowest cap", "P", "P", 30},
        {"Escape as keyboards print it", "Escape", "Esc", 35},  // ink 1 to 20, plus 16
        {"a long name", "Left Shift", "Left Shift", 81},
    };
    // A cap is as wide as its legend's ink plus 16, but at least 30. "P" has 8 of ink, which gives
    // 24 and is raised to 30. "Left Shift" in the small type has ink from 1 to 66, so 65 + 16 =
    // 81.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = Keys();
        keys[kPause] = c.pause;
        const HintLayout layout = LayOutHint(book, book.hints[0], keys);
        EXPECT_EQ(layout.items[0].text, c.legend);
        EXPECT_EQ(layout.items[0].x, 41);
        EXPECT_EQ(layout.items[0].width, c.width);
        EXPECT_EQ(layout.items[1].x, 41 + c.width + 13) << "the words keep their distance from the cap";
        // A legend of one character uses the cap's large type, number 0 here, and a longer one the
        // small type, number 1.
        EXPECT_EQ(HintCapType(book.caps[0], c.legend), c.legend.size() == 1 ? 0 : 1);
    }
}

TEST(ScreensHintLayout, TheBookReadsBackWhatWasWrittenAndRefusesWhatIsMalformed) {
    HintBook book = Prompt(300);
    book.types[0].sheetY = 7;
    book.types[0].advance[5] = 13;
    // A half is exact in binary, so the anchor can be compared for equality after its trip through
    // text.
    book.hints[0].anchor = 245.5f;
    book.hints[0].items[0].x = 3;
    book.hints[0].items[0].pen = 2;
    HintCap cap;
    cap.middle = 14;
    cap.minWidth = 30;
    // The keycap added below needs this cap in the book, since the parser refuses a keycap that
    // names no cap.
    book.caps.push_back(cap);
    HintItem keycap;
    keycap.kind = HintItemKind::Cap;
    keycap.action = kSecond;
    book.hints[0].items.push_back(keycap);
    const std::string text = FormatHintBook(book);
    HintBook read;
    std::string error;
    ASSERT_TRUE(ParseHintBook(text, read, error)) << error;
    // Formatting what was read and comparing the texts covers every field the text carries,
    // without comparing the structures one by one.
    EXPECT_EQ(FormatHintBook(read), text);
    ASSERT_NE(FindHint(read, "prompt"), nullptr);
    EXPECT_EQ(FindHint(read, "prompt")->anchor, 245.5f);
    EXPECT_EQ(FindHint(read, "elsewhere"), nullptr);

    // Lifts one valid type line, with its line break, out of the written text. The bad hints and
    // keys below are put after it, so that they are refused for their own fault and not for a
    // missing type.
    const size_t typeAt = text.find("\ntype ") + 1;
    const std::string type = text.substr(typeAt, text.find('\n', typeAt) - typeAt + 1);
    const struct {
        std::string text;
        const char* error;
    } bad[] = {
        {"  key 0 shot plain\n", "line 1: key before any hint"},
        {type + "hint h 0 centre 1 0 100 0 0 0\n  key 0 jump plain\n", "line 3: a bad key"},
        {type + "hint h 0 centre 1 0 100 0 0 0\n  key 0 shot loud\n", "line 3: a key is upper or plain"},
        {type + "hint h 0 centre 1 0 100 0 0 0\n  keycap 0 shot 0\n", "line 3: a keycap names no cap"},
        {type + "hint h 1 centre 1 0 100 0 0 0\n", "line 2: a bad hint"},
        {type + "hint h 0 middle 1 0 100 0 0 0\n", "line 2: a bad hint"},
        {"type 0 12 12 0 4 1 2\n", "line 1: a bad type"},
        {"# fine\nglyphs 3\n", "line 2: unknown 'glyphs'"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_FALSE(ParseHintBook(b.text, read, error));
        EXPECT_EQ(error, b.error);
    }
}
