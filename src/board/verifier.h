// verifier.h -- the workers that prove scores: each takes the oldest pending
// run, has its replay played by a game of its own (headless, no drawing, the
// server's resources, a private save folder, bounded in frames and in time)
// and stores what that game printed, or why it could not be played. The game
// runs with --serve-replays: started once, it reads its resources once and
// plays every replay in a fresh copy of itself.
#pragma once
#include <string>

struct VerifierSettings {
    std::string gameProgram;    // the zorvatto program that plays the replays
    std::string resourceRoot;   // --root for it (a folder holding data/res); empty: where it finds them itself
    std::string workFolder;     // where replays are written for the game to read
    int workers = 2;
    unsigned maxFrames = 60000;  // about 32 minutes of play: far past any game's end
    int maxSeconds = 60;
    int retrySeconds = 10;  // before a run the server failed on is tried again (6 times that the second time)
};

// Plays the replay the board carries for this (a game from its golden
// replays) with the game and resources `settings` name and compares the
// result; false with `error` (no run is touched) when the game cannot play it right.
bool CheckVerifying(const VerifierSettings& settings, std::string& error);
// Starts the workers; false with `error` when the work folder cannot be made.
bool StartVerifiers(const VerifierSettings& settings, std::string& error);
// Wakes a worker: a run has been added.
void NotifyVerifiers();
// Stops the workers; replays being played are stopped and go back in the queue.
void StopVerifiers();
