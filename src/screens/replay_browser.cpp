// replay_browser.cpp -- RunReplayBrowser: the table's rows, each a replay to watch, export
// or send to the world leaderboard.
#include "screens/replay_browser.h"

#include <string>

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/music.h"
#include "platform/child_process.h"
#include "play/game_run.h"
#include "records/high_scores.h"
#include "records/replay_log.h"
#include "screens/board_panel.h"
#include "screens/export_panel.h"
#include "screens/game_session.h"
#include "screens/key_hint.h"
#include "screens/menu_cursor.h"
#include "screens/score_digits.h"
#include "screens/screen_images.h"
#include "screens/system_assets.h"

void RunReplayBrowser() {
    ImageList owned;  // every picture of the screen
    ImageHandle sheet = LoadKept(owned, "data/res/score/score.png");
    ImageHandle title = CutKept(owned, sheet, 0, 0, 375, 40);
    KeyHints hints;  // the footer and the hint under it, which name keys
    LoadKeyHints("data/res/score/scorehints", hints);
    ImageHandle rankLabel[5];
    for (int r = 0; r < 5; ++r) rankLabel[r] = CutKept(owned, sheet, 55 * r, 80, 55, 25);
    ImageHandle cursorMark = CutKept(owned, sheet, 275, 80, 17, 25);
    ScoreDigits digits;
    CutScoreDigits(owned, sheet, digits);

    std::string scoreText[5];
    for (int r = 0; r < 5; ++r) scoreText[r] = RowScoreText(highScores.rows[r]);
    menuCursor.index = 0;
    menuCursor.count = 5;
    // Sending to the leaderboard takes a program beside the game: not in a browser's page.
    const bool boardKey = CanStartPrograms();

    while (!returnToTitle && !replayAbort) {
        if (FramePump()) break;
        DrawImageAt(systemBackground, 0, 0, 255);
        // While a panel is open, it has the buttons.
        const bool panelOpen = IsExportPanelOpen() || IsBoardPanelOpen();
        StepExportPanel();
        StepBoardPanel();
        MenuStepResult step = panelOpen ? kMenuNone : StepMenuCursor();
        if (step == kMenuCancelled) break;
        const HighScoreEntry& row = highScores.rows[menuCursor.index];
        if (!panelOpen && step == kMenuNone && row.stamp[0] != 0) {
            if (IsButtonNewlyPressed(kButtonRight)) {
                PlaySystemSound(systemSounds.ok);
                OpenExportPanel(row.stamp);
            } else if (boardKey && IsButtonNewlyPressed(kButtonLeft)) {
                PlaySystemSound(systemSounds.ok);
                OpenBoardPanel(row.stamp);
            }
        }
        // A row whose replay has gone behaves like an empty row.
        if (step == kMenuAccepted && row.stamp[0] != 0 && LoadRowReplay(row, false)) {
            PlayGame();
            EndPlayback();
            FadeOutMusic();
        }
        DrawImageAt(title, 132, 50, 255);
        DrawKeyHint(hints, "score.footer", 71, 400, 255);
        // The keys' lines together, then the hint for watching.
        if (boardKey) DrawKeyHint(hints, "score.board", 71, 424, 255);
        DrawKeyHint(hints, "score.hint", 71, boardKey ? 450 : 428, 255);
        DrawImageAt(cursorMark, 160, static_cast<float>(140 + 35 * menuCursor.index), 255);
        for (int r = 0; r < 5; ++r) {
            DrawImageAt(rankLabel[r], 180, static_cast<float>(140 + 35 * r), 255);
            DrawScoreText(digits, scoreText[r], 280, 140 + 35 * r);
        }
        // The chosen row's start, as a date is read: 16 cells centred on the screen.
        DrawScoreText(digits, StampDateText(highScores.rows[menuCursor.index].stamp), 162, 350);
        DrawExportPanel();
        DrawBoardPanel();
    }
    CloseExportPanel();
    CloseBoardPanel();
    ReleaseKeyHints(hints);
    ReleaseImages(owned);
}
