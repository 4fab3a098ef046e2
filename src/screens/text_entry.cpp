// text_entry.cpp -- editing a line of text at its caret.
#include "screens/text_entry.h"

#include <cstring>

// Edits one line of text for two kinds of input: typed characters go in at the caret, while joypad
// steps walk a letter through this table. Both share the caret and the empty-cell flag, and the
// rule that a caret at the end of the text is on an empty cell.
const char kLetterOrder[] =
    "abcdefghijklmnopqrstuvwxyz0123456789.:/-_ ABCDEFGHIJKLMNOPQRSTUVWXYZ!\"#$%&'()*+,;<=>?@[\\]^`{|}~";

namespace {

// Leaves out the terminating zero, so valid indexes run from 0 to kLetterCount - 1.
constexpr int kLetterCount = sizeof kLetterOrder - 1;

int LetterIndex(char c) {
    // strchr would find the terminator for a zero character and give an index past the last
    // letter.
    const char* at = c == '\0' ? nullptr : std::strchr(kLetterOrder, c);
    return at ? static_cast<int>(at - kLetterOrder) : -1;
}

// Restores the end-of-text rule after an edit or move; an empty cell in the middle is left as it
// is.
void Settle(TextEntry& entry) {
    if (entry.caret >= entry.text.size()) {
        entry.caret = entry.text.size();
        entry.emptyCell = true;
    }
}

}  // namespace

void StartTextEntry(TextEntry& entry, const std::string& text, size_t maxLength) {
    entry.text = text.substr(0, maxLength);
    entry.maxLength = maxLength;
    MoveCaretToEnd(entry);
}

bool TypeText(TextEntry& entry, const std::string& typed) {
    bool all = true;
    for (char c : typed) {
        if (c < ' ' || c > '~' || entry.text.size() >= entry.maxLength) {
            all = false;
            continue;
        }
        entry.text.insert(entry.caret, 1, c);
        ++entry.caret;
    }
    if (entry.caret < entry.text.size()) entry.emptyCell = false;
    Settle(entry);
    return all;
}

void EraseBeforeCaret(TextEntry& entry) {
    if (entry.caret == 0) return;
    // Caret and text shrink together, so the caret keeps its place before the same letter.
    entry.text.erase(--entry.caret, 1);
}

void EraseAtCaret(TextEntry& entry) {
    if (entry.emptyCell || entry.caret >= entry.text.size()) return;
    entry.text.erase(entry.caret, 1);
    Settle(entry);
}

void MoveCaret(TextEntry& entry, int step) {
    if (step < 0) {
        if (entry.caret > 0) --entry.caret;
        entry.emptyCell = false;
    } else if (step > 0) {
        // From an empty cell the caret moves onto the letter after it.
        if (!entry.emptyCell) ++entry.caret;
        entry.emptyCell = false;
    }
    if (entry.text.empty()) entry.emptyCell = true;
    Settle(entry);
}

void MoveCaretToStart(TextEntry& entry) {
    entry.caret = 0;
    entry.emptyCell = entry.text.empty();
}

void MoveCaretToEnd(TextEntry& entry) {
    entry.caret = entry.text.size();
    entry.emptyCell = true;
}

bool StepLetter(TextEntry& entry, int step) {
    if (entry.emptyCell) {
        if (entry.text.size() >= entry.maxLength) return false;
        entry.text.insert(entry.caret, 1, kLetterOrder[step > 0 ? 0 : kLetterCount - 1]);
        entry.emptyCell = false;
        return true;
    }
    // A character not in the table has index -1: up turns it into the first letter, down removes
    // it.
    const int next = LetterIndex(entry.text[entry.caret]) + (step > 0 ? 1 : -1);
    if (next < 0 || next >= kLetterCount) {
        entry.text.erase(entry.caret, 1);
        entry.emptyCell = true;
        return true;
    }
    entry.text[entry.caret] = kLetterOrder[next];
    return true;
}
