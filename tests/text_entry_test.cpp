// text_entry_test.cpp -- typing a line by keyboard and by joypad: what each
// sequence of keys leaves and where the caret stands; and text set in lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/lettering.h"
#include "screens/text_entry.h"

namespace {

// One step: "<" ">" caret left/right, "^" "v" the joypad's Up/Down, "[" "]"
// Home/End, "B" Backspace, "D" Delete; anything else after '=' is typed.
void Apply(TextEntry& e, const std::string& step) {
    // Commands are matched as whole strings, so "=<" types a "<" instead of moving the caret.
    // substr(1) drops the leading '='.
    if (step == "<") MoveCaret(e, -1);
    else if (step == ">") MoveCaret(e, 1);
    else if (step == "^") StepLetter(e, 1);
    else if (step == "v") StepLetter(e, -1);
    else if (step == "[") MoveCaretToStart(e);
    else if (step == "]") MoveCaretToEnd(e);
    else if (step == "B") EraseBeforeCaret(e);
    else if (step == "D") EraseAtCaret(e);
    else TypeText(e, step.substr(1));
}

// One editing session: the text it starts from, the steps applied in order, and the state they
// must leave.
struct EditCase {
    const char* what;
    const char* start;
    std::vector<std::string> steps;
    const char* text;
    size_t caret;
    // Needed beside caret, because the index alone is ambiguous. With text "b" and caret 0, false
    // means the caret is on the b, and true means it is on a blank cell before it.
    bool emptyCell;
};

}  // namespace

// An example traced: "bac" with "[", ">" puts the caret on the a; "v" steps below the first
// letter, leaving "bc" with an empty cell at 1; "=z" fills that cell, giving "bzc" with the caret
// at 2 on the c.
TEST(TextEntryTest, EachSequenceLeavesItsTextAndCaret) {
    const EditCase cases[] = {
        {"typing goes in at the caret", "ace", {"[", "=r"}, "race", 1, false},
        {"the caret starts after the last letter", "ace", {"=s"}, "aces", 4, true},
        {"Backspace takes the letter before the caret", "ace", {"<", "B"}, "ae", 1, false},
        {"Delete takes the letter under it", "abc", {"[", "D"}, "bc", 0, false},
        {"Delete on the end's empty cell does nothing", "abc", {"D"}, "abc", 3, true},
        {"Right stops on the empty cell after the text", "ab", {"[", ">", ">", ">"}, "ab", 2, true},
        {"Left stops on the first letter", "ab", {"<", "<", "<"}, "ab", 0, false},
        {"the joypad puts a letter on the empty cell", "ac", {"^"}, "aca", 2, false},
        {"... from the end of the order going down", "", {"v"}, "~", 0, false},
        {"the joypad steps through the letters", "", {"^", "^", "^", ">", "^"}, "ca", 1, false},
        {"... small letters run on to digits", "z", {"<", "^"}, "0", 0, false},
        {"stepping below the first letter takes it away", "ab", {"[", "v"}, "b", 0, true},
        {"... and the caret moves on to the next letter", "ab", {"[", "v", ">"}, "b", 0, false},
        {"the empty cell goes when the caret moves back", "bac", {"[", ">", "v", "<"}, "bc", 0, false},
        {"typing fills the empty cell the joypad left", "bac", {"[", ">", "v", "=z"}, "bzc", 2, false},
        {"what is not printable is dropped", "", {"=a\tb\xc3\xa9"}, "ab", 2, true},
        {"nothing goes beyond the longest text", "abcdefghijklmnop", {"=q", "^"}, "abcdefghijklmnop", 16, true},
        {"Home on an empty text stays on the empty cell", "", {"["}, "", 0, true},
    };
    for (const EditCase& c : cases) {
        TextEntry e;
        // The limit of 16 is exactly the length of "abcdefghijklmnop", so that row starts full.
        StartTextEntry(e, c.start, 16);
        for (const std::string& step : c.steps) Apply(e, step);
        EXPECT_EQ(e.text, c.text) << c.what;
        EXPECT_EQ(e.caret, c.caret) << c.what;
        EXPECT_EQ(e.emptyCell, c.emptyCell) << c.what;
    }
}

TEST(TextEntryTest, TypingSaysWhenSomethingWasDropped) {
    TextEntry e;
    // One place is left: d takes it and e is refused. The joypad is refused too, since a letter on
    // the end's empty cell would be the fifth.
    StartTextEntry(e, "abc", 4);
    EXPECT_TRUE(TypeText(e, "d"));
    EXPECT_FALSE(TypeText(e, "e"));
    EXPECT_FALSE(StepLetter(e, 1));
    EXPECT_EQ(e.text, "abcd");
}

TEST(TextEntryTest, TheJoypadOrderHoldsEveryPrintableCharacterOnce) {
    const std::string order = kLetterOrder;
    // From space (32) to '~' (126) is 95 characters.
    EXPECT_EQ(order.size(), static_cast<size_t>('~' - ' ' + 1));
    // find and rfind agree when a character appears no more than once. The loop ends at 127, which
    // still fits a signed char.
    for (char c = ' '; c <= '~'; ++c) EXPECT_EQ(order.find(c), order.rfind(c)) << c;
}

TEST(LetteringTest, WrapsAtSpacesBreaksLongWordsAndCutsWhatDoesNotFit) {
    Lettering lettering;  // every letter 9 columns of ink (8 with the overlap), a space 5
    // Equal widths make the breaks easy to work out: eleven letters take about 88 of the 90
    // columns and a twelfth would not fit, so the long word splits after k.
    for (int& width : lettering.inkWidth) width = 9;
    lettering.space = 5;
    struct Case {
        const char* text;
        int maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"run 12 rejected", 3, {"run 12", "rejected"}},
        {"  ab  cd  ", 3, {"ab  cd"}},
        {"abcdefghijklmnop", 3, {"abcdefghijk", "lmnop"}},
        {"one two three four five six", 2, {"one two", "three fou.."}},
        {"", 3, {}},
    };
    // When the lines run out, the last one is shortened until two dots fit: "three fou.." takes
    // about 85 columns, while keeping the r would need 93. Spaces at the ends are dropped, but
    // those inside a line stay.
    for (const Case& c : cases) EXPECT_EQ(WrapText(lettering, c.text, 90, c.maxLines), c.lines) << c.text;
}
