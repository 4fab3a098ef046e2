// music.cpp -- renders one music piece from its note text and writes it as Ogg Vorbis; the staff-roll
// piece also writes the roll's timing file, fitted to the piece's length.
#include <cmath>
#include <cstdlib>
#include <string>

#include "families.h"
#include "loudness.h"
#include "sequencer.h"
#include "vorbis_out.h"

namespace {

// The staff roll: frames of 32 ms, a fade-in before the music starts, then
// the hold, the scroll and a 66-frame fade-out; the piece should end about a
// second after the fade-out, so the black wait at the end stays short.
constexpr float kFrameSeconds = 0.032f;
constexpr int kRollHoldFrames = 60;
constexpr int kRollFadeFrames = 66;
constexpr float kRollBlackSeconds = 1.2f;
constexpr int kRollDistanceSteps = 99;  // the whole 2000-pixel strip passes the screen

// The highest true peak allowed; the music's loudness is in content/sound/levels.txt.
constexpr double kMusicTruePeakDb = -1;

// The browser build's copy, at about a third of the bytes so that the page's
// whole download stays small: every note of the desktop's spectrogram is there
// up to the encoder's low-pass at about 15 kHz; at -0.1 it drops to 14 kHz and
// the holes it leaves between the notes grow.
constexpr float kWebMusicQuality = -0.05f;

std::string RollTiming(float seconds) {
    int scroll = static_cast<int>((seconds - kRollBlackSeconds) / kFrameSeconds) - kRollHoldFrames - kRollFadeFrames;
    return std::to_string(kRollHoldFrames) + "\r\n" + std::to_string(scroll) + "\r\n" +
           std::to_string(kRollDistanceSteps) + "\r\n";
}

}  // namespace

void MakeMusicPiece(Workshop& shop, const std::string& name) {
    Song song;
    std::string error;
    if (!ParseSong(ReadContent(shop, "music/" + name + ".txt"), song, error)) {
        shop.errors.push_back("music/" + name + ".txt: " + error);
        return;
    }
    RenderedSong rendered = RenderSong(song);
    // Every piece at one loudness, quiet enough that the effects sit on top of it.
    const double lufs = std::atof(Lookup(shop, ReadTable(shop, "sound/levels.txt"), "music").c_str());
    const Loudness level = SetLoudness(rendered.stereo, 2, kSampleRate, lufs);
    if (level.truePeakDb > kMusicTruePeakDb)
        shop.errors.push_back(name + ": true peak " + std::to_string(level.truePeakDb) + " dBTP at " +
                              std::to_string(lufs) + " LUFS");
    std::vector<uint8_t> bytes = EncodeVorbis(rendered.stereo, 2, kSampleRate, song.loop ? 0.4f : 0.45f);
    if (bytes.empty()) {
        shop.errors.push_back(name + ": the Vorbis encoder refused the settings");
        return;
    }
    SaveBytes(shop, song.file, bytes);
    if (!shop.webOutDir.empty() && song.file != "circle/circle.ogg") {
        std::vector<uint8_t> webBytes = EncodeVorbis(rendered.stereo, 2, kSampleRate, kWebMusicQuality);
        if (webBytes.empty()) shop.errors.push_back(name + ": the Vorbis encoder refused the web settings");
        else SaveWebBytes(shop, song.file, webBytes);
    }
    if (name == "roll") {
        float seconds = static_cast<float>(rendered.stereo.size() / 2) / kSampleRate;
        SaveText(shop, "roll/roll.txt", RollTiming(seconds));
    }
}
