// transition.h -- the one full-screen overlay that outlives the screen that started it.
//
// A fade to a colour or closing bars in a colour, drawn and advanced by the
// frame pump above whatever screen runs. The game uses the fade to white when
// it is cleared and black closing bars when the last life is lost.
#pragma once
#include <cstdint>

enum class TransitionKind { None, Fade, ClosingBars };

struct ScreenTransition {
    TransitionKind kind = TransitionKind::None;
    int32_t count = 0;      // frames drawn so far
    int32_t duration = 0;   // length in frames
    int32_t r = 0, g = 0, b = 0;
};
extern ScreenTransition screenTransition;

// Starts (or restarts) the transition.
void StartTransition(TransitionKind kind, int32_t duration, int32_t r, int32_t g, int32_t b);
void StartWhiteFade();
void StartClosingBars();
bool IsTransitionRunning();
// Draws and advances it; called by the frame pump only.
void DrawTransition();
