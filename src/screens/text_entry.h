// text_entry.h -- a line of text being edited, by keyboard or by joypad.
//
// The keyboard types at the caret; a joypad, which has no letters, changes the
// letter under the caret a step at a time through the printable characters,
// as arcade games take names. The caret stands on a letter, or on an empty
// cell: always the one after the last letter, and one left where the joypad
// stepped a letter away (an empty cell holds nothing and is gone when the
// caret moves on).
#pragma once
#include <cstddef>
#include <string>

struct TextEntry {
    std::string text;
    size_t caret = 0;       // the letter under the caret, or text.size()
    bool emptyCell = true;  // the caret is on an empty cell before text[caret]
    size_t maxLength = 0;
};

// Starts editing `text` with the caret after its last letter.
void StartTextEntry(TextEntry& entry, const std::string& text, size_t maxLength);
// Types `typed` at the caret; what is not printable ASCII is dropped, as is
// what would go beyond the longest text. False when anything was dropped.
bool TypeText(TextEntry& entry, const std::string& typed);
// Backspace and Delete.
void EraseBeforeCaret(TextEntry& entry);
void EraseAtCaret(TextEntry& entry);
// Moves the caret `step` letters (-1 left, +1 right), staying within the text
// and the empty cell after it.
void MoveCaret(TextEntry& entry, int step);
void MoveCaretToStart(TextEntry& entry);
void MoveCaretToEnd(TextEntry& entry);
// The joypad's Up (+1) and Down (-1): the letter under the caret becomes the
// next or the one before in the joypad's order of letters; before the first
// and after the last is the empty cell, which takes the letter away. On an
// empty cell a letter is put in. False when the text is as long as it may be.
bool StepLetter(TextEntry& entry, int step);
// The joypad's order: small letters, digits and what addresses need first,
// then capitals and the rest of printable ASCII.
extern const char kLetterOrder[];
