// stars.cpp -- StarBehaviour, the shots, the heal item and AddScore.
#include "play/stars.h"

#include <initializer_list>

#include "frame/draw_helpers.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "play/spawn.h"

namespace {

// What sets the shot sizes apart.
struct ShotKind {
    int picture;        // index into gameImages.shot
    // The angle is taken from the stage clock and not kept per shot, so shots of one size all turn
    // in step.
    uint32_t spin;      // degrees per stage-clock step
    float pivotX, pivotY;
    float margin;       // off-screen margin
    float radius;       // hit radius
    int32_t factor;     // score factor
    int32_t fragments;  // n + n fragments on a kill
};
constexpr ShotKind kSmallShot{0, 40, 10.0f, 10.5f, 15.0f, 10.0f, 2, 3};
constexpr ShotKind kMediumShot{1, 28, 20.0f, 17.5f, 25.0f, 17.0f, 3, 3};
constexpr ShotKind kLargeShot{2, 28, 32.0f, 31.5f, 35.0f, 28.0f, 4, 4};

constexpr float kStarRadius = 22.0f;
constexpr float kStarMargin = 40.0f;
constexpr int32_t kStarFactor = 10;

void Shoot(char letter, int32_t x, int32_t y, int32_t angle, int32_t speed) {
    const int32_t args[] = {x, y, angle, speed};
    SpawnActor(letter, args, 4);
}

// Fan angle of shot k of n: 90 (down) through 180 (left) to 270 (up).
int32_t FanAngle(int32_t k, int32_t n) { return 90 + (180 * k) / n; }

// The beam's kill: count, score, explosion, hold, pop-up, sound.
void Kill(float x, float y, int32_t factor, int32_t fragments, SoundHandle sound) {
    // The new kill is counted before the multiplication, so it raises its own value: as the tenth
    // kill a star brings 10 x 10 = 100 points and a small shot 10 x 2 = 20.
    int32_t count = ReadMaskedSigned(gameRun.destroyCount) + 1;
    WriteMaskedSigned(gameRun.destroyCount, count);
    int32_t value = count * factor;
    SpawnFragmentsWithPoints(static_cast<int32_t>(x), static_cast<int32_t>(y), fragments, value);
    AddScore(static_cast<uint32_t>(value));
    PlayOnce(sound);
}

// Moves a point one step along its heading. Since 90 degrees is down, y grows downwards.
void Move(float& x, float& y, float speed, int32_t angle) {
    x += speed * CosDeg(angle);
    y += speed * SinDeg(angle);
}

// Fires this step's volley, if any; true when something was fired.
bool Fire(const StarState& star, uint32_t t) {
    // The rapid modifier shortens the firing intervals from 15 steps to 3 or 5 and doubles the
    // size of the fans. Pattern 12 ignores it.
    const bool rapid = gameRun.rapidModifier != 0;
    const uint32_t p = rapid ? 3 : 15;
    const uint32_t q = rapid ? 5 : 15;
    const int32_t n = rapid ? 16 : 8;
    const int32_t x = static_cast<int32_t>(star.x);
    const int32_t y = static_cast<int32_t>(star.y);
    switch (star.firePattern) {
        case 0:
        case 1:
        case 3: {
            if (t % p != 0) return false;
            // Indexed by the pattern number. Pattern 2 has its own case, so its row only keeps row
            // 3 in place.
            static constexpr int32_t kPairs[4][2] = {{162, 153}, {198, 207}, {0, 0}, {198, 162}};
            Shoot('C', x, y, kPairs[star.firePattern][0], 19);
            Shoot('C', x, y, kPairs[star.firePattern][1], 19);
            return true;
        }
        case 2:
            if (t % p != 0) return false;
            Shoot('C', x, y, 180, 19);
            return true;
        case 4: {
            // A single volley, found by equality: it is lost if the star is not stepped at exactly
            // this age.
            if (t != 15) return false;
            int32_t fan = rapid ? 32 : 16;
            // Both ends are included, so a fan of 16 fires 17 shots. Angles are truncated to whole
            // degrees: k = 1 gives 90 + 180 / 16 = 101.
            for (int32_t k = 0; k <= fan; ++k) {
                if (k % 2 == 0) Shoot('T', x, y, FanAngle(k, fan), 12);
                else Shoot('C', x, y, FanAngle(k, fan), 13);
            }
            return true;
        }
        case 5:
            if (rapid ? t % 5 != 0 : t != 30) return false;
            Shoot('C', x, y, -1, 13);
            return true;
        case 6:
        case 11: {
            if (t % q != 0) return false;
            const bool fast = star.firePattern == 11;  // 11 leaves out the upward shot
            int32_t last = fast ? n - 1 : n;
            for (int32_t k = 0; k <= last; ++k) {
                // The middle shot must be tested first: n / 2 is even (4 or 8), so the parity test
                // would otherwise turn it into a 'T'. With n = 8, k = 4 points to 180, straight
                // left.
                if (k == n / 2) Shoot('R', x, y, FanAngle(k, n), fast ? 26 : 13);
                else if (k % 2 == 1) Shoot('C', x, y, FanAngle(k, n), fast ? 26 : 13);
                else Shoot('T', x, y, FanAngle(k, n), fast ? 23 : 12);
            }
            return true;
        }
        case 7: {
            if (t != 15) return false;
            int32_t spray = rapid ? 100 : 50;
            for (int32_t k = 0; k < spray; ++k) {
                // Separate statements fix the order of the two draws; as arguments of one call
                // their order would be unspecified, and the same seed could give another spray.
                int32_t s = GameRandom(90, 110);
                int32_t a = GameRandom(9000, 27000);
                // Each run of six gives three 'C', two 'T' and one 'R'; a spray of 50 ends up as
                // 26, 16 and 8.
                int32_t kind = k % 6;
                char letter = kind <= 2 ? 'C' : kind <= 4 ? 'T' : 'R';
                // Integer division truncates both values: s = 90 gives speed 1170 / 100 = 11, and
                // s = 110 gives 14.
                Shoot(letter, x, y, a / 100, (s * 13) / 100);
            }
            return true;
        }
        case 9:
        case 10: {
            // The angle moves on 12 degrees every two steps. A rapid star fires on every step, so
            // it sends two shots along each angle.
            if (!rapid && t % 2 != 0) return false;
            uint32_t turn = ((t / 2u) * 360u) / 30u;
            // The subtraction may wrap below zero; the cast to signed brings it back. At t = 46
            // the turn is 276, and 270 - 276 arrives as -6.
            uint32_t angle = star.firePattern == 9 ? 270u - turn : turn + 90u;  // not reduced
            Shoot('T', x, y, static_cast<int32_t>(angle), 13);
            return true;
        }
        case 12: {
            if (t != 60) return false;
            const int32_t args[] = {x, y, GameRandom(0, 3599) / 10, 3, 12, 7};
            SpawnActor('s', args, 6);
            return true;
        }
        // Pattern 8 and unknown numbers never fire.
        default:
            return false;
    }
}

// Vertical drift: waves (1, 2) or arcs that turn back (3 to 6).
void Drift(StarState& star, uint32_t t) {
    const float f = gameRun.speedModifier ? 1.5f : 1.0f;
    if (star.sway == 1 || star.sway == 2) {
        // The wave is a change per step, not an offset from a base line, so it adds up in star.y.
        // It repeats every 45 steps (8 x 45 = 360); sway 1 starts upwards, sway 2 downwards.
        float wave = 8.0f * CosDeg(static_cast<int32_t>(8u * t)) * f;
        star.y = star.sway == 1 ? star.y - wave : star.y + wave;
        return;
    }
    if (star.sway < 3 || star.sway > 6) return;
    float u = static_cast<float>(static_cast<double>(t) / 1400.0);
    float a = AngleOf(1.0f, u);
    // Sways 3 and 5 are the strong arcs, 4 and 6 the weak ones; 3 and 4 subtract the change, 5 and
    // 6 add it.
    float rate = (star.sway == 3 || star.sway == 5) ? 5.6f : 3.0f;
    float change = (1.5707964f - a) * rate * f;
    star.y = star.sway <= 4 ? star.y - change : star.y + change;
}

uint32_t Spin(uint32_t degreesPerStep) { return (gameRun.stageClock * degreesPerStep) % 360u; }

void DrawStar(const StarState& star) {
    DrawImagePivoted(gameImages.star, 32.5f, 34.5f, star.x, star.y, 1.0f, static_cast<float>(Spin(16)), 255);
}

// One step of a shot of any size; true means the shot is finished and was not drawn. During a hold
// it is drawn where it stands and can neither move, hit nor be hit.
bool ShotStep(ShotState& shot, const ShotKind& kind) {
    auto draw = [&] {
        DrawImagePivoted(gameImages.shot[kind.picture], kind.pivotX, kind.pivotY, shot.x, shot.y, 1.0f,
                         static_cast<float>(Spin(kind.spin)), 255);
    };
    if (gameRun.holdCounter != 0) {
        draw();
        return false;
    }
    Move(shot.x, shot.y, shot.speed, shot.angle);
    // Tested before the beam, so a shot that has left the screen brings no score.
    if (IsOffScreen(shot.x, shot.y, kind.margin)) return true;
    if (BeamHit(shot.x, shot.y, kind.radius)) {
        Kill(shot.x, shot.y, kind.factor, kind.fragments, gameSounds.shotBreak);
        return true;
    }
    // Comes after the beam test, so a shot destroyed in this step cannot hurt the ship. A shot
    // that hits the ship is not used up: it is still drawn and flies on.
    if (invulnerable == 0 && BodyHit(shot.x, shot.y, kind.radius)) ShipHit();
    draw();
    return false;
}

}  // namespace

void AddScore(uint32_t value) {
    // The score is held masked, so it has to be read out, changed and written back as a whole.
    uint32_t score = ReadMasked(gameRun.score);
    uint32_t sum = score + value;
    // A wrapped sum is smaller than either part; it, like any sum past the cap, is capped.
    if (sum > kMaxScore || sum < score) sum = kMaxScore;
    WriteMasked(gameRun.score, sum);
}

bool StarBehaviour(StarState& star) {
    if (gameRun.holdCounter != 0) {
        DrawStar(star);
        return false;
    }
    // The star's age in stage-clock steps. Volleys and drift are timed by it, so stars born at
    // different times run the same pattern independently.
    uint32_t t = gameRun.stageClock - static_cast<uint32_t>(star.birth);
    Move(star.x, star.y, star.speed, star.angle);
    // Shots start from the moved position, before this step's drift is added. The sound plays once
    // per volley, however many shots it has.
    if (Fire(star, t)) PlayOnce(gameSounds.fire);
    Drift(star, t);
    // Checked after firing, so a star can still send a volley in the step in which it leaves.
    if (IsOffScreen(star.x, star.y, kStarMargin)) return true;
    if (BeamHit(star.x, star.y, kStarRadius)) {
        Kill(star.x, star.y, kStarFactor, 6, gameSounds.starBreak);
        return true;
    }
    if (invulnerable == 0 && BodyHit(star.x, star.y, kStarRadius)) ShipHit();
    DrawStar(star);
    return false;
}

bool SmallShotBehaviour(ShotState& shot) { return ShotStep(shot, kSmallShot); }
bool MediumShotBehaviour(ShotState& shot) { return ShotStep(shot, kMediumShot); }
bool LargeShotBehaviour(ShotState& shot) { return ShotStep(shot, kLargeShot); }

// The beam is not tested here, so the item cannot be shot. A hold stops its movement and
// collection, but it is still drawn.
bool HealItemBehaviour(ShotState& item) {
    if (gameRun.holdCounter == 0) {
        Move(item.x, item.y, item.speed, item.angle);
        if (IsOffScreen(item.x, item.y, 30.0f)) return true;
        // Enemies need invulnerable to be 0, but the item can already be taken below 60: at 59 it
        // is collected, at 60 the ship passes through it.
        if (invulnerable < 60 && BodyHit(item.x, item.y, 35.0f)) {
            AddLife();
            // The item is worth the current kill count, which it does not raise; with no kills it
            // adds 0.
            int32_t value = ReadMaskedSigned(gameRun.destroyCount);
            SpawnFragmentsWithPoints(static_cast<int32_t>(item.x), static_cast<int32_t>(item.y), -1, value);
            AddScore(static_cast<uint32_t>(value));
            PlayOnce(gameSounds.healing);
            return true;
        }
    }
    DrawImageAt(gameImages.healItem, item.x - 25.0f, item.y - 25.0f, 255);
    return false;
}
