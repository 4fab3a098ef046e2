// web_resources.h -- resources that a browser page is still fetching.
//
// The page starts the game with what the logo and the title need; the other
// resources (the game's pictures, the screens behind the title, each music
// piece) arrive in the background. A resource opened before it has arrived
// is waited for, the page showing what it waits for; a music piece asked for
// before it has arrived starts when it arrives instead (sound.cpp). On the
// desktop everything is there from the start and these do nothing.
#pragma once

// True while the page is still fetching the file `path` (or the archive that holds it).
bool ResourceStillComing(const char* path);
// Returns once `path` has arrived (at once when it is not awaited).
void AwaitResource(const char* path);
