// ship.h -- the player's ship, its beam, and the two collision tests every actor uses.
//
// The ship is not an actor: the game loop steps it after the actor pass, so
// actors test their collisions against the ship and beam of the previous frame.
#pragma once
#include <cstdint>

extern float shipX;           // centre, kept within 32...608
extern float shipY;           // centre, kept within 64...424
extern float shipTilt;        // bank in degrees, -60...60, negative while climbing; the beam's direction
extern uint8_t beamOn;        // the beam is out
extern int32_t invulnerable;  // frames of protection left after a hit

constexpr int32_t kMaxLives = 5;

// Sets the ship as at the start of a game.
void ResetShip();
// One frame: move, bank, beam, draw.
void UpdateShip();
// True when (x, y) is closer than r - 1 to the ship's centre.
bool BodyHit(float x, float y, float r);
// True when a circle of radius r at (x, y), widened by 4, touches the beam.
bool BeamHit(float x, float y, float r);
// The ship is hit: a life lost, the count set back, an explosion.
void ShipHit();
// A life back, up to five.
void AddLife();
