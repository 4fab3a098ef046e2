// replay_sign.h -- the blinking "replay" or "demo" sign over every frame of a
// replay, with its small line naming the keys. Owns the sign's pictures: they
// are loaded when a replay starts to play and released on the first frame
// after it, so loading a replay file decodes no pictures.
#pragma once

// Loads the sign for the replay that is about to play, if it is not loaded
// yet; nothing when none is. PlayGame does it before the game's own pictures.
void PrepareReplaySign();
// Hung on the frame pump as an overlay.
void DrawReplaySign();
// Releases the sign's pictures if they are loaded (shutdown).
void ReleaseReplaySign();
