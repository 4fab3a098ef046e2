// background.h -- the stage backgrounds with their crossfade, and the stage music.
//
// Each background letter has a picture, a music piece and a drawing style: a
// still picture ('s'), a window scrolled fast along the rows of a strip picture
// ('a'...'h'), or a scrolled band ('i', the bonus '0' and the boss '1').
#pragma once
#include <cstdint>

#include "platform/image.h"

struct BackgroundState {
    uint8_t currentLetter = 0;
    ImageHandle currentImage = nullptr;
    uint8_t nextLetter = 0;
    ImageHandle nextImage = nullptr;
    int32_t crossfadeLevel = -1;  // -1: none; else the old picture's opacity, 2 less each frame
};
extern BackgroundState background;

void ResetBackground();
void ReleaseBackground();
// Starts the crossfade to a letter's picture and switches the music.
void SelectBackground(uint8_t letter);
// The first drawing of every game frame.
void DrawBackground();
// One picture in its letter's style.
void DrawBackgroundStyle(uint8_t letter, int opacity, ImageHandle image);
