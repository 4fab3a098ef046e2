// autopilot.cpp -- the autopilot: what it sees of the field, the manoeuvres it
// tries for the ship, and the choice among them.
//
// Timing as the game runs it: at the input step of a frame nothing has moved
// yet; in each following active frame (one not frozen by the hold after an
// explosion) the actors move first and test the ship and beam where the
// previous frame left them, then the ship moves by this frame's buttons. So
// the buttons chosen now first matter to the actors one frame later. Holds
// freeze actors and ship alike, so the autopilot counts active frames only
// ("steps") and ignores holds.
//
// Like a player it reacts late and sees only so far ahead: it plans from the
// field as it stood kReaction frames ago (carried forward along the paths it
// saw), so whatever appeared since is not yet seen; it does not know when a
// star will fire; it follows only the nearest few threats; and it changes
// its move only every few frames. That keeps it fallible where a person would
// be: in dense volleys, against shots fired at close range and aimed shots.
#include "play/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "frame/frame_pump.h"
#include "play/actor_list.h"
#include "play/actor_states.h"
#include "play/boss.h"
#include "play/effects.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "play/stage_script.h"
#include "play/stars.h"

bool autopilotOn = false;

namespace {

constexpr int kReaction = 10;                     // frames between seeing and acting
constexpr int kHorizon = 12;                      // steps of ship movement looked ahead
constexpr int kFirstLeg = 4;                      // steps the first move of a manoeuvre is held
constexpr int kDecisionFrames = 3;                // a new move is chosen every this many frames
constexpr size_t kAttention = 8;                  // threats followed at once, the nearest first
constexpr int kSteps = kHorizon + kReaction + 2;  // path positions after steps 1 ... kSteps - 1

enum : uint32_t { kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kShot = 16 };

// The nine stick positions a manoeuvre is made of.
constexpr uint32_t kMoves[9] = {0, kUp, kDown, kLeft, kRight, kUp | kLeft, kUp | kRight, kDown | kLeft, kDown | kRight};

constexpr float kShipStep = 6.4f;
constexpr float kBeamLength = 193.0f;
constexpr float kBossRadius = 132.0f;
constexpr uint32_t kBossLife = 1460;  // the boss's age when it gives up and leaves
constexpr float kStarWorth = 6.0f;

// Something on the field followed along its path.
struct Path {
    float x[kSteps], y[kSteps];  // centre after the actor pass of step k (index k)
    int last = 0;                // the last step in which it is on the field
    float radius = 0;            // its hit radius
    float worth = 0;             // what destroying it is worth; 0 when the beam cannot
    float keepAway = 0;          // distance at which its fire comes too fast to dodge
    bool harmful = false;        // touching it costs a life
    bool heal = false;           // touching it gives a life back
    bool boss = false;
};

// Sizes of the shots, as the shot behaviours use them.
struct ShotSize {
    float radius, margin, worth;
};
constexpr ShotSize kSmall{10.0f, 15.0f, 1.0f};
constexpr ShotSize kMedium{17.0f, 25.0f, 1.2f};
constexpr ShotSize kLarge{28.0f, 35.0f, 1.5f};
constexpr ShotSize kHealItem{35.0f, 30.0f, 0.0f};

// The field as the autopilot saw it at one input step.
struct Field {
    uint32_t clock = 0;  // stage clock then; step k of its paths runs with clock + k
    float shipX = 0, shipY = 0;
    std::vector<Path> paths;
};

// The fields of the last kReaction + 1 frames, the oldest acted upon.
Field seen[kReaction + 1];
int seenCount = 0;
int seenNewest = 0;
const BlobList* seenList = nullptr;  // the actor list they were read from: a new one means a new game

void Move(float& x, float& y, float speed, int32_t angle) {
    x += speed * CosDeg(angle);
    y += speed * SinDeg(angle);
}

// The vertical drift of a star, as the star behaviour does it.
void Drift(float& y, int32_t sway, uint32_t t) {
    const float f = gameRun.speedModifier ? 1.5f : 1.0f;
    if (sway == 1 || sway == 2) {
        float wave = 8.0f * CosDeg(static_cast<int32_t>(8u * t)) * f;
        y = sway == 1 ? y - wave : y + wave;
        return;
    }
    if (sway < 3 || sway > 6) return;
    float a = AngleOf(1.0f, static_cast<float>(static_cast<double>(t) / 1400.0));
    float change = (1.5707964f - a) * ((sway == 3 || sway == 5) ? 5.6f : 3.0f) * f;
    y = sway <= 4 ? y - change : y + change;
}

void AddStarPath(Field& field, StarState star) {
    Path path;
    path.radius = 22.0f;
    path.worth = kStarWorth;
    path.harmful = true;
    // Turning streams and fans fill the space around a star faster than
    // anyone reacts; single shots and pairs only close by.
    const int32_t p = star.firePattern;
    path.keepAway = (p == 4 || p == 6 || p == 7 || p == 9 || p == 10 || p == 11) ? 180.0f : 90.0f;
    for (int k = 1; k < kSteps; ++k) {
        const uint32_t t = field.clock + static_cast<uint32_t>(k) - static_cast<uint32_t>(star.birth);
        Move(star.x, star.y, star.speed, star.angle);
        Drift(star.y, star.sway, t);
        if (IsOffScreen(star.x, star.y, 40.0f)) break;
        path.x[k] = star.x;
        path.y[k] = star.y;
        path.last = k;
    }
    if (path.last >= 1) field.paths.push_back(path);
}

void AddShotPath(Field& field, ShotState shot, const ShotSize& size) {
    Path path;
    path.radius = size.radius;
    path.worth = size.worth;
    path.heal = size.worth == 0.0f;
    path.harmful = !path.heal;
    for (int k = 1; k < kSteps; ++k) {
        Move(shot.x, shot.y, shot.speed, shot.angle);
        if (IsOffScreen(shot.x, shot.y, size.margin)) break;
        path.x[k] = shot.x;
        path.y[k] = shot.y;
        path.last = k;
    }
    if (path.last >= 1) field.paths.push_back(path);
}

// The boss along its phases, which a player learns by heart; its random
// choices (the next place it flies to) are not foreseen.
void AddBossPath(Field& field, BossState boss) {
    Path path;
    path.radius = kBossRadius;
    path.harmful = true;
    path.boss = true;
    for (int k = 1; k < kSteps; ++k) {
        const uint32_t clock = field.clock + static_cast<uint32_t>(k);
        const uint32_t t = clock - static_cast<uint32_t>(boss.phaseStart);
        const uint32_t age = clock - static_cast<uint32_t>(boss.birth);
        if (boss.returning) {
            bool atX = Approach(boss.x, 560.0f, 13.0f);
            bool atY = Approach(boss.y, 240.0f, 13.0f);
            if (atX && atY) {
                ++boss.phase;
                boss.returning = 0;
                boss.phaseStart = static_cast<int32_t>(clock);
            }
        } else if (boss.phase == 1) {
            boss.x = SinDeg(static_cast<int32_t>(4u * t)) * 40.0f + 560.0f;
            if (t >= 180) boss.x -= static_cast<float>(t - 180) * 0.8f;
            boss.y = SinDeg(static_cast<int32_t>(3u * t)) * 40.0f + 240.0f +
                     SinDeg(static_cast<int32_t>(t / 16u)) * 32.0f;
            if (t >= 420) boss.returning = 1;
        } else if (boss.phase == 2) {
            Approach(boss.x, boss.targetX, 10.0f);
            Approach(boss.y, boss.targetY, 19.0f);
            if (t >= 360) boss.returning = 1;
        } else if (boss.phase == 3) {  // the charge at the ship's height
            if (t < 60) boss.x = 560.0f + static_cast<float>(t) * 3.2f;
            else if (t < 120) Approach(boss.y, field.shipY, 6.4f);
            else if (t < 150) boss.x = 752.0f - static_cast<float>(t - 120) * 25.6f;
            if (t >= 150) boss.returning = 1;
        } else if (boss.phase == 4) {
            Approach(boss.x, field.shipX, 3.0f);
            Approach(boss.y, field.shipY, 1.0f);
            if (t >= 180) boss.returning = 1;
        } else if (boss.phase == 5) {
            boss.y = SinDeg(static_cast<int32_t>(3u * t)) * 80.0f + 240.0f;
            if (age >= kBossLife) boss.phase = 6;
        } else if (boss.phase == 6) {
            const bool atX = Approach(boss.x, 960.0f, 13.0f);
            const bool atY = Approach(boss.y, 240.0f, 13.0f);
            if (atX && atY) break;
        }
        path.x[k] = boss.x;
        path.y[k] = boss.y;
        path.last = k;
    }
    if (path.last >= 1) field.paths.push_back(path);
}

template <typename State>
State StateOf(const BlobNode* node) {
    State state;
    std::memcpy(&state, node->data + (node->size - static_cast<int32_t>(sizeof(State))), sizeof(State));
    return state;
}

// Lives as the autopilot counts them. The count itself is kept masked, and
// reading it would draw a fresh key from the kit generator; so the autopilot
// counts what it sees instead: a hit raises the ship's protection, and a heal
// item taken leaves a ring of twelve ring-piece fragments born that frame.
struct LifeCount {
    int32_t lives = kMaxLives;
    int32_t lastInvulnerable = 0;
};
LifeCount lifeCount;

void CountLives() {
    if (invulnerable > lifeCount.lastInvulnerable && lifeCount.lives > 0) --lifeCount.lives;
    lifeCount.lastInvulnerable = invulnerable;
    const ActorBehaviour fragment = &RunBehaviour<FragmentState, FragmentBehaviour>;
    int32_t ringPieces = 0;
    for (const BlobNode* node = actorList->head; node; node = node->next) {
        ActorBehaviour behaviour;
        std::memcpy(&behaviour, node->data, sizeof behaviour);
        if (behaviour != fragment) continue;
        const FragmentState piece = StateOf<FragmentState>(node);
        if (piece.look == 2 && static_cast<uint32_t>(piece.birth) == frameCounter) ++ringPieces;
    }
    lifeCount.lives += ringPieces / 12;
    if (lifeCount.lives > kMaxLives) lifeCount.lives = kMaxLives;
}

void ReadField(Field& field) {
    field.clock = gameRun.stageClock;
    field.shipX = shipX;
    field.shipY = shipY;
    field.paths.clear();
    const ActorBehaviour star = &RunBehaviour<StarState, StarBehaviour>;
    const ActorBehaviour small = &RunBehaviour<ShotState, SmallShotBehaviour>;
    const ActorBehaviour medium = &RunBehaviour<ShotState, MediumShotBehaviour>;
    const ActorBehaviour large = &RunBehaviour<ShotState, LargeShotBehaviour>;
    const ActorBehaviour heal = &RunBehaviour<ShotState, HealItemBehaviour>;
    const ActorBehaviour boss = &RunBehaviour<BossState, BossBehaviour>;
    for (const BlobNode* node = actorList->head; node; node = node->next) {
        ActorBehaviour behaviour;
        std::memcpy(&behaviour, node->data, sizeof behaviour);
        if (behaviour == star) AddStarPath(field, StateOf<StarState>(node));
        else if (behaviour == small) AddShotPath(field, StateOf<ShotState>(node), kSmall);
        else if (behaviour == medium) AddShotPath(field, StateOf<ShotState>(node), kMedium);
        else if (behaviour == large) AddShotPath(field, StateOf<ShotState>(node), kLarge);
        else if (behaviour == heal) AddShotPath(field, StateOf<ShotState>(node), kHealItem);
        else if (behaviour == boss) AddBossPath(field, StateOf<BossState>(node));
    }
}

// ---- manoeuvres ----

// The ship as a manoeuvre moves it.
struct ShipSim {
    float x, y, tilt;
    int32_t inv;
    bool beam;
};

// One step of the ship, as the ship step does it.
void StepShip(ShipSim& s, uint32_t mask) {
    if (s.inv > 0) --s.inv;
    if (mask & kLeft) s.x = s.x - kShipStep < 32.0f ? 32.0f : s.x - kShipStep;
    if (mask & kRight) s.x = s.x + kShipStep > 608.0f ? 608.0f : s.x + kShipStep;
    if (mask & kUp) {
        s.y = s.y - kShipStep < 64.0f ? 64.0f : s.y - kShipStep;
        s.tilt = s.tilt - 12.0f < -60.0f ? -60.0f : s.tilt - 12.0f;
    }
    if (mask & kDown) {
        s.y = s.y + kShipStep > 424.0f ? 424.0f : s.y + kShipStep;
        s.tilt = s.tilt + 12.0f > 60.0f ? 60.0f : s.tilt + 12.0f;
    }
    s.beam = s.inv < 60;  // the autopilot always holds Shot
    if (s.tilt < 0.0f) s.tilt = s.tilt + 6.0f > 0.0f ? 0.0f : s.tilt + 6.0f;
    else if (s.tilt > 0.0f) s.tilt = s.tilt - 6.0f < 0.0f ? 0.0f : s.tilt - 6.0f;
}

// The beam's test in the beam's own frame: along it and across it.
bool BeamTouches(const ShipSim& s, float cosT, float sinT, float x, float y, float r) {
    const float a = x - (s.x + 64.0f), b = y - s.y;
    const float along = a * cosT + b * sinT;
    const float across = b * cosT - a * sinT;
    const float o = r + 4.0f;
    return along >= -o && along <= kBeamLength + o && across >= -7.0f - o && across <= 7.0f + o;
}

// One entry of a path near enough to the ship to matter in a step.
struct Near {
    float x, y, radius;
    int path;
};

// The planning of one frame: the field acted upon and its paths near the ship.
struct Plan {
    const Field* field = nullptr;
    int shift = 0;  // steps from when the field was seen to now
    float shipX = 0, shipY = 0;
    int32_t lives = 0;
    std::vector<Near> near[kHorizon + 2];
    std::vector<int> takenIn;  // per path: the manoeuvre that destroyed or collected it
};
Plan plan;

// Position of path p at step k from now.
float PathX(const Path& p, int k) { return p.x[k + plan.shift]; }
float PathY(const Path& p, int k) { return p.y[k + plan.shift]; }
bool PathOn(const Path& p, int k) { return k + plan.shift >= 1 && k + plan.shift <= p.last; }

// Marks the paths the autopilot attends to: heal items, the boss and the
// kAttention threats nearest to the ship as the field was seen.
std::vector<uint8_t> attended;
void Attend() {
    const std::vector<Path>& paths = plan.field->paths;
    std::vector<std::pair<float, size_t>> threats;
    attended.assign(paths.size(), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        const Path& p = paths[i];
        if (p.heal || p.boss) {
            attended[i] = 1;
            continue;
        }
        if (!PathOn(p, 1)) continue;  // gone by now
        const float dx = PathX(p, 1) - plan.shipX, dy = PathY(p, 1) - plan.shipY;
        threats.push_back({dx * dx + dy * dy, i});
    }
    const size_t keep = threats.size() < kAttention ? threats.size() : kAttention;
    std::partial_sort(threats.begin(), threats.begin() + static_cast<std::ptrdiff_t>(keep), threats.end());
    for (size_t j = 0; j < keep; ++j) attended[threats[j].second] = 1;
}

void GatherNear() {
    Attend();
    const std::vector<Path>& paths = plan.field->paths;
    for (int k = 1; k <= kHorizon + 1; ++k) {
        std::vector<Near>& list = plan.near[k];
        list.clear();
        // The beam reaches 64 + 193 pixels ahead of the ship, plus the target's radius.
        const float reach = kShipStep * static_cast<float>(k) + 64.0f + kBeamLength + 16.0f;
        for (size_t i = 0; i < paths.size(); ++i) {
            const Path& p = paths[i];
            if (!attended[i] || !PathOn(p, k)) continue;
            const float x = PathX(p, k), y = PathY(p, k);
            const float dx = x - plan.shipX, dy = y - plan.shipY;
            const float limit = reach + p.radius;
            if (dx * dx + dy * dy > limit * limit) continue;
            list.push_back({x, y, p.radius, static_cast<int>(i)});
        }
    }
    plan.takenIn.assign(paths.size(), -1);
}

// How good the end of a manoeuvre leaves the ship: room, targets, heal items, the boss.
float EndValue(const ShipSim& s, int manoeuvre) {
    const int k = kHorizon + 1;
    float value = 0;
    // Keep to the left, where the beam meets what comes in. While the field is
    // mirrored, stars come from behind: keep to the right, where they are
    // seen coming from afar and their volleys have the whole field to cross.
    const float homeLeft = gameRun.mirrorModifier ? 440.0f : 70.0f;
    const float homeRight = gameRun.mirrorModifier ? 580.0f : 230.0f;
    if (s.x > homeRight) value -= (s.x - homeRight) * 1.5f;
    if (s.x < homeLeft) value -= (homeLeft - s.x) * 0.5f;
    // Room to dodge both ways.
    if (s.y < 100.0f) value -= (100.0f - s.y) * 1.0f;
    if (s.y > 388.0f) value -= (s.y - 388.0f) * 1.0f;

    float bestTarget = 1e9f, nearestHeal = 1e9f, bossCost = 0;
    const std::vector<Path>& paths = plan.field->paths;
    for (size_t i = 0; i < paths.size(); ++i) {
        const Path& p = paths[i];
        if (!attended[i] || plan.takenIn[i] == manoeuvre || !PathOn(p, k)) continue;
        const float dx = PathX(p, k) - s.x, dy = PathY(p, k) - s.y;
        if (p.boss) {
            const float wantX = PathX(p, k) - 250.0f < 50.0f ? 50.0f : PathX(p, k) - 250.0f;
            bossCost = std::fabs(s.x - wantX) * 0.3f + std::fabs(dy) * 0.8f;
        } else if (p.heal) {
            nearestHeal = std::fmin(nearestHeal, std::sqrt(dx * dx + dy * dy));
        } else {
            const float clear = std::sqrt(dx * dx + dy * dy) - p.radius;
            if (clear < 50.0f) value -= (50.0f - clear) * (50.0f - clear) * 0.02f;
            // A star's volley at close range comes faster than anyone reacts,
            // and the beam cannot shield against a star behind the ship.
            if (clear < p.keepAway) value -= (p.keepAway - clear) * (p.keepAway - clear) * 0.03f;
            if (p.worth >= kStarWorth && dx < 0.0f && dx > -400.0f && std::fabs(dy) < 45.0f)
                value -= (45.0f - std::fabs(dy)) * 4.0f;
            if (p.worth >= kStarWorth && PathX(p, k) < 630.0f) {
                // A star is best met level with the ship, a little way down the beam.
                float cost = std::fabs(dy);
                if (dx < 110.0f) cost += (110.0f - dx) * 0.7f;
                if (dx > 260.0f) cost += (dx - 260.0f) * 0.15f;
                bestTarget = std::fmin(bestTarget, cost);
            }
        }
    }
    if (bestTarget < 1e9f && !gameRun.mirrorModifier) value -= bestTarget * 0.6f;
    value -= bossCost;
    if (plan.lives < kMaxLives && nearestHeal < 1e9f) value -= nearestHeal * 1.5f;
    return value;
}

// The worth of holding `first` for the first leg and `second` after it.
float Evaluate(uint32_t first, uint32_t second, int manoeuvre) {
    ShipSim s{plan.shipX, plan.shipY, shipTilt, invulnerable, beamOn != 0};
    const std::vector<Path>& paths = plan.field->paths;
    float value = 0;
    for (int k = 1; k <= kHorizon + 1; ++k) {
        // The actors of step k meet the ship and beam of step k - 1.
        const double tilt = static_cast<double>(s.tilt) / 180.0 * 3.14159265358979;
        const float cosT = static_cast<float>(std::cos(tilt)), sinT = static_cast<float>(std::sin(tilt));
        const float decay = 1.0f - 0.03f * static_cast<float>(k);
        for (const Near& n : plan.near[k]) {
            const Path& p = paths[static_cast<size_t>(n.path)];
            int& taken = plan.takenIn[static_cast<size_t>(n.path)];
            if (taken == manoeuvre) continue;
            const float dx = n.x - s.x, dy = n.y - s.y;
            const float d2 = dx * dx + dy * dy;
            const float r = n.radius - 1.0f;
            if (p.heal) {
                if (s.inv < 60 && d2 < r * r) {
                    taken = manoeuvre;
                    if (plan.lives < kMaxLives) value += 4000.0f * decay;
                }
                continue;
            }
            if (s.beam && BeamTouches(s, cosT, sinT, n.x, n.y, n.radius)) {
                if (!p.boss) {
                    taken = manoeuvre;
                    value += p.worth * 10.0f * decay;
                    continue;
                }
                value += 12.0f * decay;
            }
            // What meets the ship in the first step is already decided.
            if (k == 1 || s.inv != 0) continue;
            if (d2 < r * r) {
                value -= 100000.0f * (2.0f - static_cast<float>(k) / kHorizon);
                s.inv = 90;  // the game protects the ship after a hit
                s.beam = false;
                continue;
            }
            const float clear = std::sqrt(d2) - r;
            const float margin = p.boss ? 40.0f : 18.0f;
            if (clear < margin) value -= (margin - clear) * (margin - clear) * 6.0f * decay;
        }
        if (k <= kHorizon) StepShip(s, k <= kFirstLeg ? first : second);
    }
    return value + EndValue(s, manoeuvre);
}

uint32_t Decide() {
    if (seenList != actorList || (seenCount > 0 && gameRun.stageClock < seen[seenNewest].clock)) {
        seenCount = 0;
        lifeCount = LifeCount{};
    }
    seenList = actorList;
    CountLives();
    seenNewest = (seenNewest + 1) % (kReaction + 1);
    ReadField(seen[seenNewest]);
    if (seenCount < kReaction + 1) ++seenCount;
    const Field& field = seen[(seenNewest + kReaction + 2 - seenCount) % (kReaction + 1)];

    plan.field = &field;
    plan.shift = static_cast<int>(gameRun.stageClock - field.clock);
    plan.shipX = shipX;
    plan.shipY = shipY;
    plan.lives = lifeCount.lives;
    GatherNear();
    float best = -1e30f;
    uint32_t choice = 0;
    int manoeuvre = 0;
    for (uint32_t first : kMoves) {
        for (uint32_t second : kMoves) {
            const float value = Evaluate(first, second, manoeuvre++);
            if (value > best) {
                best = value;
                choice = first;
            }
        }
    }
    return choice | kShot;
}

}  // namespace

uint32_t AutopilotMask() {
    static uint32_t held = 0;
    static int heldFrames = 0;
    if (!actorList || !stageScript) return (frameCounter & 1u) ? kShot : 0u;
    if (gameRun.gameOver || gameRun.cleared) return kShot;
    // The field is watched every frame; the move changes every few.
    const uint32_t choice = Decide();
    if (seenCount == 1 || heldFrames <= 0) {
        held = choice;
        heldFrames = kDecisionFrames;
    }
    --heldFrames;
    return held;
}
