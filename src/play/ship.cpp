// ship.cpp -- UpdateShip, the hit tests, ShipHit and AddLife.
#include "play/ship.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "frame/draw_helpers.h"
#include "frame/input.h"
#include "frame/music.h"
#include "frame/transition.h"
#include "platform/kit_random.h"
#include "play/game_assets.h"
#include "play/game_math.h"
#include "play/game_run.h"
#include "play/spawn.h"

// Holds the ship's state in globals that UpdateShip changes from the buttons and that BodyHit and
// BeamHit read. ShipHit starts the countdown in invulnerable, which UpdateShip runs down, hiding
// the ship and locking the beam for its first part. Lives and destroy count are kept in gameRun,
// so ResetShip leaves them alone.
float shipX = 80.0f;
float shipY = 240.0f;
float shipTilt = 0.0f;
uint8_t beamOn = 0;
int32_t invulnerable = 0;

namespace {

constexpr float kStep = 6.4f;
constexpr float kBeamLength = 193.0f;
constexpr double kPi = 3.1415927410125732;

void Spawn(char letter, std::initializer_list<int32_t> args) {
    SpawnActor(letter, args.begin(), static_cast<int32_t>(args.size()));
}

void DrawShipAndCount() {
    const uint32_t clock = gameRun.stageClock;
    // Each of the three pictures stays for four clock steps: clock 9 gives 9 / 4 = 2, the third.
    // During a hold the clock, and so the picture, stands still.
    DrawImageAt(gameImages.ship[(clock / 4u) % 3u], shipX - 32.0f, shipY - 24.0f, 255);
    char text[16];
    int n = std::snprintf(text, sizeof text, "/%d", ReadMaskedSigned(gameRun.destroyCount));
    if (n < 0) return;
    // snprintf returns the length it wanted, which may exceed what fits in text.
    if (n > static_cast<int>(sizeof text) - 1) n = sizeof text - 1;
    const int g = (clock & 2u) ? 255 : 130;
    for (int i = 0; i < n; ++i) {
        // Glyph 0 is the slash and 1 to 10 are the digits, so '7' gives 8; anything else is
        // skipped but keeps its column.
        int glyph = text[i] == '/' ? 0 : (text[i] >= '0' && text[i] <= '9') ? 1 + text[i] - '0' : -1;
        if (glyph < 0 || !gameImages.countGlyph[glyph]) continue;
        // Centres the text: three characters of 22 pixels start 33 to the left of shipX.
        float x = shipX - static_cast<float>(n) * 0.5f * 22.0f + static_cast<float>(i) * 22.0f;
        DrawTintedImageAt(gameImages.countGlyph[glyph], x, shipY - 65.0f, 255, g, 130, 255);
    }
}

void DrawBeam() {
    if ((gameRun.stageClock / 3u) % 2u == 0) {
        DrawImagePivoted(gameImages.beam, 0.0f, 3.0f, shipX + 64.0f, shipY - 3.0f, 1.0f, shipTilt, 255);
        return;
    }
    // Turned end over end about its far end, so the texture runs backwards and the beam shimmers.
    double t = static_cast<double>(shipTilt) / 180.0 * kPi;
    float farX = static_cast<float>(static_cast<double>(shipX + 64.0f) + kBeamLength * std::cos(t));
    float farY = static_cast<float>(static_cast<double>(shipY - 3.0f) + kBeamLength * std::sin(t));
    DrawImagePivoted(gameImages.beam, 0.0f, 3.0f, farX, farY, -1.0f, shipTilt, 255);
}

}  // namespace

void ResetShip() {
    shipX = 80.0f;
    shipY = 240.0f;
    shipTilt = 0.0f;
    beamOn = 0;
    invulnerable = 0;
}

void UpdateShip() {
    if (gameRun.holdCounter == 0) {
        if (invulnerable > 0) --invulnerable;
        if (IsButtonDown(kButtonLeft)) {
            shipX -= kStep;
            if (shipX < 32.0f) shipX = 32.0f;
        }
        if (IsButtonDown(kButtonRight)) {
            shipX += kStep;
            if (shipX > 608.0f) shipX = 608.0f;
        }
        if (IsButtonDown(kButtonUp)) {
            shipY -= kStep;
            if (shipY < 64.0f) shipY = 64.0f;
            // The bank gains 12 here and loses 6 below, so holding the button adds 6 a frame and
            // settles at 54 by the end of a frame (54 + 12, clamped to 60, less 6).
            shipTilt -= 12.0f;
            if (shipTilt < -60.0f) shipTilt = -60.0f;
        }
        if (IsButtonDown(kButtonDown)) {
            shipY += kStep;
            if (shipY > 424.0f) shipY = 424.0f;
            shipTilt += 12.0f;
            if (shipTilt > 60.0f) shipTilt = 60.0f;
        }
        // The countdown from 90 must drop below 60 before the beam can come out again.
        uint8_t beam = (invulnerable < 60 && IsButtonDown(kButtonShot)) ? 1 : 0;
        if (beam != beamOn) SetSoundLevel(gameSounds.beam, beam ? 0.6f : 0.0f);
        beamOn = beam;
        if (shipTilt < 0.0f) {
            shipTilt += 6.0f;
            if (shipTilt > 0.0f) shipTilt = 0.0f;
        } else if (shipTilt > 0.0f) {
            shipTilt -= 6.0f;
            if (shipTilt < 0.0f) shipTilt = 0.0f;
        }
    }
    // Unseen for 30 frames after a hit, then blinking two frames on, two off.
    if (invulnerable == 0 || (invulnerable < 60 && (gameRun.stageClock & 2u) == 0)) DrawShipAndCount();
    if (beamOn) DrawBeam();
}

bool BodyHit(float x, float y, float r) {
    float dx = shipX - x;
    float dy = shipY - y;
    // Squares are compared to spare a square root; r = 11 hits at distances under 10.
    float reach = r - 1.0f;
    return dx * dx + dy * dy < reach * reach;
}

bool BeamHit(float x, float y, float r) {
    if (!beamOn) return false;
    float a = x - (shipX + 64.0f);
    float b = y - shipY;
    float e = AngleOf(a, b);
    // The angle is taken relative to the beam. It may fall outside 0 to 360, which sine and cosine
    // do not mind.
    float q = static_cast<float>(static_cast<double>(e - shipTilt) / 180.0 * kPi);
    float d = FastHypot(a, b);
    float along = static_cast<float>(static_cast<double>(d) * std::cos(static_cast<double>(q)));
    float across = static_cast<float>(static_cast<double>(d) * std::sin(static_cast<double>(q)));
    float o = r + 4.0f;
    // For r = 10, o is 14: a hit lies between -14 and 207 along the beam and within 21 to either
    // side.
    return -o <= along && along <= kBeamLength + o && -7.0f - o <= across && across <= 7.0f + o;
}

void ShipHit() {
    invulnerable = 90;
    int32_t lives = ReadMaskedSigned(gameRun.lives) - 1;
    if (lives < 0) lives = 0;
    WriteMaskedSigned(gameRun.lives, lives);
    // Back to the count at which the current hundred began: with a threshold of 300 it becomes
    // 200.
    WriteMaskedSigned(gameRun.destroyCount, gameRun.jumpThreshold - 100);
    const int32_t x = static_cast<int32_t>(shipX);
    const int32_t y = static_cast<int32_t>(shipY);
    int32_t base = static_cast<int32_t>(KitRandom(359));
    for (int i = 0; i < 12; ++i) Spawn('H', {x, y, base + 30 * i, 12, 0});
    for (int i = 0; i < 16; ++i) {
        int32_t angle = static_cast<int32_t>(KitRandom(359));
        int32_t speed = 5 + static_cast<int32_t>(KitRandom(5));
        Spawn('H', {x, y, angle, speed, 1});
    }
    if (lives == 0) {
        // RunGame stops updating the ship from here on, and leaves once the bars have closed.
        gameRun.gameOver = 1;
        StartClosingBars();
    }
    PlayOnce(gameSounds.death);
}

void AddLife() {
    int32_t lives = ReadMaskedSigned(gameRun.lives) + 1;
    WriteMaskedSigned(gameRun.lives, lives > kMaxLives ? kMaxLives : lives);
}
