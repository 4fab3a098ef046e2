// actor_states.h -- the plain state block of every kind of actor.
//
// Each is copied into its actor's node by value, so none may hold pointers or
// anything that needs construction; the static_asserts below keep it so.
#pragma once
#include <cstdint>
#include <type_traits>

struct StarState {           // 's'
    float x, y, speed;
    int32_t angle;           // degrees
    int32_t firePattern;     // 0...12
    int32_t sway;            // 0...7
    int32_t birth;           // stage clock at creation
};

struct ShotState {           // 'C', 'T', 'R' and the heal item 'i'
    float x, y, speed;
    int32_t angle;
};

struct FragmentState {       // 'H'
    float x, y, speed;
    int32_t angle;
    int32_t birth;           // frame counter at creation
    int32_t look;            // 0 streak, 1 chip, 2 ring piece
};

struct PopupState {          // 'p'
    float x, y;
    int32_t birth;           // frame counter at creation
    char text[10];           // the value in decimal
    int32_t length;          // characters in text
};

struct BannerState {         // 't'
    int32_t banner;          // picture 0...11
    int32_t birth;           // frame counter at creation
};

struct BossState {           // 'l'
    float x, y;
    int32_t phaseStart;      // stage clock when the phase began
    int32_t hp;
    int32_t flash;           // frames of the hit tint left
    int32_t phase;           // 0 entering, 1...5 attacks, 6 leaving
    uint8_t returning;       // flying back to the home point
    float targetX, targetY;
    int32_t birth;           // stage clock at creation
};

static_assert(std::is_trivially_copyable_v<StarState> && std::is_trivially_copyable_v<ShotState> &&
              std::is_trivially_copyable_v<FragmentState> && std::is_trivially_copyable_v<PopupState> &&
              std::is_trivially_copyable_v<BannerState> && std::is_trivially_copyable_v<BossState>);
