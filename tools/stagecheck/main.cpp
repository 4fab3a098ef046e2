// main.cpp -- stagecheck FILE...: checks stage scripts and reports, with line
// numbers, what the game would read wrongly or drop; exit status 1 when any
// script has a finding. --summary also prints each script's length and counts.
#include <cstdio>
#include <cstring>
#include <string>

#include "stage_lint.h"

int main(int argc, char** argv) {
    bool summary = false;
    int files = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-') {
            std::fprintf(stderr, "usage: stagecheck [--summary] FILE...\n");
            return 2;
        }
        ++files;
        const std::string path = argv[i];
        StageSummary stats;
        const auto findings = CheckStageScript(path, StageLetterOfPath(path), &stats);
        for (const StageFinding& finding : findings)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), finding.line, finding.message.c_str());
        if (!findings.empty()) ++failed;
        if (summary)
            std::printf("%s: %d events, %d stars, last event at frame %u (%.1f s of stage clock)%s\n", path.c_str(),
                        stats.events, stats.stars, stats.lastTime, stats.lastTime * 0.032,
                        stats.hasBoss ? (", boss at frame " + std::to_string(stats.bossTime)).c_str() : "");
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: stagecheck [--summary] FILE...\n");
        return 2;
    }
    return failed ? 1 : 0;
}
