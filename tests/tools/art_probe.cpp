// art_probe.cpp -- measures what a player sees of the stage pictures.
//
//   art_probe stage ROOT LETTER [--picture X] [--from F] [--to T] [--list C] [--save DIR]
//       plays stage LETTER headless with the autopilot (as --game --start-stage)
//       and, over the frames F to T, prints
//         change: the mean change of the play field's brightness (BT.601 luma,
//           0-255) between consecutive frames, everything drawn included;
//         contrast: for every enemy shot on screen in every frame, the contrast
//           ratio (WCAG, relative luminance) between the shot's own pixels and
//           the median of a ring of pixels around it; the worst tenth (10th
//           percentile) and the median over all those positions.
//       --picture X shows background X ('0' the bonus) instead of the stage's own; --list C
//       prints every shot position whose contrast is below C:1; --save DIR keeps
//       the first, middle and last measured frames as PNG files.
//   art_probe colours ROOT
//       the mean CIELAB colour of the twelve stage pictures and the distance
//       (CIE76) between every pair.
//
// It prints one line per stage, or the pictures and pairs; it always exits 0
// when it could measure, 1 when it could not.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "frame/frame_pump.h"
#include "options/options.h"
#include "paths/game_paths.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "play/actor_list.h"
#include "play/actor_states.h"
#include "play/autopilot.h"
#include "play/background.h"
#include "play/effects.h"
#include "play/game_run.h"
#include "play/stars.h"
#include "screens/game_session.h"

namespace {

constexpr int kFieldTop = 40, kFieldBottom = 440;  // between the head-up display's bands

double Linear(uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t xrgb) {
    return 0.2126 * Linear((xrgb >> 16) & 255) + 0.7152 * Linear((xrgb >> 8) & 255) + 0.0722 * Linear(xrgb & 255);
}

double Luma(uint32_t xrgb) {
    return 0.299 * ((xrgb >> 16) & 255) + 0.587 * ((xrgb >> 8) & 255) + 0.114 * (xrgb & 255);
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1))];
}

struct ShotLook {
    ActorBehaviour behaviour;
    float core;   // radius of the shot's own pixels
    float outer;  // radius of its outline
};

struct StageProbe {
    uint32_t from = 300, to = 700;
    char picture = 0;  // --picture X: background X instead of the stage's own
    double listBelow = 0;  // --list C: print every shot position below C:1
    std::vector<double> previousLuma;
    double changeSum = 0;
    int changeFrames = 0;
    std::vector<double> contrasts;
    std::string stagesSeen;
    std::string saveDir;
    std::string pictureDir;  // --save DIR: the first, middle and last frames as PNG files
} probe;

const std::array<ShotLook, 3> kShots = {{
    {&RunBehaviour<ShotState, SmallShotBehaviour>, 7.0f, 9.0f},
    {&RunBehaviour<ShotState, MediumShotBehaviour>, 11.0f, 13.0f},
    {&RunBehaviour<ShotState, LargeShotBehaviour>, 26.0f, 31.0f},
}};

void MeasureChange(const Canvas& frame) {
    std::vector<double> luma;
    luma.reserve(640 * (kFieldBottom - kFieldTop));
    for (int y = kFieldTop; y < kFieldBottom; ++y)
        for (int x = 0; x < 640; ++x) luma.push_back(Luma(frame.pixels[y * frame.pitch + x]));
    if (!probe.previousLuma.empty()) {
        double sum = 0;
        for (size_t i = 0; i < luma.size(); ++i) sum += std::fabs(luma[i] - probe.previousLuma[i]);
        probe.changeSum += sum / luma.size();
        ++probe.changeFrames;
    }
    probe.previousLuma = std::move(luma);
}

// Something drawn over the scenery (a star, a shot, a fragment, a score), as a disc.
struct Disc {
    float x, y, radius;
    const ShotLook* shot;  // null for all but shots
};

bool InsideAnother(const std::vector<Disc>& discs, const Disc& self, float x, float y) {
    for (const Disc& d : discs)
        if (&d != &self && std::hypot(x - d.x, y - d.y) <= d.radius) return true;
    return false;
}

// The shot's own pixels against the median of a ring around it; the ring
// leaves out the other actors, so a volley is judged against what it flies
// over (the picture, the boss), not against itself or an explosion.
void MeasureShot(const Canvas& frame, const std::vector<Disc>& discs, const Disc& self) {
    const float cx = self.x, cy = self.y;
    double own = 0;
    int ownCount = 0;
    std::vector<double> ring;
    const float ringIn = self.radius + 3, ringOut = self.radius + 10;
    for (int y = static_cast<int>(cy - ringOut); y <= static_cast<int>(cy + ringOut); ++y) {
        if (y < kFieldTop || y >= kFieldBottom) continue;
        for (int x = static_cast<int>(cx - ringOut); x <= static_cast<int>(cx + ringOut); ++x) {
            if (x < 0 || x >= 640) continue;
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d <= self.shot->core) {
                own += Luminance(frame.pixels[y * frame.pitch + x]);
                ++ownCount;
            } else if (d >= ringIn && d <= ringOut && !InsideAnother(discs, self, x + 0.5f, y + 0.5f)) {
                ring.push_back(Luminance(frame.pixels[y * frame.pitch + x]));
            }
        }
    }
    // A shot half off the field, or buried in its volley, is judged where it can be seen.
    if (ownCount < 0.9 * 3.14159 * self.shot->core * self.shot->core || ring.size() < 40) return;
    own /= ownCount;
    const double around = Percentile(ring, 0.5);
    const double contrast = (std::max(own, around) + 0.05) / (std::min(own, around) + 0.05);
    probe.contrasts.push_back(contrast);
    if (contrast < probe.listBelow)
        std::printf("  frame %u shot at (%.0f, %.0f): %.2f:1 (own %.3f, around %.3f)\n", frameCounter, cx, cy,
                    contrast, own, around);
}

void Report() {
    const std::string shown = probe.picture ? std::string(" with back") + probe.picture : "";
    std::printf("stage %c%s: frames %u-%u (stages %s): change %.2f, shots %zu, contrast worst tenth %.2f:1, median %.2f:1\n",
                gameStartStage, shown.c_str(), probe.from, probe.to,
                probe.stagesSeen.c_str(), probe.changeFrames ? probe.changeSum / probe.changeFrames : 0.0,
                probe.contrasts.size(), Percentile(probe.contrasts, 0.1), Percentile(probe.contrasts, 0.5));
    std::fflush(stdout);
    std::error_code ignored;
    std::filesystem::remove_all(probe.saveDir, ignored);
    _exit(0);
}

std::vector<Disc> DiscsNow() {
    std::vector<Disc> discs;
    const ActorBehaviour star = &RunBehaviour<StarState, StarBehaviour>;
    for (BlobNode* n = actorList ? actorList->head : nullptr; n; n = n->next) {
        ActorBehaviour behaviour;
        std::memcpy(&behaviour, n->data, sizeof behaviour);
        if (behaviour == star) {
            StarState state;
            std::memcpy(&state, n->data + (n->size - sizeof state), sizeof state);
            discs.push_back({state.x, state.y, 30.0f, nullptr});
        }
        if (behaviour == &RunBehaviour<FragmentState, FragmentBehaviour>) {
            FragmentState state;
            std::memcpy(&state, n->data + (n->size - sizeof state), sizeof state);
            discs.push_back({state.x, state.y, 18.0f, nullptr});
        }
        if (behaviour == &RunBehaviour<PopupState, PopupBehaviour>) {
            PopupState state;
            std::memcpy(&state, n->data + (n->size - sizeof state), sizeof state);
            const float age = static_cast<float>(static_cast<int32_t>(frameCounter) - state.birth);
            discs.push_back({state.x, state.y - 3 * age + 6, 5.0f * state.length + 8, nullptr});
        }
        for (const ShotLook& look : kShots)
            if (behaviour == look.behaviour) {
                ShotState state;
                std::memcpy(&state, n->data + (n->size - sizeof state), sizeof state);
                discs.push_back({state.x, state.y, look.outer, &look});
            }
    }
    return discs;
}

void OnFrame() {
    if (probe.picture && frameCounter == 2) SelectBackground(static_cast<uint8_t>(probe.picture));
    if (frameCounter < probe.from) return;
    const Canvas& frame = BackBuffer();
    if (!probe.pictureDir.empty() &&
        (frameCounter == probe.from || frameCounter == (probe.from + probe.to) / 2 || frameCounter == probe.to)) {
        const std::string path = probe.pictureDir + "/" + static_cast<char>(gameStartStage) +
                                 (probe.picture ? std::string("-back") + probe.picture : "") + "-" +
                                 std::to_string(frameCounter) + ".png";
        if (!SaveBackBuffer(path.c_str())) std::fprintf(stderr, "art_probe: cannot write %s\n", path.c_str());
    }
    MeasureChange(frame);
    if (probe.stagesSeen.find(static_cast<char>(gameRun.stageLetter)) == std::string::npos)
        probe.stagesSeen += static_cast<char>(gameRun.stageLetter);
    const std::vector<Disc> discs = DiscsNow();
    for (const Disc& disc : discs)
        if (disc.shot) MeasureShot(frame, discs, disc);
    if (frameCounter >= probe.to) Report();
}

int RunStage(const char* root, char letter) {
    // Saves of its own, so that probes can run side by side and leave nothing behind.
    char saves[] = "/tmp/art_probe.XXXXXX";
    if (!mkdtemp(saves)) {
        std::fprintf(stderr, "art_probe: cannot make a save folder\n");
        return 1;
    }
    probe.saveDir = saves;
    gamePaths = ResolveGamePaths(RequestFromEnvironment(root, probe.saveDir));
    if (chdir(gamePaths.resourceRoot.c_str()) != 0) {
        std::fprintf(stderr, "art_probe: cannot enter %s\n", gamePaths.resourceRoot.c_str());
        return 1;
    }
    UseVirtualClock(0);
    PinCalendar(1700000000);  // the same game on every run
    StartSettings settings;
    settings.headless = true;
    StartUp(settings);
    PumpHooks hooks = CurrentPumpHooks();
    hooks.drawOverlays[0] = nullptr;  // no replay sign
    hooks.framePresented = OnFrame;
    SetPumpHooks(hooks);
    autopilotOn = true;
    gameStartStage = static_cast<uint8_t>(letter);
    PlayGame();
    std::fprintf(stderr, "art_probe: the game ended before frame %u\n", probe.to);
    Report();
    return 0;
}

// CIELAB of one sRGB pixel, D65 white.
std::array<double, 3> Lab(uint32_t argb) {
    const double r = Linear((argb >> 16) & 255), g = Linear((argb >> 8) & 255), b = Linear(argb & 255);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

int RunColours(const std::string& root) {
    const char* names = "sabcdefghi01";
    std::vector<std::array<double, 3>> means;
    for (const char* n = names; *n; ++n) {
        const std::string path = root + "/data/res/game/back" + *n + ".png";
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PixelSheet sheet;
        if (bytes.empty() || !DecodeImage(bytes.data(), bytes.size(), false, sheet)) {
            std::fprintf(stderr, "art_probe: cannot read %s\n", path.c_str());
            return 1;
        }
        std::array<double, 3> sum{};
        for (uint32_t p : sheet.argb) {
            const auto lab = Lab(p);
            for (int k = 0; k < 3; ++k) sum[k] += lab[k];
        }
        for (double& s : sum) s /= static_cast<double>(sheet.argb.size());
        means.push_back(sum);
        std::printf("back%c: L %.1f a %.1f b %.1f\n", *n, sum[0], sum[1], sum[2]);
    }
    double closest = 1e9;
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            const double d = std::hypot(means[i][0] - means[j][0], means[i][1] - means[j][1], means[i][2] - means[j][2]);
            std::printf("back%c-back%c %.1f\n", names[i], names[j], d);
            closest = std::min(closest, d);
        }
    std::printf("closest pair %.1f\n", closest);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "colours") == 0) return RunColours(argv[2]);
    if (argc < 4 || std::strcmp(argv[1], "stage") != 0) {
        std::fprintf(stderr, "usage: art_probe stage ROOT LETTER [--picture X] [--from F] [--to T] [--list C] [--save DIR] | colours ROOT\n");
        return 2;
    }
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) probe.picture = argv[++i][0];
        else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) probe.from = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) probe.to = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) probe.pictureDir = std::filesystem::absolute(argv[++i]);
        else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) probe.listBelow = std::atof(argv[++i]);
    }
    return RunStage(argv[2], argv[3][0]);
}
