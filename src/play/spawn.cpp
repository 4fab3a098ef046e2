// spawn.cpp -- SpawnActor and the explosion helpers.
#include "play/spawn.h"

#include <cstdio>
#include <initializer_list>

#include "frame/frame_pump.h"
#include "platform/kit_random.h"
#include "play/actor_list.h"
#include "play/actor_states.h"
#include "play/boss.h"
#include "play/effects.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/ship.h"
#include "play/stars.h"

namespace {

// Turns a type letter and a list of whole numbers into an actor's starting state and adds it to
// the actor list. Stage events, shots and explosions pass through the one switch in SpawnActor,
// where the game's modifiers are applied to stars and shots. The other helpers build argument
// lists and call it; SpawnFragments also asks for a hold.
void Spawn(char letter, std::initializer_list<int32_t> args) {
    SpawnActor(letter, args.begin(), static_cast<int32_t>(args.size()));
}

// Aimed at the ship (angle -1) or the given angle, mirrored while the mirror modifier is set.
int32_t InitialAngle(int32_t given, float x, float y) {
    // -1 is reserved for aiming, so one degree upwards has to be given as 359. An aimed angle is
    // not mirrored, as it comes from positions on the screen, and it is cut to whole degrees.
    if (given == -1) return static_cast<int32_t>(AngleOf(shipX - x, shipY - y));
    return MirrorAngle(given);
}

float InitialSpeed(int32_t given) {
    float speed = static_cast<float>(given);
    // Speed 4 becomes 6 under the modifier.
    return gameRun.speedModifier ? speed * 1.5f : speed;
}

}  // namespace

void SpawnActor(char letter, const int32_t* args, int32_t count) {
    auto arg = [&](int i) { return i < count ? args[i] : 0; };
    // Done before the switch, so the heal item takes over the shot's position, angle and speed.
    if (gameRun.healModifier && (letter == 'C' || letter == 'T' || letter == 'R')) letter = 'i';
    switch (letter) {
        case 's': {
            StarState star{};
            // Position comes before angle because aiming needs it. The x draw also precedes the y
            // draw: swapping them would give a replay different stars. Mirroring turns x 100 into
            // 540 but leaves a random x alone.
            if (arg(0) == -1) star.x = static_cast<float>(GameRandom(0, 639));
            else star.x = static_cast<float>(gameRun.mirrorModifier ? 640 - arg(0) : arg(0));
            star.y = static_cast<float>(arg(1) == -1 ? GameRandom(0, 479) : arg(1));
            star.angle = InitialAngle(arg(2), star.x, star.y);
            star.speed = InitialSpeed(arg(3));
            star.firePattern = arg(4);
            star.sway = arg(5);
            star.birth = static_cast<int32_t>(gameRun.stageClock);
            AddActorOf<StarBehaviour>(star);
            PlayOnce(gameSounds.starAppear);
            break;
        }
        case 'C':
        case 'T':
        case 'R':
        case 'i': {
            ShotState shot{};
            // Taken as given: neither -1 nor the mirror modifier has a special meaning for a
            // shot's position.
            shot.x = static_cast<float>(arg(0));
            shot.y = static_cast<float>(arg(1));
            shot.angle = InitialAngle(arg(2), shot.x, shot.y);
            shot.speed = InitialSpeed(arg(3));
            if (letter == 'C') AddActorOf<SmallShotBehaviour>(shot);
            else if (letter == 'T') AddActorOf<MediumShotBehaviour>(shot);
            else if (letter == 'R') AddActorOf<LargeShotBehaviour>(shot);
            else AddActorOf<HealItemBehaviour>(shot);
            break;
        }
        case 'H': {
            FragmentState fragment{};
            fragment.x = static_cast<float>(arg(0));
            fragment.y = static_cast<float>(arg(1));
            fragment.angle = arg(2);
            fragment.speed = static_cast<float>(arg(3));
            // Counted in frameCounter, unlike a star's birth, whose stage clock stands still
            // during holds.
            fragment.birth = static_cast<int32_t>(frameCounter);
            fragment.look = arg(4);
            AddActorOf<FragmentBehaviour>(fragment);
            break;
        }
        case 'p': {
            PopupState popup{};
            popup.x = static_cast<float>(arg(0));
            popup.y = static_cast<float>(arg(1));
            popup.birth = static_cast<int32_t>(frameCounter);
            // The game's values stay far below ten digits; a longer text is cut to nine.
            int written = std::snprintf(popup.text, sizeof popup.text, "%d", arg(2));
            popup.length = written < 0 ? 0 : written > 9 ? 9 : written;
            AddActorOf<PopupBehaviour>(popup);
            break;
        }
        case 't': {
            BannerState banner{arg(0), static_cast<int32_t>(frameCounter)};
            AddActorOf<BannerBehaviour>(banner);
            break;
        }
        case 'l': {
            BossState boss{};
            // Begins 320 pixels beyond the right edge of the 640-wide field, with its target
            // inside; the arguments are not used.
            boss.x = 960.0f;
            boss.y = 240.0f;
            boss.phaseStart = static_cast<int32_t>(gameRun.stageClock);
            boss.hp = 350;
            boss.returning = 1;
            boss.targetX = 560.0f;
            boss.targetY = 240.0f;
            boss.birth = static_cast<int32_t>(gameRun.stageClock);
            AddActorOf<BossBehaviour>(boss);
            break;
        }
        default:
            break;
    }
}

void SpawnFragments(int32_t x, int32_t y, int32_t count) {
    if (count == -1) {
        for (int i = 0; i < 12; ++i) Spawn('H', {x, y, 30 * i, 10, 2});
        // Leaves before the hold request below, so this ring does not halt the game.
        return;
    }
    if (count > 0) {
        int32_t base = static_cast<int32_t>(KitRandom(359));
        // Whole degrees: seven fragments get a step of 51, which leaves 54 for the last gap.
        int32_t step = 360 / count;
        for (int32_t i = 0; i < count; ++i) Spawn('H', {x, y, base + i * step, 10, 0});
        for (int32_t i = 0; i < count; ++i) {
            int32_t angle = static_cast<int32_t>(KitRandom(359));
            int32_t speed = 2 + static_cast<int32_t>(KitRandom(4));
            Spawn('H', {x, y, angle, speed, 1});
        }
    }
    // A count of 0 also arrives here and gives a hold without fragments.
    gameRun.holdRequest = 1;
}

void SpawnFragmentsWithPoints(int32_t x, int32_t y, int32_t count, int32_t value) {
    SpawnFragments(x, y, count);
    Spawn('p', {x, y, value});
}

void SpawnShot(char letter, int32_t x, int32_t y, int32_t angle, int32_t speed) {
    if (letter == 's') Spawn('s', {x, y, angle, speed, 12, 7});
    else Spawn(letter, {x, y, angle, speed});
}
