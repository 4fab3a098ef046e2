// export_panel.cpp -- OpenExportPanel, StepExportPanel, DrawExportPanel and CloseExportPanel.
#include "screens/export_panel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_job.h"
#include "frame/input.h"
#include "paths/game_paths.h"
#include "records/high_scores.h"
#include "screens/key_hint.h"
#include "screens/lettering.h"
#include "screens/screen_images.h"
#include "screens/system_assets.h"

namespace fs = std::filesystem;

namespace {

// Cells of the panel's sheet.
enum Heading : int { kHeadingWorking, kHeadingDone, kHeadingCancelled, kHeadingFailed };

// The panel covers the table's rows; the bar runs across its middle.
constexpr int kPanelLeft = 90, kPanelTop = 146, kPanelRight = 550, kPanelBottom = 328;
// The bar is 380 wide and centred on x 320; with a border of 2 on each side, 376 is left for the
// filling.
constexpr int kBarLeft = 130, kBarTop = 212, kBarRight = 510, kBarBottom = 230;
constexpr int kTextWidth = 420;

// The state of one opening, put back to its defaults as a whole by CloseExportPanel. The pictures
// in `headings` and those of the lettering are also in `owned`, which is what gets released.
struct Panel {
    bool open = false;
    // Set while an export runs or is being cancelled, null once it has ended or if it never
    // started.
    ExportJob* job = nullptr;
    ExportJobStatus status;
    std::string videoPath;  // as shown: the home folder as "~"
    std::string startError;
    ImageList owned;
    ImageHandle headings[4] = {};
    KeyHints hints;  // how to cancel and how to close, naming keys
    Lettering lettering;
};

Panel panel;

void LoadImages() {
    ImageHandle sheet = LoadKeyedImage("data/res/score/export.png");
    panel.owned.push_back(sheet);
    // Cell k is cut at y 36 * k, so the rows of the sheet must keep the order of Heading.
    for (int k = 0; k < 4; ++k) panel.owned.push_back(panel.headings[k] = CutCell(sheet, 0, 36 * k, 440, 34));
    LoadKeyHints("data/res/score/exporthints", panel.hints);
    ImageHandle glyphs = LoadKeyedImage("data/res/options/glyphs.png");
    panel.owned.push_back(glyphs);
    CutLettering(glyphs, 32, 21, 24, panel.lettering, panel.owned);
}

// Shortens a path for display only. The slash added to the home folder makes the match end at a
// folder's name: with the home "/home/a", "/home/a/v.mp4" becomes "~/v.mp4" while "/home/ab/v.mp4"
// is left alone.
std::string ShownPath(const std::string& path) {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty() && path.compare(0, home.size() + 1, home + "/") == 0) return "~" + path.substr(home.size());
    return path;
}

void DrawCentred(const std::string& text, int y, int opacity) {
    const std::string shown = FitText(panel.lettering, text, kTextWidth);
    DrawText(panel.lettering, 320 - TextWidth(panel.lettering, shown) / 2, y, shown, opacity);
}

}  // namespace

void OpenExportPanel(const char* stamp) {
    CloseExportPanel();
    panel.open = true;
    panel.status = ExportJobStatus{};
    LoadImages();
    const fs::path folder = VideosFolder();
    // The name depends on the stamp alone, so exporting the same row again names the same file.
    const fs::path video = folder / ("zorvatto-" + std::string(stamp) + ".mp4");
    panel.videoPath = ShownPath(video.string());
    std::error_code error;
    // The overload with an error code reports a failure there instead of throwing; a folder that
    // already exists is no error.
    fs::create_directories(folder, error);
    // One string per argument. The paths after "--" are the replay to read and the video to write,
    // the latter in full and not in its "~" form.
    const std::vector<std::string> arguments = {
        "--quiet", "--progress-fd", "3",
        // The same resources and table as this copy of the game.
        "--root", gamePaths.resourceRoot, "--save-dir", gamePaths.saveDir, "--", ReplayPathOf(stamp), video.string()};
    std::string startError;
    if (error) {
        startError = "cannot create the folder " + ShownPath(folder.string());
    } else {
        panel.job = StartExportJob(arguments, startError);
    }
    // Both failures, the folder's and the job's, arrive here with a null job and their reason in
    // startError.
    if (!panel.job) {
        panel.status.state = ExportJobState::Failed;
        panel.status.message = startError;
    }
}

bool IsExportPanelOpen() { return panel.open; }

// Polls while there is a job; once it is gone, waits for the press that closes the panel.
void StepExportPanel() {
    if (!panel.open) return;
    if (panel.job) {
        panel.status = PollExportJob(panel.job);
        if (panel.status.state == ExportJobState::Running) {
            if (IsButtonNewlyPressed(kButtonSecond)) {
                PlaySystemSound(systemSounds.cancel);
                // Cancelling only asks: the job is kept and polled on the following frames until
                // it stops reporting Running, and only then is it ended below. The panel therefore
                // stays open to show how the export ended.
                CancelExportJob(panel.job);
            }
            return;
        }
        // The status was copied by the poll above, so the result can be drawn after the job is
        // gone. The null pointer makes this happen once per export.
        EndExportJob(panel.job);
        panel.job = nullptr;
        PlaySystemSound(panel.status.state == ExportJobState::Done ? systemSounds.ok : systemSounds.cancel);
        return;
    }
    if (IsButtonNewlyPressed(kButtonShot) || IsButtonNewlyPressed(kButtonSecond)) {
        PlaySystemSound(systemSounds.select);
        CloseExportPanel();
    }
}

void DrawExportPanel() {
    if (!panel.open) return;
    // Opaque: the table's rows must not show through the panel's text.
    DrawColourBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 6, 8, 22, 255, true);
    DrawColourBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 110, 200, 255, 160, false);
    const ExportJobStatus& status = panel.status;
    const bool running = status.state == ExportJobState::Running;
    const int heading = running                                       ? kHeadingWorking
                        : status.state == ExportJobState::Done      ? kHeadingDone
                        : status.state == ExportJobState::Cancelled ? kHeadingCancelled
                                                                    : kHeadingFailed;
    DrawImageAt(panel.headings[heading], 100, kPanelTop + 14, 255);
    if (running || status.state == ExportJobState::Done) {
        // The product is taken in 64 bits, and an estimate of 0 counts as 1 to avoid dividing by
        // zero. With 900 frames of an estimated 1800, 376 * 900 / 1800 fills 188 pixels.
        const int64_t filled = static_cast<int64_t>(kBarRight - kBarLeft - 4) * status.frames / std::max(status.estimate, 1u);
        DrawColourBox(kBarLeft, kBarTop, kBarRight, kBarBottom, 150, 190, 235, 255, false);
        // The frame count can pass the estimate, so the filling is capped at 376 and ends at x 508
        // at the latest, inside the border.
        DrawColourBox(kBarLeft + 2, kBarTop + 2, kBarLeft + 2 + static_cast<int>(std::min<int64_t>(filled, kBarRight - kBarLeft - 4)),
                      kBarBottom - 2, 255, 190, 60, 255, true);
    }
    if (running) {
        // Held at 99 while the export runs, since reaching the estimate does not mean it has
        // ended: 1800 of 1800 frames still shows 99%.
        const uint32_t percent = std::min<uint32_t>(99, static_cast<uint32_t>(100ull * status.frames / std::max(status.estimate, 1u)));
        DrawCentred(std::to_string(percent) + "%", kBarBottom + 10, 255);
    } else if (status.state == ExportJobState::Done) {
        DrawCentred(panel.videoPath, kBarBottom + 10, 255);
    } else if (status.state == ExportJobState::Failed) {
        // No bar is drawn for a failure, so the message takes its place. A cancelled export shows
        // just its heading and the closing hint.
        DrawCentred(status.message, kBarTop, 255);
    }
    DrawKeyHint(panel.hints, running ? "export.cancelHint" : "export.closeHint", 100, kPanelBottom - 34, 255);
}

// An export still running is ended before anything else. The handles are released before the
// reset, which would otherwise lose them; on a panel that is not open there is no job and no
// picture to release.
void CloseExportPanel() {
    if (panel.job) EndExportJob(panel.job);
    panel.job = nullptr;
    ReleaseImages(panel.owned);
    ReleaseKeyHints(panel.hints);
    panel = Panel{};
}
