// music_room.h -- the screen on which the player listens to the game's music.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kPieceListPath[] = "data/res/listen/listen.txt";
// The most pieces a list may give; a larger count is taken as this many.
inline constexpr int32_t kMaxPieces = 1000;

// A rectangle of the room's picture sheet, listen.png.
struct SheetCell {
    int x, y, width, height;
};
// Strip i, the title of piece i: the strips run down the sheet's left side.
constexpr SheetCell StripCell(int32_t i) { return {0, 30 * i, 256, 28}; }
// A lit pip of the level meters: in a column right of the strips, where the
// strips of no list, however long, reach.
inline constexpr SheetCell kMeterPipCell{258, 0, 18, 10};

struct PieceList {
    int32_t count = 0;                // pieces the list gives (N); below 1 the room has none
    std::vector<std::string> paths;   // the paths the file holds, at most `count`
};

// Reads the list: a count, then that many music paths; a missing file gives
// no pieces. A path the file does not reach is empty and plays nothing.
PieceList ReadPieceList(const char* path);
// The path of piece i; empty when the file did not give it.
const char* PiecePath(const PieceList& list, int32_t i);

// Runs the music room until Second; leaves the chosen piece playing.
void RunMusicRoom();
