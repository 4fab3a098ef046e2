// board_panel_art.cpp -- the replay browser's leaderboard panel: the six headings of a
// submission (sending, verified, rejected, not sent, no board set, not played yet) in
// "score/board.png" and its two key hints in "score/boardhints.png" and ".txt".
#include "families.h"
#include "panel_art.h"

void MakeBoardPanel(Workshop& shop) {
    // As the export panel's: working in ice blue, the verdict in gold, a refusal or a
    // failure in warm red, what only waits on the player or the board plain.
    MakeHeadedPanel(shop,
                    {{"board.sending", Rgb(255, 255, 255), Rgb(110, 200, 255)},
                     {"board.verified", Rgb(255, 250, 200), Rgb(255, 180, 40)},
                     {"board.rejected", Rgb(255, 225, 215), Rgb(255, 110, 80)},
                     {"board.failed", Rgb(255, 225, 215), Rgb(255, 110, 80)},
                     {"board.unset", Rgb(235, 238, 248), Rgb(160, 170, 200)},
                     {"board.pending", Rgb(235, 238, 248), Rgb(160, 170, 200)}},
                    "score/board.png", {"board.stopHint", "board.closeHint"}, "score/boardhints");
}
