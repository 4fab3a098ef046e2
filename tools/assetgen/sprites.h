// sprites.h -- painters of the game's actors, usable at any place, size and angle.
//
// Each painter draws one actor centred on the frame's origin in straight-alpha
// colour, with a dark outline as its outermost edge, so the same drawing serves
// the keyed game sheet and the large illustrations of the title and the pages.
#pragma once
#include "canvas.h"
#include "workshop.h"

// Dark edge shared by every sprite; KeyOut lays half-covered pixels over it.
Colour SpriteOutline();

// The player's ship, nose to +x; the origin is the ship's centre (the beam
// leaves at y = −3). frame 0 … 2 only changes the engine flame.
void PaintShip(Canvas& canvas, const Frame& frame, int flameFrame);
// The beam from x = 0 to x = length, centred on y = 0, 7 pixels thick at scale 1.
void PaintBeam(Canvas& canvas, const Frame& frame, float length);
// The enemy star, outer radius about 27.5 at scale 1.
void PaintStar(Canvas& canvas, const Frame& frame);
// Shots by size 0 (small), 1 (medium), 2 (large).
void PaintShot(Canvas& canvas, const Frame& frame, int size);
void PaintHealItem(Canvas& canvas, const Frame& frame);
// The boss, radius about 78 at scale 1.
void PaintBoss(Canvas& canvas, const Frame& frame);
// Fragment looks: 0 streak (head toward −y), 1 chip, 2 ring piece (bulging toward +x).
void PaintFragment(Canvas& canvas, const Frame& frame, int look);

// "data/res/game/chara.png".
void MakeGameSprites(Workshop& shop);
