// hud.h -- the head-up display: two bands framing the field, the lives and the score.
#pragma once

// Drawn once per frame, last of the game's own drawing.
void DrawHud();
