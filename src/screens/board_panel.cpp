// board_panel.cpp -- OpenBoardPanel, StepBoardPanel, DrawBoardPanel and CloseBoardPanel.
#include "screens/board_panel.h"

#include <string>
#include <vector>

#include "export/board_job.h"
#include "frame/frame_pump.h"
#include "frame/input.h"
#include "options/options.h"
#include "records/high_scores.h"
#include "screens/key_hint.h"
#include "screens/lettering.h"
#include "screens/screen_images.h"
#include "screens/system_assets.h"

namespace {

// Cells of the panel's sheet.
enum Heading : int { kHeadingSending, kHeadingVerified, kHeadingRejected, kHeadingFailed, kHeadingUnset, kHeadingPending };

// The export panel's place and look: over the table's rows.
constexpr int kPanelLeft = 90, kPanelTop = 146, kPanelRight = 550, kPanelBottom = 328;
// The panel is 460 wide, so 420 leaves 20 on each side: text centred on x 320 stays between 110
// and 530.
constexpr int kTextWidth = 420;
// Body lines start at y 202, 228 and 254, which keeps the third one above the key hint at 294.
constexpr int kBodyTop = 202, kLineStep = 26, kBodyLines = 3;

// Everything one opening of the panel needs. CloseBoardPanel replaces the whole struct with a
// fresh one, so a field added here is reset without further code, but anything that must be
// released has to be released there first.
struct Panel {
    bool open = false;
    bool unset = false;  // no board or no name: nothing was sent
    // Non-null only from a successful start until the job is ended; each place that ends it also
    // clears it, so it is not ended twice.
    BoardJob* job = nullptr;
    // The copy from the last poll. It outlives the job, which is how the verdict can still be
    // drawn once the job has been ended.
    BoardJobStatus status;
    std::string board;  // the board as shown: its address without the scheme
    std::string name;
    ImageList owned;
    // The same handles as in `owned`, indexed by Heading; releasing `owned` covers them.
    ImageHandle headings[6] = {};
    KeyHints hints;  // how to stop waiting and how to close, naming keys
    Lettering large, small;
};

Panel panel;

// Each picture loaded or cut here goes into `owned`, the sheets included, so one ReleaseImages
// frees them all; the key hints are released on their own.
void LoadImages() {
    ImageHandle sheet = LoadKeyedImage("data/res/score/board.png");
    panel.owned.push_back(sheet);
    // Row k of the sheet starts at y 36 * k and is 34 high, so the cells must lie in the order of
    // Heading: kHeadingFailed is 3 and is cut at y 108.
    for (int k = 0; k < 6; ++k) panel.owned.push_back(panel.headings[k] = CutCell(sheet, 0, 36 * k, 440, 34));
    LoadKeyHints("data/res/score/boardhints", panel.hints);
    ImageHandle glyphs = LoadKeyedImage("data/res/options/glyphs.png");
    panel.owned.push_back(glyphs);
    CutLettering(glyphs, 0, 26, 30, panel.large, panel.owned);
    CutLettering(glyphs, 32, 21, 24, panel.small, panel.owned);
}

std::string ShownBoard(const std::string& url) {
    const size_t scheme = url.find("://");
    std::string shown = scheme == std::string::npos ? url : url.substr(scheme + 3);
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return shown;
}

// What to set, and where, when the options lack a board or a name.
std::string UnsetText() {
    // Meant for when at least one of the two is empty: with both set, the last choice would still
    // ask for the name.
    const bool noBoard = options.boardUrl.empty(), noName = options.boardName.empty();
    const std::string what = noBoard && noName ? "the board's address and your name"
                             : noBoard         ? "the board's address"
                                               : "your name on the board";
    const std::string keys = noBoard && noName ? "board_url and board_name" : noBoard ? "board_url" : "board_name";
    return "Nothing was sent. Set " + what + " on the OPTIONS screen (LEADERBOARD), or " + keys + " in settings.ini.";
}

// Needs the job as well as the state: a panel opened without a job is not waiting for anything,
// whatever its status holds, and so gets the closing hint.
bool IsRunning() {
    return panel.job && (panel.status.state == BoardJobState::Sending || panel.status.state == BoardJobState::Playing);
}

// The text is fitted first and then measured, so it is the shortened text that is centred. 320 is
// the middle of the panel, (90 + 550) / 2.
void DrawCentred(const Lettering& lettering, const std::string& text, int y) {
    const std::string shown = FitText(lettering, text, kTextWidth);
    DrawText(lettering, 320 - TextWidth(lettering, shown) / 2, y, shown, 255);
}

void DrawWrapped(const std::string& text, int y) {
    for (const std::string& line : WrapText(panel.small, text, kTextWidth, kBodyLines)) {
        DrawCentred(panel.small, line, y);
        y += kLineStep;
    }
}

// Three dots that fill one by one, so a wait is seen to go on.
std::string Dots() { return std::string(frameCounter / 12 % 4, '.'); }

// `unset` is tested first because no job ever fills in the status then, and its initial state
// would pick some other heading. Sending and Playing share one heading; the body text tells them
// apart.
Heading HeadingOf(const BoardJobStatus& status) {
    if (panel.unset) return kHeadingUnset;
    switch (status.state) {
        case BoardJobState::Verified:
            return kHeadingVerified;
        case BoardJobState::Rejected:
            return kHeadingRejected;
        case BoardJobState::Failed:
            return kHeadingFailed;
        case BoardJobState::Pending:
            return kHeadingPending;
        case BoardJobState::Sending:
        case BoardJobState::Playing:
            break;
    }
    return kHeadingSending;
}

void DrawBody(const BoardJobStatus& status) {
    const std::string run = "run " + std::to_string(status.run);
    if (panel.unset) {
        DrawWrapped(UnsetText(), kBodyTop);
        return;
    }
    switch (status.state) {
        case BoardJobState::Sending:
            DrawCentred(panel.small, "as " + panel.name + " to " + panel.board, kBodyTop);
            DrawCentred(panel.small, "sending the replay" + Dots(), kBodyTop + kLineStep);
            break;
        case BoardJobState::Playing:
            DrawCentred(panel.small, "as " + panel.name + " to " + panel.board, kBodyTop);
            DrawCentred(panel.small, run + ": the board is playing it" + Dots(), kBodyTop + kLineStep);
            break;
        case BoardJobState::Verified:
            // The score is in the large lettering, so it starts 2 higher and the lines below it
            // move 4 down: y 200, 232 and 258.
            DrawCentred(panel.large, std::to_string(status.score), kBodyTop - 2);
            DrawCentred(panel.small, "stage " + status.stage + ", " + status.ending + ", " + std::to_string(status.frames) + " frames",
                        kBodyTop + kLineStep + 4);
            DrawCentred(panel.small, run + " as " + panel.name + " on " + panel.board, kBodyTop + 2 * kLineStep + 4);
            break;
        case BoardJobState::Rejected:
            DrawWrapped(run + ": " + status.message, kBodyTop);
            break;
        case BoardJobState::Pending:
            DrawWrapped(run + " waits on " + panel.board + " to be played; its page will show the score.", kBodyTop);
            break;
        case BoardJobState::Failed:
            DrawWrapped(status.message, kBodyTop);
            break;
    }
}

}  // namespace

// Closing first ends a job left from an earlier opening and releases its pictures before the
// fields are overwritten. The pictures are loaded before the check for missing options, since the
// panel that explains them is drawn with the same pictures.
void OpenBoardPanel(const char* stamp) {
    CloseBoardPanel();
    panel.open = true;
    panel.status = BoardJobStatus{};
    panel.board = ShownBoard(options.boardUrl);
    panel.name = options.boardName;
    LoadImages();
    // No board or no name: the network is not touched.
    panel.unset = options.boardUrl.empty() || options.boardName.empty();
    if (panel.unset) return;
    std::string error;
    panel.job = StartBoardJob(ReplayPathOf(stamp), options.boardUrl, options.boardName, error);
    // With no job there is nothing to poll, so the failure is written into the status by hand. The
    // panel then draws it like a failure reported by a job, and the next step already waits for
    // the closing press.
    if (!panel.job) {
        panel.status.state = BoardJobState::Failed;
        panel.status.message = error;
    }
}

bool IsBoardPanelOpen() { return panel.open; }

// A frame takes one of two paths: with a job it polls and perhaps ends it, without one it waits
// for the press that closes the panel.
void StepBoardPanel() {
    if (!panel.open) return;
    if (panel.job) {
        panel.status = PollBoardJob(panel.job);
        if (IsRunning()) {
            if (IsButtonNewlyPressed(kButtonSecond)) {
                PlaySystemSound(systemSounds.cancel);
                CloseBoardPanel();
            }
            // Shot does nothing while the job runs.
            return;
        }
        // Reached once per job, on the first poll that no longer reports Sending or Playing.
        // Clearing the pointer sends later frames to the closing branch, so the sound below plays
        // once.
        EndBoardJob(panel.job);
        panel.job = nullptr;
        // Pending counts as a success here: the board has the run and has yet to play it.
        PlaySystemSound(panel.status.state == BoardJobState::Verified || panel.status.state == BoardJobState::Pending
                            ? systemSounds.ok
                            : systemSounds.cancel);
        // Returning keeps a press made in this same frame from closing the panel before the
        // verdict has been drawn.
        return;
    }
    if (IsButtonNewlyPressed(kButtonShot) || IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.select);
        CloseBoardPanel();
    }
}

void DrawBoardPanel() {
    if (!panel.open) return;
    // Opaque: the table's rows must not show through the panel's text.
    DrawColourBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 6, 8, 22, 255, true);
    DrawColourBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 110, 200, 255, 160, false);
    DrawImageAt(panel.headings[HeadingOf(panel.status)], 100, kPanelTop + 14, 255);
    DrawBody(panel.status);
    DrawKeyHint(panel.hints, IsRunning() ? "board.stopHint" : "board.closeHint", 100, kPanelBottom - 34, 255);
}

// Also runs on a panel that is not open, as at the start of OpenBoardPanel: the null job is
// skipped and the image list is empty. The reset comes last because it forgets the handles that
// the calls above it release.
void CloseBoardPanel() {
    if (panel.job) EndBoardJob(panel.job);
    panel.job = nullptr;
    ReleaseImages(panel.owned);
    ReleaseKeyHints(panel.hints);
    panel = Panel{};
}
