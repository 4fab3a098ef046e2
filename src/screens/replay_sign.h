// replay_sign.h -- the blinking "replay" or "demo" sign over every frame of a
// replay, with its small line naming the keys. Owns the sign's pictures: they
// are loaded on the first frame a replay shows and released on the first
// frame after it, so loading a replay decodes no pictures.
#pragma once

// Hung on the frame pump as an overlay.
void DrawReplaySign();
// Releases the sign's pictures if they are loaded (shutdown).
void ReleaseReplaySign();
