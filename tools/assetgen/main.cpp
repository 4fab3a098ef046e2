// main.cpp -- assetgen: writes every picture, sound, music piece and list the game reads under data/res.
//
//   assetgen --out DIR [--content DIR] [--fonts DIR] [--manifest FILE] [--contact-sheet FILE.png] [--only WORD]
//   assetgen --icons DIR      (the desktop icons only)
//   assetgen --web-icons DIR  (the browser page's icons only)
// With --web-out DIR the music is also written, at the browser build's lower
// quality, under DIR (same paths as under data/res).
//
// The work is a fixed list of jobs, shared out over two worker threads; each
// job is a pure function of the sources, so the files are the same bytes on
// every run whatever order the jobs finish in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "contact_sheet.h"
#include "families.h"
#include "manifest.h"
#include "workshop.h"

namespace {

// Turns the command line into one of three runs: desktop icons, web icons, or the asset build. The
// build reads the manifest first, filters the job table and gives each job a Workshop of its own
// to collect errors, written paths and pictures. Once the threads are joined, those results are
// gathered in table order and the paths compared with the manifest; a contact sheet can then be
// drawn from the pictures. Problems in the jobs are printed and counted rather than ending the
// run, and the count decides the exit code.
struct Job {
    const char* name;
    std::function<void(Workshop&)> run;
};

// The name is what --only matches and what prefixes a job's error messages. Workers claim jobs in
// this order, and errors are printed in it too.
std::vector<Job> AllJobs() {
    // Long jobs first, so the two workers finish close together.
    return {
        {"music-stage", [](Workshop& s) { MakeMusicPiece(s, "bgmstage"); }},
        {"music-roll", [](Workshop& s) { MakeMusicPiece(s, "roll"); }},
        {"music-title", [](Workshop& s) { MakeMusicPiece(s, "title"); }},
        {"music-boss", [](Workshop& s) { MakeMusicPiece(s, "bgmboss"); }},
        {"music-spd", [](Workshop& s) { MakeMusicPiece(s, "bgmspd"); }},
        {"music-stagei", [](Workshop& s) { MakeMusicPiece(s, "bgmstagei"); }},
        {"music-bonus", [](Workshop& s) { MakeMusicPiece(s, "bgmbonus"); }},
        {"music-circle", [](Workshop& s) { MakeMusicPiece(s, "circle"); }},
        {"sounds", MakeSoundEffects},
        {"backgrounds-rows", MakeRowBackgrounds},
        {"backgrounds-bands", MakeBandBackgrounds},
        {"backgrounds-still", MakeStillBackground},
        {"sprites", MakeGameSprites},
        {"status", MakeStatusSheet},
        {"text", MakeTextSheet},
        {"title", MakeTitleScreen},
        {"pages", MakePages},
        {"pause", MakePauseMenu},
        {"config", MakeConfigScreen},
        {"listen", MakeMusicRoom},
        {"roll", MakeCreditsSheet},
        {"replay", MakeReplayIndicators},
        {"score", MakeScoreSheet},
        {"export", MakeExportPanel},
        {"board", MakeBoardPanel},
        {"circle", MakeLogoSplash},
        {"fps", MakeFrameRateGauge},
        {"system", MakeSystemBackground},
        {"options", MakeOptionsScreen},
    };
}

// Returns the argument after the first exact match, as a pointer into argv. The loop stops one
// short of the end, so a flag given last, with no value behind it, reads as absent.
const char* ArgValue(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

// Writes the desktop icons into DIR/hicolor/…; they need no manifest or fonts.
int WriteIcons(const char* dir) {
    Workshop shop;
    shop.outDir = dir;
    MakeDesktopIcons(shop);
    for (const std::string& e : shop.errors) std::fprintf(stderr, "assetgen: icons: %s\n", e.c_str());
    return shop.errors.empty() ? 0 : 1;
}

int WriteWebIcons(const char* dir) {
    Workshop shop;
    shop.outDir = dir;
    MakeWebIcons(shop);
    for (const std::string& e : shop.errors) std::fprintf(stderr, "assetgen: web icons: %s\n", e.c_str());
    return shop.errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The icon runs return before --out is required or the manifest is read. If both icon flags
    // are given, --icons wins.
    if (const char* iconDir = ArgValue(argc, argv, "--icons")) return WriteIcons(iconDir);
    if (const char* iconDir = ArgValue(argc, argv, "--web-icons")) return WriteWebIcons(iconDir);
    const char* webOut = ArgValue(argc, argv, "--web-out");
    const char* out = ArgValue(argc, argv, "--out");
    const char* sheetPath = ArgValue(argc, argv, "--contact-sheet");
    const char* only = ArgValue(argc, argv, "--only");
    std::string content = ArgValue(argc, argv, "--content") ? ArgValue(argc, argv, "--content") : ASSETGEN_CONTENT_DIR;
    std::string fontDir = ArgValue(argc, argv, "--fonts") ? ArgValue(argc, argv, "--fonts") : ASSETGEN_FONT_DIR;
    std::string manifestPath =
        ArgValue(argc, argv, "--manifest") ? ArgValue(argc, argv, "--manifest") : ASSETGEN_MANIFEST;
    // Exit code 2 marks wrong usage; 1 is kept for a run that failed.
    if (!out) {
        std::fprintf(stderr,
                     "usage: assetgen --out DIR [--content DIR] [--fonts DIR] [--manifest FILE]\n"
                     "                [--contact-sheet FILE.png] [--only WORD] [--web-out DIR]\n"
                     "       assetgen --icons DIR\n"
                     "       assetgen --web-icons DIR\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();

    Manifest manifest;
    std::string error;
    if (!ReadManifest(manifestPath, manifest, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    std::vector<Job> jobs = AllJobs();
    // A substring match: "music" keeps the eight music jobs, and "roll" keeps both "music-roll"
    // and "roll". A word that matches nothing leaves an empty list, which is not an error.
    if (only) {
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [only](const Job& job) { return std::strstr(job.name, only) == nullptr; }),
                   jobs.end());
    }
    // Sized before the threads start and not resized afterwards, so references into it stay valid.
    // Each element is touched by just the worker that claimed its index, so no lock is needed.
    std::vector<Workshop> shops(jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // A FreeType library must not be used by two threads at once without locking, so each
        // worker opens its own and lends it to the jobs it runs.
        FontLibrary* fonts = OpenFontLibrary(fontDir);
        // fetch_add hands out each index once. A worker stops at the first index past the end, so
        // with 3 jobs and two workers the counter finishes at 5.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Workshop& shop = shops[i];
            shop.outDir = out;
            if (webOut) shop.webOutDir = webOut;
            shop.contentDir = content;
            shop.manifest = &manifest;
            shop.fonts = fonts;
            // A worker without fonts still claims jobs and records an error on each, so they show
            // up as failures instead of being silently skipped.
            if (!fonts) {
                shop.errors.push_back("FreeType did not start");
                continue;
            }
            auto begun = std::chrono::steady_clock::now();
            jobs[i].run(shop);
            if (std::getenv("ASSETGEN_VERBOSE"))
                std::fprintf(stderr, "assetgen: %s took %.2f s\n", jobs[i].name,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        }
        CloseFontLibrary(fonts);
    };
    // hardware_concurrency may return 0 when the count is unknown, and max turns that into one
    // thread. Eight cores give two threads, a single core gives one.
    unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // The shops may be read only after every worker has finished.
    for (std::thread& t : pool) t.join();

    int failures = 0;
    // A set, so a path written by two jobs counts once in the final total.
    std::set<std::string> written;
    for (size_t i = 0; i < jobs.size(); ++i) {
        for (const std::string& e : shops[i].errors) {
            std::fprintf(stderr, "assetgen: %s: %s\n", jobs[i].name, e.c_str());
            ++failures;
        }
        written.insert(shops[i].written.begin(), shops[i].written.end());
    }
    // With --only, the files of the jobs left out would all be reported missing, so the check is
    // for full runs. It works one way: a written file that the manifest does not list goes
    // unreported.
    if (!only) {
        auto expect = [&](const std::string& path) {
            if (written.count(path)) return;
            std::fprintf(stderr, "assetgen: nothing wrote %s\n", path.c_str());
            ++failures;
        };
        for (const ManifestImage& image : manifest.images) expect(image.path);
        for (const ManifestSound& sound : manifest.sounds) expect(sound.path);
        for (const std::string& text : manifest.texts) expect(text);
    }

    if (sheetPath) {
        // These point into the shops' own picture lists, which must stay unchanged until the sheet
        // is written.
        std::vector<const WrittenPicture*> pictures;
        for (const Workshop& shop : shops)
            for (const WrittenPicture& p : shop.pictures) pictures.push_back(&p);
        // The workers have closed their libraries by now, so the sheet needs a fresh one.
        FontLibrary* fonts = OpenFontLibrary(fontDir);
        if (!fonts || !WriteContactSheet(sheetPath, pictures, manifest, *fonts)) {
            std::fprintf(stderr, "assetgen: cannot write the contact sheet %s\n", sheetPath);
            ++failures;
        }
        CloseFontLibrary(fonts);
    }

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files in %.1f s%s\n", written.size(), seconds, failures ? ", with errors" : "");
    return failures ? 1 : 0;
}
