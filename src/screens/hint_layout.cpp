// hint_layout.cpp -- reading and writing hint books, and laying hints out.
#include "screens/hint_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

// Indexed by HintAction, so the order must follow that enum. FormatHintBook writes these words and
// ActionIndex looks them up again, so changing one makes books already written unreadable.
const char* const kHintActionNames[kHintActionCount] = {"up", "down", "left", "right", "shot", "second", "pause"};

namespace {

// The unsigned cast keeps bytes above 127 from turning negative; they fall outside the range and
// become '?', as does a space, which callers must handle first. 'A' gives 65 - 33 = 32.
int GlyphIndex(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kHintFirstGlyph && code <= kHintLastGlyph ? code - kHintFirstGlyph : '?' - kHintFirstGlyph;
}

int ActionIndex(const std::string& name) {
    for (int a = 0; a < kHintActionCount; ++a)
        if (name == kHintActionNames[a]) return a;
    return -1;
}

const char* AlignName(HintAlign align) {
    return align == HintAlign::Left ? "left" : align == HintAlign::Centre ? "centre" : "right";
}

// An unknown word leaves `align` as it was and returns false, which ParseHintBook reports as a bad
// hint.
bool ParseAlign(const std::string& word, HintAlign& align) {
    if (word == "left") align = HintAlign::Left;
    else if (word == "centre") align = HintAlign::Centre;
    else if (word == "right") align = HintAlign::Right;
    else return false;
    return true;
}

// ---------------------------------------------------------------- layout

// A key or cap item's name as shown: the whole name or its first `kept`
// characters and "..".
struct Name {
    // `kept` equal to the length means uncut. LayOutHint starts there and lowers it one character
    // at a time, never below 1.
    std::string full;
    size_t kept = 0;
    std::string Shown() const {
        if (kept >= full.size()) return full;
        // Spaces left at the cut are dropped so that the dots join the word: "Left Shift" with 5
        // kept gives "Left ", shown as "Left..". One character stays in any case.
        std::string start = full.substr(0, kept);
        while (start.size() > 1 && start.back() == ' ') start.pop_back();
        return start + "..";
    }
};

// How far the pen moves past an item. A text piece carries its advance in the book and ignores
// `text`; a cap or key has to be measured with the name as currently shown, so it shrinks as names
// are cut.
int ItemAdvance(const HintBook& book, const Hint& hint, const HintItem& item, const std::string& text) {
    if (item.kind == HintItemKind::Text) return item.advance;
    if (item.kind == HintItemKind::Cap) return HintCapWidth(book, book.caps[item.cap], text);
    return HintTextAdvance(book.types[hint.type], text);
}

// Ink edges are counted from the item's own pen position. A cap counts as ink over its whole
// width, so lines that begin or end with a cap are aligned by the cap's edge and not by its
// legend.
void ItemInk(const HintBook& book, const Hint& hint, const HintItem& item, const std::string& text, int& left,
             int& right) {
    if (item.kind == HintItemKind::Text) {
        left = item.inkLeft;
        right = item.inkRight;
    } else if (item.kind == HintItemKind::Cap) {
        left = 0;
        right = HintCapWidth(book, book.caps[item.cap], text);
    } else {
        HintTextInk(book.types[hint.type], text, left, right);
    }
}

// Where the ink of a line `inkWidth` wide begins, as the generator's labels round it.
int AlignedInkLeft(const Hint& hint, int inkWidth) {
    // Halves round away from zero: with anchor 320 and ink 101 wide, a centred line begins at 320
    // - 50.5 = 269.5, so 270, and a right-aligned one at 219.
    const float width = static_cast<float>(inkWidth);
    switch (hint.align) {
        case HintAlign::Left:
            return static_cast<int>(std::lround(hint.anchor));
        case HintAlign::Centre:
            return static_cast<int>(std::lround(hint.anchor - width * 0.5f));
        case HintAlign::Right:
        default:
            return static_cast<int>(std::lround(hint.anchor - width));
    }
}

// Sets the items from pen 0, line by line, then shifts each finished line so that its ink meets
// the anchor. `shown` and `squeeze` are indexed like hint.items, one entry per item.
HintLayout Place(const HintBook& book, const Hint& hint, const std::vector<std::string>& shown,
                 const std::vector<int>& squeeze) {
    HintLayout layout;
    size_t lineStart = 0;
    int pen = 0, line = 0;
    auto finishLine = [&](size_t end) {
        // Without items there is no first or last one to measure, so an empty hint ends with no
        // lines.
        if (end == lineStart) return;
        int left = 0, right = 0, unused = 0;
        const PlacedHintItem& first = layout.items[lineStart];
        const PlacedHintItem& last = layout.items[end - 1];
        // Only the outer ends count: the ink start of the first item and the ink end of the last.
        // `unused` takes the other edge of each.
        ItemInk(book, hint, hint.items[first.item], first.text, left, unused);
        ItemInk(book, hint, hint.items[last.item], last.text, unused, right);
        left += first.x;
        right += last.x;
        // If the ink runs from 2 to 102 and has to begin at 270, every item of the line moves by
        // 268. Positions between the items stay as they were.
        const int shift = AlignedInkLeft(hint, right - left) - left;
        for (size_t k = lineStart; k < end; ++k) layout.items[k].x += shift;
        // The layout reports the widest line, the one Fits has to judge. The first line is taken
        // whatever its width, so the zeros it starts with are not mistaken for a line.
        if (layout.lines == 0 || right - left > layout.inkRight - layout.inkLeft) {
            layout.inkLeft = left + shift;
            layout.inkRight = right + shift;
        }
        ++layout.lines;
        lineStart = end;
    };
    for (size_t i = 0; i < hint.items.size(); ++i) {
        const HintItem& item = hint.items[i];
        const int advance = ItemAdvance(book, hint, item, shown[i]);
        const bool lineEmpty = layout.items.size() == lineStart;
        // Lines break only between items. With wrap 300, pen 250 and gap 6, an advance of 44 just
        // fits at 300 and one of 45 goes to the next line. An item too wide for any line still
        // gets placed, because an empty line takes whatever comes.
        if (!lineEmpty && hint.wrap > 0 && pen + item.gap + advance > hint.wrap) {
            finishLine(layout.items.size());
            pen = 0;
            ++line;
        } else if (!lineEmpty) {
            // The gap is added only inside a line; after a break or at the very start the item
            // stands at pen 0.
            pen += item.gap - squeeze[i];
        }
        PlacedHintItem placed;
        placed.item = static_cast<int>(i);
        placed.x = pen;
        placed.y = hint.top + line * hint.lineHeight;
        placed.text = shown[i];
        // Only caps get a width, which StampCap needs to find the right edge.
        if (item.kind == HintItemKind::Cap) placed.width = advance;
        layout.items.push_back(placed);
        pen += advance;
    }
    // The loop closes a line only when another follows, so the last one is closed here.
    finishLine(layout.items.size());
    return layout;
}

// The width limit holds for wrapped hints too. The line limit counts only with wrapping, and 0
// means no limit.
bool Fits(const Hint& hint, const HintLayout& layout) {
    if (layout.inkRight - layout.inkLeft > hint.maxWidth) return false;
    return hint.wrap == 0 || hint.maxLines == 0 || layout.lines <= hint.maxLines;
}

}  // namespace

// ---------------------------------------------------------------- names and text

std::string HintKeyName(const std::string& sdlName, bool upper) {
    // An unbound action still shows a mark, and the name is never empty for the layout.
    // Upper-casing below touches only a to z, so the bytes of other letters pass unchanged.
    if (sdlName.empty()) return "-";
    std::string name = sdlName;
    if (upper)
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string HintCapLegend(const std::string& sdlName) {
    if (sdlName == "Escape") return "Esc";
    return HintKeyName(sdlName, false);
}

// Must step the pen exactly as HintTextInk and StampName do, or names would be drawn out of line
// with what follows them.
int HintTextAdvance(const HintType& type, const std::string& text) {
    int pen = 0;
    for (char c : text) pen += c == ' ' ? type.space : type.advance[GlyphIndex(c)];
    return pen;
}

// Spaces move the pen but leave no ink, so a trailing space does not widen the result. After a
// space of 5, a glyph with ink 1 to 9 gives 6 to 14. Text without any glyph gives 0 and 0.
void HintTextInk(const HintType& type, const std::string& text, int& inkLeft, int& inkRight) {
    int pen = 0;
    bool any = false;
    inkLeft = inkRight = 0;
    for (char c : text) {
        if (c == ' ') {
            pen += type.space;
            continue;
        }
        const int g = GlyphIndex(c);
        if (!any) inkLeft = pen + type.inkLeft[g];
        inkRight = pen + type.inkRight[g];
        any = true;
        pen += type.advance[g];
    }
}

int HintCapType(const HintCap& cap, const std::string& legend) { return legend.size() == 1 ? cap.large : cap.small; }

// With padding 12 and a minimum of 28, a legend with 8 pixels of ink gets a cap of 28 and one with
// 20 pixels a cap of 32. Width follows the ink, not the pen advance.
int HintCapWidth(const HintBook& book, const HintCap& cap, const std::string& legend) {
    int left = 0, right = 0;
    HintTextInk(book.types[HintCapType(cap, legend)], legend, left, right);
    return std::max(cap.minWidth, right - left + cap.padding);
}

// The first hint of that name wins. The pointer leads into book.hints and holds only while that
// vector is unchanged; key_hint.cpp also derives the hint's index from it.
const Hint* FindHint(const HintBook& book, const std::string& name) {
    for (const Hint& hint : book.hints)
        if (hint.name == name) return &hint;
    return nullptr;
}

// Lays the hint out, tests it, gives up a little and starts again. Each round takes at least a
// pixel from a gap or a character from a name, so the loop must end.
HintLayout LayOutHint(const HintBook& book, const Hint& hint, const std::vector<std::string>& keyNames) {
    std::vector<Name> names(hint.items.size());
    for (size_t i = 0; i < hint.items.size(); ++i) {
        const HintItem& item = hint.items[i];
        if (item.kind == HintItemKind::Text) continue;
        // An action outside `keyNames` counts as unbound and gets an empty name, later shown as
        // "-". The chosen string is a temporary, kept alive by the reference until the end of this
        // pass.
        const std::string& sdl =
            item.action >= 0 && item.action < static_cast<int>(keyNames.size()) ? keyNames[item.action] : "";
        names[i].full = item.kind == HintItemKind::Cap ? HintCapLegend(sdl) : HintKeyName(sdl, item.upper);
        names[i].kept = names[i].full.size();
    }
    // Too wide a line first closes up its wide gaps (never below a space),
    // a pixel each in turn; then names are cut short.
    std::vector<int> squeeze(hint.items.size(), 0);
    const int space = book.types[hint.type].space;
    for (;;) {
        std::vector<std::string> shown(names.size());
        for (size_t i = 0; i < names.size(); ++i) shown[i] = names[i].Shown();
        HintLayout layout = Place(book, hint, shown, squeeze);
        if (Fits(hint, layout)) return layout;
        bool squeezed = false;
        // The first item is skipped because its gap is never used, and wrapped hints go straight
        // to cutting names. With a space of 8, gaps of 11 and 9 become 10 and 8, then 9 and 8,
        // then 8 and 8.
        for (size_t i = 1; i < hint.items.size() && hint.wrap == 0; ++i)
            if (hint.items[i].gap - squeeze[i] > space) {
                ++squeeze[i];
                squeezed = true;
            }
        if (squeezed) continue;
        // Cut the widest name that can still lose a character, and try again.
        int widest = -1, widestAdvance = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            // Names of one character, "-" among them, are left alone, as are the fixed pieces of
            // text.
            if (hint.items[i].kind == HintItemKind::Text || names[i].kept <= 1) continue;
            const int advance = ItemAdvance(book, hint, hint.items[i], shown[i]);
            // Width is compared in pixels as now shown, dots included. On a tie the earlier item
            // is cut.
            if (widest < 0 || advance > widestAdvance) {
                widest = static_cast<int>(i);
                widestAdvance = advance;
            }
        }
        // Nothing is left to give up, so the caller gets this layout even though it exceeds the
        // hint's limits.
        if (widest < 0) return layout;
        --names[widest].kept;
    }
}

// ---------------------------------------------------------------- the book as text

std::string FormatHintBook(const HintBook& book) {
    std::ostringstream out;
    out << "# The hints that name keys: the letterings of key names (type), the key caps (cap),\n"
           "# and each hint (hint) with its pieces of text (text), key names (key) and caps (keycap).\n"
           "# Written by the asset generator beside the sheet of the same name.\n";
    // Types go first, then caps, then hints, because the reader accepts a type or cap number only
    // if that entry has already been read.
    for (const HintType& type : book.types) {
        out << "type " << type.sheetY << ' ' << type.cellWidth << ' ' << type.cellHeight << ' ' << type.pen << ' '
            << type.space;
        for (int g = 0; g < kHintGlyphCount; ++g)
            out << ' ' << type.advance[g] << ' ' << type.inkLeft[g] << ' ' << type.inkRight[g];
        out << '\n';
    }
    for (const HintCap& cap : book.caps)
        out << "cap " << cap.sheetX << ' ' << cap.sheetY << ' ' << cap.height << ' ' << cap.end << ' ' << cap.middle
            << ' ' << cap.outside << ' ' << cap.top << ' ' << cap.minWidth << ' ' << cap.padding << ' ' << cap.large
            << ' ' << cap.largeTop << ' ' << cap.small << ' ' << cap.smallTop << '\n';
    // Fields are separated by spaces and read back word by word, so a hint's name has to be a
    // single word.
    for (const Hint& hint : book.hints) {
        out << "hint " << hint.name << ' ' << hint.type << ' ' << AlignName(hint.align) << ' ' << hint.anchor << ' '
            << hint.top << ' ' << hint.maxWidth << ' ' << hint.wrap << ' ' << hint.lineHeight << ' '
            << hint.maxLines << '\n';
        for (const HintItem& item : hint.items) {
            if (item.kind == HintItemKind::Text)
                out << "  text " << item.gap << ' ' << item.x << ' ' << item.y << ' ' << item.width << ' '
                    << item.height << ' ' << item.pen << ' ' << item.advance << ' ' << item.inkLeft << ' '
                    << item.inkRight << '\n';
            else if (item.kind == HintItemKind::Key)
                out << "  key " << item.gap << ' ' << kHintActionNames[item.action] << ' '
                    << (item.upper ? "upper" : "plain") << '\n';
            else
                out << "  keycap " << item.gap << ' ' << kHintActionNames[item.action] << ' ' << item.cap << '\n';
        }
    }
    return out.str();
}

// The book is emptied first and filled as lines are read, so after a failure it holds the entries
// read so far and should be dropped by the caller. Empty text gives an empty book and succeeds.
bool ParseHintBook(const std::string& text, HintBook& book, std::string& error) {
    book = HintBook{};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Returns false so that a caller can report and leave in one statement. `number` counts blank
    // and comment lines too, and so matches the line in an editor.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') continue;
        if (keyword == "type") {
            HintType type;
            words >> type.sheetY >> type.cellWidth >> type.cellHeight >> type.pen >> type.space;
            for (int g = 0; g < kHintGlyphCount; ++g) words >> type.advance[g] >> type.inkLeft[g] >> type.inkRight[g];
            // A failed read makes the later ones on the same stream fail too, so one test of
            // `words` covers the whole row of numbers.
            if (!words || type.cellWidth <= 0 || type.cellHeight <= 0) return fail("a bad type");
            book.types.push_back(type);
        } else if (keyword == "cap") {
            HintCap cap;
            words >> cap.sheetX >> cap.sheetY >> cap.height >> cap.end >> cap.middle >> cap.outside >> cap.top >>
                cap.minWidth >> cap.padding >> cap.large >> cap.largeTop >> cap.small >> cap.smallTop;
            const int types = static_cast<int>(book.types.size());
            // StampCap steps by `middle`, so a width of zero would keep its loop from ever ending.
            // The type numbers are used as indices without another check.
            if (!words || cap.middle <= 0 || cap.large < 0 || cap.large >= types || cap.small < 0 || cap.small >= types)
                return fail("a bad cap");
            book.caps.push_back(cap);
        } else if (keyword == "hint") {
            Hint hint;
            std::string align;
            words >> hint.name >> hint.type >> align >> hint.anchor >> hint.top >> hint.maxWidth >> hint.wrap >>
                hint.lineHeight >> hint.maxLines;
            if (!words || !ParseAlign(align, hint.align) || hint.type < 0 ||
                hint.type >= static_cast<int>(book.types.size()))
                return fail("a bad hint");
            book.hints.push_back(hint);
        } else if (keyword == "text" || keyword == "key" || keyword == "keycap") {
            // Items belong to the hint last read, so their order in the book is their order on the
            // screen.
            if (book.hints.empty()) return fail(keyword + " before any hint");
            HintItem item;
            if (keyword == "text") {
                words >> item.gap >> item.x >> item.y >> item.width >> item.height >> item.pen >> item.advance >>
                    item.inkLeft >> item.inkRight;
                if (!words) return fail("a bad text");
            } else {
                std::string action, look;
                words >> item.gap >> action >> look;
                item.action = ActionIndex(action);
                if (!words || item.action < 0) return fail("a bad " + keyword);
                if (keyword == "key") {
                    item.kind = HintItemKind::Key;
                    if (look != "upper" && look != "plain") return fail("a key is upper or plain");
                    item.upper = look == "upper";
                } else {
                    item.kind = HintItemKind::Cap;
                    item.cap = std::atoi(look.c_str());
                    // atoi stops at the first character it can't use and would read "2x" as 2, so
                    // the digit test has to refuse such words.
                    if (look.find_first_not_of("0123456789") != std::string::npos || item.cap < 0 ||
                        item.cap >= static_cast<int>(book.caps.size()))
                        return fail("a keycap names no cap");
                }
            }
            book.hints.back().items.push_back(item);
        } else {
            return fail("unknown '" + keyword + "'");
        }
    }
    return true;
}
