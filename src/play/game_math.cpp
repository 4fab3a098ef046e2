// game_math.cpp -- sine table, angles, lengths, steps and the game's generator.
#include "play/game_math.h"

#include <cmath>
#include <cstdlib>

#include "play/game_run.h"

// Supplies the arithmetic behind movement, aim and chance. BuildSineTable has to run before SinDeg
// and CosDeg, which only read the table and give 0 until it is filled. GameRandom advances the
// shared seed on each call, so equal seeds and an equal order of calls give equal numbers. The mix
// of float and double is part of the results: changing a cast can shift a last bit and, with it,
// the course of a recorded game.
float sineTable[360];
uint32_t gameSeed = 0;

// Gives the tangent of what is left of x after taking away k times pi/2, with k the nearest whole
// number, so the caller has to account for k. The tangent comes from a short continued fraction.
float TanApprox(float x, int32_t& k) {
    double h = x < 0.0f ? -0.5 : 0.5;
    k = static_cast<int32_t>(static_cast<double>(x) / 1.5707963705062866 + h);
    float kf = static_cast<float>(k);
    // A two-constant reduction by pi/2, held in double until the end.
    float r = static_cast<float>(static_cast<double>(x) - static_cast<double>(kf) * 1.57080078125 +
                                 static_cast<double>(kf) * 4.454454938240815e-6);
    float d = r * r;
    float e = d / 5.0f;
    e = static_cast<float>(static_cast<double>(d) / (3.0 - static_cast<double>(e)));
    return static_cast<float>(static_cast<double>(r) / (1.0 - static_cast<double>(e)));
}

void BuildSineTable() {
    for (int i = 0; i < 360; ++i) {
        float t = static_cast<float>(static_cast<double>(i) / 180.0 * 3.1415927410125732);
        t = static_cast<float>(static_cast<double>(t) * 0.5);
        int32_t k = 0;
        float tangent = TanApprox(t, k);
        double tan2 = static_cast<double>(tangent);
        // Uses sin(2u) = 2 tan u / (1 + tan² u) with u half the angle. An odd k means the full
        // angle was shifted by pi, which flips the sign: for 120 degrees u is 60, k is 1 and -30
        // remains, giving sin(-60), negated to 0.866.
        float s = static_cast<float>(2.0 * tan2 / (tan2 * tan2 + 1.0));
        sineTable[i] = (k % 2 != 0) ? -s : s;
    }
}

float SinDeg(int32_t degrees) {
    int32_t r = degrees % 360;
    // The remainder keeps the sign of its operand, so -30 becomes 330.
    if (r < 0) r += 360;
    return sineTable[r];
}

float CosDeg(int32_t degrees) {
    // Cosine is the sine of 90 minus the magnitude: 120 gives -30, then 330, so -0.5. The 64-bit
    // type lets even the lowest int32_t be negated.
    int64_t magnitude = degrees < 0 ? -static_cast<int64_t>(degrees) : degrees;
    int64_t r = (90 - magnitude) % 360;
    if (r < 0) r += 360;
    return sineTable[r];
}

float AngleOf(float dx, float dy) {
    float g = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) /
                                 3.1415927410125732 * 180.0);
    if (g < 0.0f) g = static_cast<float>(static_cast<double>(g) + 360.0);
    return g;
}

float FastHypot(float a, float b) {
    float p = std::fabs(a);
    float q = std::fabs(b);
    // The larger side goes first so the ratio stays at most 1, and the zero test avoids 0 / 0 for
    // two zero sides. Two rounds of correction follow: sides 3 and 4 give about 4.986, then 5.000.
    if (q > p) {
        float larger = q;
        q = p;
        p = larger;
    }
    if (q == 0.0f) return p;
    float ratio = q / p;
    float r = ratio * ratio;
    float s = r / (4.0f + r);
    float twiceP = 2.0f * p;
    p = p + twiceP * s;
    q = q * s;
    ratio = q / p;
    r = ratio * ratio;
    s = r / (4.0f + r);
    twiceP = 2.0f * p;
    return p + twiceP * s;
}

// Needs a positive step. A step that lands exactly on the target still returns false, and the next
// call returns true: from 0 to 10 by 5 takes three calls, by 6 only two.
bool Approach(float& value, float target, float step) {
    if (value == target) return true;
    if (target > value) {
        value += step;
        if (value > target) {
            value = target;
            return true;
        }
        return false;
    }
    value -= step;
    if (value < target) {
        value = target;
        return true;
    }
    return false;
}

bool IsOffScreen(float x, float y, float margin) {
    return x <= -margin || x >= 640.0f + margin || y <= -margin || y >= 480.0f + margin;
}

// For angles from 0 to 360 this comes to 180 - a, brought back into 0 to 359: 170 becomes 10 and
// 200 becomes 340.
int32_t MirrorAngle(int32_t a) {
    if (!gameRun.mirrorModifier) return a;
    a += 90;
    if (a > 360) a -= 360;
    a = -a;
    if (a < 0) a += 360;
    a -= 90;
    if (a < 0) a += 360;
    return a;
}

int32_t GameRandom(int32_t lo, int32_t hi) {
    // The product wraps at 32 bits before the remainder is taken; a wider type would produce
    // another sequence.
    gameSeed = (gameSeed * 16806u + 1u) % 2147483647u;
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    // Both ends are included: -80 to 80 has a span of 161 and offsets 0 to 160. The span wraps to
    // 0 only for the full 32-bit range, where the remainder would divide by zero.
    uint32_t offset = span == 0 ? (gameSeed >> 8) : (gameSeed >> 8) % span;
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
}
