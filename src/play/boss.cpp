// boss.cpp -- BossBehaviour: movement, attacks, damage and the health bar.
#include "play/boss.h"

#include <initializer_list>

#include "frame/draw_helpers.h"
#include "frame/transition.h"
#include "options/options.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "play/spawn.h"
#include "play/stars.h"

namespace {

// Runs the boss one step per call and returns true once it is gone, either destroyed or flown off
// to the right. A step moves it and fires by phase, then tests it against the beam and the ship,
// then draws it; while the hold counter runs it is only drawn. Phases 1 to 4 end by setting
// returning, and the arrival home starts the next phase with a new phase clock. Shots draw on the
// game's shared generator, so the order of the random calls is part of how a game plays out.
constexpr float kHomeX = 560.0f;
constexpr float kHomeY = 240.0f;
constexpr float kRadius = 132.0f;
constexpr int32_t kKillFactor = 500;

void Spawn(char letter, std::initializer_list<int32_t> args) {
    SpawnActor(letter, args.begin(), static_cast<int32_t>(args.size()));
}

// A shot aimed at the ship from a point up to `spread` pixels above or below the boss.
void AimedShot(const BossState& boss, char letter, int32_t spread, int32_t speed) {
    int32_t r = GameRandom(-spread, spread);
    Spawn(letter, {static_cast<int32_t>(boss.x), static_cast<int32_t>(boss.y) + r, -1, speed});
}

// A shot in a random leftward direction from a random height; small and fast or medium and slower.
void Scatter(const BossState& boss, uint32_t t) {
    const bool odd = ((t / 3u) % 2u) == 1u;
    // Angle first, then height: swapping the two draws would hand each the other's random number
    // and change the shots of a recorded game.
    int32_t a = GameRandom(120, 240);
    int32_t o = GameRandom(-120, 120);
    SpawnShot(odd ? 'C' : 'T', static_cast<int32_t>(boss.x), static_cast<int32_t>(boss.y) + o, a, odd ? 19 : 13);
}

// With reduced flashing the hit tint is light and shown at most once every
// kGentleTintGap stage frames (under 3 a second); a held frame keeps it.
constexpr uint32_t kGentleTintGap = 11;
constexpr int kGentleTint = 170;
uint32_t lastGentleTint = 0;
bool gentleTintShown = false;  // drawing only: never part of the game's state

int HitTint(const BossState& boss) {
    if (boss.flash != 2) return 255;
    if (options.flashing == Flashing::Full) return 0;
    const uint32_t clock = gameRun.stageClock;
    // An equal clock is a redraw of the same stage frame, and a smaller one means the clock was
    // restarted. After a tint at 100, hits at 103, 106 and 109 stay plain and one at 112 is tinted
    // again.
    const bool due = !gentleTintShown || clock == lastGentleTint || clock < lastGentleTint ||
                     clock - lastGentleTint >= kGentleTintGap;
    if (!due) return 255;
    lastGentleTint = clock;
    gentleTintShown = true;
    return kGentleTint;
}

void Draw(const BossState& boss) {
    const float angle = static_cast<float>((gameRun.stageClock * 16u) % 360u);
    const int tint = HitTint(boss);
    DrawTintedImagePivoted(gameImages.boss, 81.0f, 83.0f, boss.x, boss.y, 2.0f, angle, 255, tint, tint, 255);
    // 350 hit points give 624 pixels, which takes the bar exactly to the frame's right edge at
    // 632.
    int width = static_cast<int>(1.782857142857143 * boss.hp);
    DrawColourBox(8, 48, 8 + width, 56, 255, 130, 130, 255, true);
    DrawColourBox(8, 48, 632, 56, 255, 230, 230, 255, false);
}

// Movement and attacks of one step; true when the boss has left the field.
bool MoveAndAttack(BossState& boss) {
    // t restarts with each arrival home, while age keeps running through all phases and the
    // flights between them.
    const uint32_t t = gameRun.stageClock - static_cast<uint32_t>(boss.phaseStart);
    const uint32_t age = gameRun.stageClock - static_cast<uint32_t>(boss.birth);
    if (boss.returning) {
        // Both results are stored before they are combined; calling Approach inside the && would
        // hold y still until x had arrived.
        bool atX = Approach(boss.x, kHomeX, 13.0f);
        bool atY = Approach(boss.y, kHomeY, 13.0f);
        if (atX && atY) {
            ++boss.phase;
            boss.returning = 0;
            boss.phaseStart = static_cast<int32_t>(gameRun.stageClock);
        }
        return false;
    }
    switch (boss.phase) {
        case 1: {
            boss.x = SinDeg(static_cast<int32_t>(4u * t)) * 40.0f + 560.0f;
            // From step 180 a leftward drift is added to the swing, 80 pixels by t = 280.
            if (t >= 180) boss.x -= static_cast<float>(t - 180) * 0.8f;
            boss.y = SinDeg(static_cast<int32_t>(3u * t)) * 40.0f + 240.0f +
                     SinDeg(static_cast<int32_t>(t / 16u)) * 32.0f;
            if (t % 16 == 0) {
                // Every third pair fires: pattern 0 above, pattern 1 below; the others never do.
                const bool firing = (t / 16u) % 3u == 2u;
                // A pair appears every 16 steps at heights 80 and 400. The first firing pair comes
                // at t = 32, then one every 48 steps, at 80, 128 and so on.
                Spawn('s', {664, 80, 180, 26, firing ? 0 : 8, 0});
                Spawn('s', {664, 400, 180, 26, firing ? 1 : 8, 0});
            }
            if (t % 14 == 0) AimedShot(boss, 'R', 80, 10);
            if (t % 21 == 0) AimedShot(boss, 'T', 120, 19);
            if (t >= 420) boss.returning = 1;
            break;
        }
        case 2: {
            bool atX = Approach(boss.x, boss.targetX, 10.0f);
            bool atY = Approach(boss.y, boss.targetY, 19.0f);
            // A new target is drawn only on arrival, so the number of random draws depends on the
            // distances flown.
            if (atX && atY) {
                boss.targetX = static_cast<float>(GameRandom(240, 560));
                boss.targetY = static_cast<float>(GameRandom(40, 440));
            }
            if (t % 14 == 0) AimedShot(boss, 'R', 80, 10);
            if (t % 3 == 0) Scatter(boss, t);
            if (t >= 360) boss.returning = 1;
            break;
        }
        case 3:  // the charge across the field at the ship's height
            // The boss backs away to about 752, spends 60 steps matching the ship's height by up
            // to 6.4 a step, then rushes left at 25.6 a step with its height fixed. At t = 149 it
            // is at 752 - 29 x 25.6 = 9.6.
            if (t < 60) boss.x = 560.0f + static_cast<float>(t) * 3.2f;
            else if (t < 120) Approach(boss.y, shipY, 6.4f);
            else if (t < 150) boss.x = 752.0f - static_cast<float>(t - 120) * 25.6f;
            if (t >= 150) boss.returning = 1;
            break;
        case 4: {
            Approach(boss.x, shipX, 3.0f);
            Approach(boss.y, shipY, 1.0f);
            if (t % 14 == 0) AimedShot(boss, 'R', 80, 10);
            if (t % 4 == 0) Scatter(boss, t);
            if (t >= 180) boss.returning = 1;
            break;
        }
        case 5: {
            boss.y = SinDeg(static_cast<int32_t>(3u * t)) * 80.0f + 240.0f;
            if (t % 7 == 0) {
                int32_t y = GameRandom(40, 440);
                int32_t angle = GameRandom(170, 190);
                Spawn('s', {664, y, angle, 26, 8, 0});
            }
            if (t % 14 == 0) AimedShot(boss, 'R', 80, 10);
            if (t % 21 == 0) AimedShot(boss, 'T', 120, 19);
            // This phase ends by total age, so longer flights home earlier leave it less time. It
            // goes to phase 6 directly, without returning home.
            if (age >= 1460) boss.phase = 6;
            break;
        }
        case 6: {
            bool atX = Approach(boss.x, 960.0f, 13.0f);
            bool atY = Approach(boss.y, 240.0f, 13.0f);
            if (atX && atY) {
                // Leaving also counts as clearing the stage, but without the points or the destroy
                // count of a kill.
                gameRun.cleared = 1;
                StartWhiteFade();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace

bool BossBehaviour(BossState& boss) {
    if (gameRun.holdCounter != 0) {
        Draw(boss);
        return false;
    }
    if (MoveAndAttack(boss)) return true;
    // A hit sets flash to 2, and the next two steps only count it down, so the beam takes at most
    // one hit point every three steps. Contact with the ship is not tested in those two steps
    // either.
    if (boss.flash != 0) {
        --boss.flash;
    } else {
        if (BeamHit(boss.x, boss.y, kRadius)) {
            --boss.hp;
            boss.flash = 2;
            PlayOnce(gameSounds.bossDamage);
            if (boss.hp == 0) {
                // The count is stored masked, so it must go through the two helpers. The boss
                // itself is included: after 40 earlier kills it is worth 41 x 500 = 20500 points.
                int32_t count = ReadMaskedSigned(gameRun.destroyCount) + 1;
                WriteMaskedSigned(gameRun.destroyCount, count);
                int32_t value = count * kKillFactor;
                SpawnFragmentsWithPoints(static_cast<int32_t>(boss.x), static_cast<int32_t>(boss.y), 36, value);
                AddScore(static_cast<uint32_t>(value));
                gameRun.cleared = 1;
                StartWhiteFade();
                PlayOnce(gameSounds.combo);
                return true;
            }
        }
        if (invulnerable == 0 && BodyHit(boss.x, boss.y, kRadius)) ShipHit();
    }
    Draw(boss);
    return false;
}
