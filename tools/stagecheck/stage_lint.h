// stage_lint.h -- checks a stage script the way the game will read it and
// reports, by line, what would go wrong or silently do nothing in play.
//
// The script is read with the game's own token reader (game/stage_script.h),
// so the checker and the game never disagree about where a token ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StageFinding {
    int line;             // 1-based line of the script the finding is about
    std::string message;  // what is wrong, in a stage writer's words
};

struct StageSummary {
    int32_t events = 0;         // entries read
    uint32_t lastTime = 0;      // frame (of the stage's timeline) of the last event
    int32_t stars = 0;          // star events
    bool hasBoss = false;
    uint32_t bossTime = 0;      // frame of the boss event
};

// Steps of stage clock from the boss event to the end of its life when it is
// not destroyed: phase 5 ends at age 1460, then it flies off to the right in
// 31 steps and clears the game at age 1491. Stage 'l' clears the game when its
// script runs out, so its last event must fire after that.
constexpr uint32_t kBossLifeSteps = 1491;

// The banner picture each stage opens with, by stage letter; -1 for none.
int32_t BannerOfStage(char letter);
// The stage letter of a script file named like "stagea.txt"; 0 when the name
// is not a stage script's.
char StageLetterOfPath(const std::string& path);

// Checks the script at `path` (opened through the game's resource layer) as
// the script of stage `letter` (0: no stage-specific rules). Findings come
// in file order.
std::vector<StageFinding> CheckStageScript(const std::string& path, char letter, StageSummary* summary = nullptr);
