// contact_sheet.cpp -- shelf layout of every picture, its cells outlined and labelled, for looking at the art.
#include "contact_sheet.h"

#include <algorithm>

#include "image_files.h"

namespace {

// Every picture is laid out in one pass and painted in a second, because the board's height is
// known only once the last shelf is placed. The first pass fills `places` in the order of
// `pictures`, and the second reads it by the same index, so both must walk the list alike. Each
// picture gets a title strip above it, its pixels copied one to one, and the outlines of its
// manifest cells on top.
constexpr int kBoardWidth = 2200;
constexpr int kGap = 16;
constexpr int kTitleHeight = 18;

void OutlineRect(Canvas& board, int x, int y, int w, int h, Colour colour) {
    for (int i = 0; i < w; ++i) {
        BlendPixel(board, x + i, y, colour, 1);
        BlendPixel(board, x + i, y + h - 1, colour, 1);
    }
    for (int j = 0; j < h; ++j) {
        BlendPixel(board, x, y + j, colour, 1);
        BlendPixel(board, x + w - 1, y + j, colour, 1);
    }
}

}  // namespace

bool WriteContactSheet(const std::string& path, const std::vector<const WrittenPicture*>& pictures,
                       const Manifest& manifest, FontLibrary& fonts) {
    // Shelf packing in the given order.
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = kGap, y = kGap, shelf = 0;
    for (const WrittenPicture* p : pictures) {
        int w = p->picture.width, h = p->picture.height + kTitleHeight;
        // A picture that would cross the right margin starts a new shelf, unless it is already
        // first on its shelf, which would only leave an empty one. With widths of 1000, the second
        // starts at 1032 and ends within 2200; the third would need 2048 + 1000 + 16, so it wraps.
        if (x + w + kGap > kBoardWidth && x > kGap) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        shelf = std::max(shelf, h);
    }
    // The loop closes a shelf only on wrapping, so the last one is added here; an empty list gives
    // a board 32 pixels high.
    int height = y + shelf + kGap;
    Canvas board = MakeCanvas(kBoardWidth, height, Rgb(58, 60, 70));

    LabelStyle title;
    title.font = Font{"DejaVuSans-Bold", 12, Hinting::Crisp};
    title.top = title.bottom = Rgb(230, 235, 245);
    LabelStyle cellLabel;
    cellLabel.font = Font{"DejaVuSans", 9, Hinting::Crisp};
    cellLabel.top = cellLabel.bottom = Rgb(255, 240, 120);
    cellLabel.outline = Rgb(0, 0, 0);
    cellLabel.outlineWidth = 1;

    for (size_t i = 0; i < pictures.size(); ++i) {
        const WrittenPicture& p = *pictures[i];
        int px = places[i].x, py = places[i].y + kTitleHeight;
        DrawLabel(board, fonts, title,
                  p.path + "  " + std::to_string(p.picture.width) + "x" + std::to_string(p.picture.height), px,
                  places[i].y + 7, Align::Left);
        for (int j = 0; j < p.picture.height; ++j)
            for (int k = 0; k < p.picture.width; ++k) {
                const uint8_t* c = &p.picture.rgb[(static_cast<size_t>(j) * p.picture.width + k) * 3];
                Colour colour = Rgb(c[0], c[1], c[2]);
                // Only the exact key colour turns into 6-pixel checks.
                if (c[0] == 255 && c[1] == 0 && c[2] == 255)
                    colour = ((j / 6 + k / 6) % 2) ? Rgb(28, 28, 34) : Rgb(40, 40, 48);
                board.At(px + k, py + j) = colour;
            }
        const ManifestImage* image = FindImage(manifest, p.path);
        if (!image) continue;
        for (const ManifestCell& cell : image->cells) {
            OutlineRect(board, px + cell.x, py + cell.y, cell.width, cell.height, Rgb(255, 220, 0, 0.8f));
            if (cell.width >= 30 && cell.height >= 12)
                DrawLabel(board, fonts, cellLabel, cell.name, px + cell.x + 2, py + cell.y + 6, Align::Left);
        }
    }
    return WritePng(path, Flatten(board));
}
