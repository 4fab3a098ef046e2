// sequencer.h -- reads a music piece written as text (content/music/*.txt) and renders it to stereo samples.
//
// A piece is a header (file, tempo, steps per beat, loop, effects), tracks
// (an instrument patch or the drum kit, with level, pan and effect sends),
// patterns (one token per step) and, per track, the order its patterns play in:
//
//   file game/bgmstage.ogg
//   tempo 138
//   steps 4                    # steps per beat
//   loop on                    # the tail wraps into the head so the piece loops without a seam
//   reverb 0.3 0.75 0.4        # return level, room size, damping
//   delay 3 0.35 0.25          # echo time in steps, feedback, return level
//   end 3.6                    # (a piece played once) cut to this length, fading out
//   track bass bass vol=0.8 pan=0 rev=0.05 cutoff=500
//   drums kit vol=0.9
//   pattern b1 e2 - e3 . | g2 - e3 .
//   play bass b1*4 b1+5*2 _16
//
// A '#' at the start of a word begins a comment. Pattern tokens: a note (c4, f#3, eb5; chords joined by commas: c4,e4,g4), '-'
// holds the sounding note one more step, '.' silences it, '|' is ignored; for
// drums, letters of RenderDrum together (kh = kick and hat). A trailing '!'
// plays louder, '?' softer; TOKEN*N stands for N copies. Play items: NAME, NAME+N / NAME-N (transposed by
// N semitones), NAME*R (repeated), _N (N silent steps).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "synth.h"

struct NoteEvent {
    int start = 0, end = 0;  // steps
    float midi = 0;          // for drums: the drum letter
    float velocity = 0.8f;
};

struct Track {
    std::string name;
    bool drums = false;
    Patch patch;
    float volume = 0.7f, pan = 0, reverb = 0.15f, delay = 0;
    int transpose = 0;
    std::vector<std::string> play;  // play items in order
    std::vector<NoteEvent> events;
    int steps = 0;
};

struct Song {
    std::string file;  // output path under data/res
    std::string title;
    float tempo = 120;
    int stepsPerBeat = 4;
    bool loop = true;
    float tail = 3;
    float end = 0;  // a piece played once: when above 0, its length in seconds, faded out over the last half second
    float swing = 0;
    float reverbLevel = 0.25f, roomSize = 0.7f, damping = 0.4f;
    float delaySteps = 3, delayFeedback = 0.35f, delayLevel = 0.25f;
    std::vector<Track> tracks;
    std::map<std::string, std::vector<std::string>> patterns;
};

// Parses and expands a piece; false with a message naming the line on any error.
bool ParseSong(const std::string& text, Song& song, std::string& error);

struct RenderedSong {
    std::vector<float> stereo;  // interleaved
    size_t loopFrames = 0;      // the length of one pass (the whole file for a loop)
};
RenderedSong RenderSong(const Song& song);
// Seconds of one step.
float StepSeconds(const Song& song);
