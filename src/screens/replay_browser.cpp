// replay_browser.cpp -- RunReplayBrowser: the table's rows, each a replay to watch or export.
#include "screens/replay_browser.h"

#include <cstdio>

#include "frame/draw_helpers.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "frame/music.h"
#include "play/game_run.h"
#include "records/high_scores.h"
#include "records/replay_log.h"
#include "screens/export_panel.h"
#include "screens/game_session.h"
#include "screens/key_hint.h"
#include "screens/menu_cursor.h"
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
    ImageHandle digit[10];
    for (int d = 0; d < 10; ++d) digit[d] = CutKept(owned, sheet, 20 * d, 110, 17, 23);

    char scoreText[5][10];
    for (int r = 0; r < 5; ++r)
        std::snprintf(scoreText[r], sizeof scoreText[r], "%9d", static_cast<int>(ReadMasked(highScores.rows[r].score)));
    menuCursor.index = 0;
    menuCursor.count = 5;

    while (!returnToTitle && !replayAbort) {
        if (FramePump()) break;
        DrawImageAt(systemBackground, 0, 0, 255);
        // While the export panel is open, it has the buttons.
        const bool panelOpen = IsExportPanelOpen();
        StepExportPanel();
        MenuStepResult step = panelOpen ? kMenuNone : StepMenuCursor();
        if (step == kMenuCancelled) break;
        const HighScoreEntry& row = highScores.rows[menuCursor.index];
        if (!panelOpen && step == kMenuNone && IsButtonNewlyPressed(kButtonRight) && row.stamp[0] != 0) {
            PlaySystemSound(systemSounds.ok);
            OpenExportPanel(row.stamp);
        }
        // A row whose replay has gone behaves like an empty row.
        if (step == kMenuAccepted && row.stamp[0] != 0 && LoadRowReplay(row, false)) {
            PlayGame();
            EndPlayback();
            FadeOutMusic();
        }
        DrawImageAt(title, 132, 50, 255);
        DrawKeyHint(hints, "score.footer", 71, 400, 255);
        DrawKeyHint(hints, "score.hint", 71, 428, 255);
        DrawImageAt(cursorMark, 160, static_cast<float>(140 + 35 * menuCursor.index), 255);
        for (int r = 0; r < 5; ++r) {
            DrawImageAt(rankLabel[r], 180, static_cast<float>(140 + 35 * r), 255);
            for (int j = 0; j < 9; ++j) {
                char c = scoreText[r][j];
                if (c >= '0' && c <= '9')
                    DrawImageAt(digit[c - '0'], static_cast<float>(280 + 20 * j), static_cast<float>(140 + 35 * r), 255);
            }
        }
        const char* stamp = highScores.rows[menuCursor.index].stamp;
        for (int j = 0; j < 19; ++j) {
            char c = stamp[j];
            if (c >= '0' && c <= '9') DrawImageAt(digit[c - '0'], static_cast<float>(130 + 20 * j), 350, 255);
        }
        DrawExportPanel();
    }
    CloseExportPanel();
    ReleaseKeyHints(hints);
    ReleaseImages(owned);
}
