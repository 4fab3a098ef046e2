// sequencer.cpp -- the music text reader and the renderer that mixes tracks, sends and effects.
#include "sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "effects.h"

namespace {

// Reads a piece from text into a Song and renders that Song to interleaved stereo samples.
// ParseSong collects settings, tracks, patterns and play lists line by line, then writes out the
// repeats in the patterns and has ExpandTrack turn each play list into events timed in steps.
// RenderSong works from those events and step counts, so a Song has to go through ParseSong first.
// It adds the notes into a dry mix and two effect sends, mixes the effects back in, closes the
// loop or trims the end, and masters last.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// MIDI number of a note name such as c4, f#3 or eb5; false when it is not one.
bool ParseNote(const std::string& s, float& midi) {
    // Counted from c, because octave numbers change at c: a and b are the top of their octave, not
    // the bottom.
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (s.size() < 2) return false;
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    if (letter < 'a' || letter > 'g') return false;
    int semitone = kSemitones[letter - 'a'];
    size_t i = 1;
    // A 'b' in second place is a flat only when something follows it, so "bb3" is b flat 3 while
    // "eb" has no octave and is refused below.
    if (s[i] == '#') {
        ++semitone;
        ++i;
    } else if (s[i] == 'b' && i + 1 < s.size()) {
        --semitone;
        ++i;
    }
    if (i >= s.size()) return false;
    bool negative = s[i] == '-';
    if (negative) ++i;
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    int octave = s[i] - '0';
    // The octave is a single digit and must end the token, so a stray mark inside a chord, as in
    // "c4!,e4", is refused.
    if (i + 1 != s.size()) return false;
    if (negative) octave = -octave;
    // c4 gives 12 * 5 + 0 = 60 and eb5 gives 12 * 6 + 3 = 75. A flat may step below its octave:
    // cb4 is 59, the same as b3.
    midi = static_cast<float>(12 * (octave + 1) + semitone);
    return true;
}

// Splits a trailing '!' or '?' off a token into a velocity.
float TakeVelocity(std::string& token) {
    float velocity = 0.8f;
    // Marks come off from the right, so with several the leftmost decides: "c4!?" ends at 1.0. The
    // mark closes the whole token and so sets all notes of a chord.
    while (!token.empty() && (token.back() == '!' || token.back() == '?')) {
        velocity = token.back() == '!' ? 1.0f : 0.55f;
        token.pop_back();
    }
    return velocity;
}

// Walks the play list with one running step count. A note's end is unknown when it starts, so it
// waits in `open` until the next note, '.', rest or the end of the list closes it. `open` outlives
// a pattern, so a pattern that begins with '-' goes on holding the last note of the one before.
bool ExpandTrack(Song& song, Track& track, std::string& error) {
    std::vector<NoteEvent> open;
    int step = 0;
    // Ends the waiting notes at the current step, so it has to run before the step count moves on.
    // In "e2 - e3" from step 0, e3 arrives at step 2 and e2 becomes 0 to 2.
    auto closeAll = [&] {
        for (NoteEvent& e : open) {
            e.end = step;
            track.events.push_back(e);
        }
        open.clear();
    };
    for (const std::string& itemText : track.play) {
        std::string item = itemText;
        int repeat = 1, shift = 0;
        // The repeat is cut off before the sign is looked for: "b1+5*2" becomes repeat 2 and
        // "b1+5", then shift 5 and pattern "b1".
        size_t star = item.find('*');
        if (star != std::string::npos) {
            repeat = std::atoi(item.c_str() + star + 1);
            item = item.substr(0, star);
        }
        // A rest is told by its first character, so a pattern whose name starts with '_' cannot be
        // played. "_16*2" is 32 silent steps.
        if (!item.empty() && item[0] == '_') {
            closeAll();
            step += std::atoi(item.c_str() + 1) * repeat;
            continue;
        }
        // atoi reads the sign as well, so "b1-5" shifts by -5. The name ends at the first '+' or
        // '-', which keeps both out of the names of playable patterns.
        size_t sign = item.find_first_of("+-");
        if (sign != std::string::npos) {
            shift = std::atoi(item.c_str() + sign);
            item = item.substr(0, sign);
        }
        auto found = song.patterns.find(item);
        if (found == song.patterns.end()) {
            error = "track " + track.name + " plays an unknown pattern: " + item;
            return false;
        }
        // Each token is taken as a copy, because TakeVelocity cuts its marks off and the pattern
        // is read again by later repeats and other tracks.
        for (int r = 0; r < repeat; ++r)
            for (std::string token : found->second) {
                if (token == "|") continue;
                if (token == "-") {
                    ++step;
                    continue;
                }
                closeAll();
                if (token == ".") {
                    ++step;
                    continue;
                }
                float velocity = TakeVelocity(token);
                if (track.drums) {
                    for (char c : token) {
                        if (!IsDrum(c)) {
                            error = "unknown drum '" + std::string(1, c) + "' in pattern " + item;
                            return false;
                        }
                        // Drum hits skip `open`, since their length is not used in rendering. The
                        // letter travels in the midi field and RenderSong casts it back, so
                        // neither shift nor transpose may be added here.
                        track.events.push_back(NoteEvent{step, step + 1, static_cast<float>(c), velocity});
                    }
                } else {
                    std::stringstream chord(token);
                    std::string name;
                    while (std::getline(chord, name, ',')) {
                        float midi;
                        if (!ParseNote(name, midi)) {
                            error = "not a note: '" + name + "' in pattern " + item;
                            return false;
                        }
                        // The end is only a placeholder until closeAll sets it. All notes of a
                        // chord share one start and one velocity.
                        open.push_back(NoteEvent{step, step, midi + shift + track.transpose, velocity});
                    }
                }
                ++step;
            }
    }
    closeAll();
    // Counts closing rests too, so ParseSong can compare the lengths of tracks that end in
    // silence.
    track.steps = step;
    return true;
}

}  // namespace

// Play items are looked up only after the whole text is read, so a pattern may stand below the
// play line that uses it, but a track must stand above its play line. A second pattern line of the
// same name replaces the first, while further play lines add to the list.
bool ParseSong(const std::string& text, Song& song, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // The list that indented lines extend: a pattern's tokens or a track's play items.
    std::vector<std::string>* continuation = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // A comment starts with '#' at the start of a word ("f#4" is a note).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        std::vector<std::string> w = Words(line);
        // Blank and comment lines leave `continuation` alone, so they may stand between the
        // indented lines of one block.
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        bool indented = line[0] == ' ' || line[0] == '\t';
        if (indented) {
            if (!continuation) return fail("indented line outside a pattern or play list");
            continuation->insert(continuation->end(), w.begin(), w.end());
            continue;
        }
        // Cleared before a track line can grow song.tracks, which may move the play list it points
        // into.
        continuation = nullptr;
        const std::string& key = w[0];
        // The fallbacks repeat the defaults in Song, so a key without its value means the same as
        // no such line.
        auto number1 = [&](size_t i, float fallback) { return i < w.size() ? std::stof(w[i]) : fallback; };
        if (key == "file" && w.size() == 2) {
            song.file = w[1];
        } else if (key == "title") {
            song.title = line.substr(line.find("title") + 6);
        } else if (key == "tempo") {
            song.tempo = number1(1, 120);
        } else if (key == "steps") {
            song.stepsPerBeat = static_cast<int>(number1(1, 4));
        } else if (key == "loop") {
            song.loop = w.size() > 1 && w[1] == "on";
        } else if (key == "tail") {
            song.tail = number1(1, 3);
        } else if (key == "end") {
            song.end = number1(1, 0);
        } else if (key == "swing") {
            song.swing = number1(1, 0);
        } else if (key == "reverb") {
            song.reverbLevel = number1(1, 0.25f);
            song.roomSize = number1(2, 0.7f);
            song.damping = number1(3, 0.4f);
        } else if (key == "delay") {
            song.delaySteps = number1(1, 3);
            song.delayFeedback = number1(2, 0.35f);
            song.delayLevel = number1(3, 0.25f);
        } else if ((key == "track" && w.size() >= 3) || (key == "drums" && w.size() >= 2)) {
            Track track;
            track.name = w[1];
            track.drums = key == "drums";
            size_t first = 2;
            // The preset is loaded before the settings are read, so that a setting such as
            // cutoff=500 alters the preset. A drums line names no instrument, so its settings
            // begin one word earlier.
            if (!track.drums) {
                if (!PresetPatch(w[2], track.patch)) return fail("unknown instrument " + w[2]);
                first = 3;
            }
            for (size_t i = first; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected key=value: " + w[i]);
                std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
                if (k == "vol") track.volume = std::stof(v);
                else if (k == "pan") track.pan = std::stof(v);
                else if (k == "rev") track.reverb = std::stof(v);
                else if (k == "dly") track.delay = std::stof(v);
                else if (k == "oct") track.transpose = 12 * std::stoi(v);
                else if (!SetPatchValue(track.patch, k, v)) return fail("unknown setting " + k);
            }
            song.tracks.push_back(track);
        } else if (key == "pattern" && w.size() >= 2) {
            std::vector<std::string>& tokens = song.patterns[w[1]];
            tokens.assign(w.begin() + 2, w.end());
            continuation = &tokens;
        } else if (key == "play" && w.size() >= 2) {
            auto found = std::find_if(song.tracks.begin(), song.tracks.end(),
                                      [&](const Track& t) { return t.name == w[1]; });
            if (found == song.tracks.end()) return fail("play for an unknown track " + w[1]);
            found->play.insert(found->play.end(), w.begin() + 2, w.end());
            continuation = &found->play;
        } else {
            return fail("cannot read: " + line);
        }
    }
    if (song.file.empty()) {
        error = "no file line";
        return false;
    }
    // "TOKEN*N" inside a pattern stands for N copies of the token.
    for (auto& entry : song.patterns) {
        std::vector<std::string> expanded;
        for (const std::string& token : entry.second) {
            // Without a star, substr takes the whole token. "e3*4" becomes four separate attacks,
            // and "e3 -*3" one note held for four steps.
            size_t star = token.find('*');
            int count = star == std::string::npos ? 1 : std::atoi(token.c_str() + star + 1);
            std::string base = token.substr(0, star);
            for (int i = 0; i < count; ++i) expanded.push_back(base);
        }
        entry.second = expanded;
        // Whole bars only: a pattern of another length is a slip of the pen.
        int steps = 0;
        // Counted after the repeats are written out. A bar is four beats, so at 4 steps a beat 32
        // steps pass and 24 do not.
        for (const std::string& token : expanded) steps += token == "|" ? 0 : 1;
        if (steps % (4 * song.stepsPerBeat) != 0) {
            error = "pattern " + entry.first + " has " + std::to_string(steps) + " steps, not whole bars";
            return false;
        }
    }
    int longest = 0;
    for (Track& track : song.tracks) {
        if (!ExpandTrack(song, track, error)) return false;
        longest = std::max(longest, track.steps);
    }
    // Needs a second loop because the longest track is known only after all are expanded. Shorter
    // tracks are not padded: their silence has to be written out as rests, and a track without a
    // play line counts 0 steps.
    for (const Track& track : song.tracks)
        if (track.steps != longest) {
            error = "track " + track.name + " lasts " + std::to_string(track.steps) + " steps, the piece " +
                    std::to_string(longest);
            return false;
        }
    return true;
}

// Tempo 120 with 4 steps a beat gives 60 / 120 / 4 = 0.125 s.
float StepSeconds(const Song& song) { return 60.0f / song.tempo / song.stepsPerBeat; }

RenderedSong RenderSong(const Song& song) {
    const double step = StepSeconds(song);
    int totalSteps = 0;
    for (const Track& t : song.tracks) totalSteps = std::max(totalSteps, t.steps);
    // Odd steps come late by the swing fraction of a step, even ones stay on the grid: with 0.125
    // s steps and swing 0.2, step 1 falls at 0.150 s and step 2 at 0.250 s. Each position is
    // worked out from the step number, so rounding does not add up over the piece.
    auto frameOf = [&](int s) {
        double swing = (s % 2 == 1) ? song.swing * step : 0.0;
        return static_cast<size_t>(std::llround((s * step + swing) * kSampleRate));
    };
    RenderedSong result;
    result.loopFrames = static_cast<size_t>(std::llround(totalSteps * step * kSampleRate));
    // The tail gives the last notes, the reverb and the echoes room to ring past the final step.
    size_t frames = result.loopFrames + static_cast<size_t>(song.tail * kSampleRate);
    std::vector<float> mix(frames * 2, 0.0f), reverbIn(frames * 2, 0.0f), delayIn(frames * 2, 0.0f);
    std::vector<float> note;
    bool verbose = std::getenv("ASSETGEN_VERBOSE") != nullptr;
    for (size_t ti = 0; ti < song.tracks.size(); ++ti) {
        double energy = 0;
        const Track& track = song.tracks[ti];
        // Turns pan -1..1 into an angle from 0 to a quarter circle, so the power stays even across
        // the field. In the centre both sides are 0.7071 * 1.41421 = 1, so the track plays at its
        // plain volume.
        float angle = (std::clamp(track.pan, -1.0f, 1.0f) + 1.0f) * 0.785398f;
        float gainL = std::cos(angle) * track.volume * 1.41421f, gainR = std::sin(angle) * track.volume * 1.41421f;
        for (size_t ei = 0; ei < track.events.size(); ++ei) {
            const NoteEvent& e = track.events[ei];
            note.clear();
            // Built from the track and event numbers, so each run gives a note the same seed.
            // Inserting a track or an event changes the seeds of those after it.
            uint32_t seed = static_cast<uint32_t>(ti * 100003u + ei * 7919u + 17u);
            if (track.drums) {
                RenderDrum(static_cast<char>(e.midi), e.velocity, static_cast<float>(step * song.stepsPerBeat), seed, note);
            } else {
                // Notes end a hair before the next step so repeated notes re-attack.
                float gate = static_cast<float>((frameOf(e.end) - frameOf(e.start))) / kSampleRate - 0.012f;
                // The floor keeps the gate positive when a step is shorter than the 12 ms taken
                // off. A step of 125 ms leaves a gate of 113 ms.
                RenderNote(track.patch, e.midi, e.velocity, std::max(gate, 0.01f), seed, note);
            }
            size_t start = frameOf(e.start);
            for (size_t i = 0; i < note.size() && start + i < frames; ++i) {
                float l = note[i] * gainL, r = note[i] * gainR;
                size_t f = (start + i) * 2;
                mix[f] += l;
                mix[f + 1] += r;
                energy += l * l + r * r;
                // The sends are taken after volume and pan, so turning a track down lowers its
                // reverb and echoes with it.
                reverbIn[f] += l * track.reverb;
                reverbIn[f + 1] += r * track.reverb;
                delayIn[f] += l * track.delay;
                delayIn[f + 1] += r * track.delay;
            }
        }
        if (verbose)
            std::fprintf(stderr, "  %s %-10s rms %.3f\n", song.file.c_str(), track.name.c_str(), std::sqrt(energy / (2.0 * result.loopFrames)));
    }
    std::vector<float> wet = Reverb(reverbIn, song.roomSize, song.damping);
    // At least one frame, so a delay of 0 steps does not ask for an empty delay line.
    size_t delayFrames = std::max<size_t>(1, static_cast<size_t>(std::llround(song.delaySteps * step * kSampleRate)));
    std::vector<float> echoes = PingPongDelay(delayIn, delayFrames, song.delayFeedback, 0.35f);
    // The returns are added on top of the full dry mix. Both effects must give back at least as
    // many samples as they were sent, since the loop runs over the length of the mix.
    for (size_t i = 0; i < mix.size(); ++i) mix[i] += wet[i] * song.reverbLevel * 3.0f + echoes[i] * song.delayLevel;
    // Done after the effects are mixed in, so the part carried round the loop holds their ringing
    // as well.
    if (song.loop) {
        WrapTail(mix, result.loopFrames);
    } else {
        // A piece played once starts from a few milliseconds of silence, so lossy
        // coding cannot smear its first attack into a click.
        mix.insert(mix.begin(), static_cast<size_t>(kSampleRate / 250) * 2, 0.0f);
        TrimTail(mix, 2, 0.0005f, 0.3f);
        size_t endFrames = static_cast<size_t>(song.end * kSampleRate);
        // An end of 0, or one beyond the trimmed piece, leaves the length alone; nothing is
        // padded. The 4 ms of silence put in front count towards the end time.
        if (endFrames > 0 && endFrames < mix.size() / 2) {
            mix.resize(endFrames * 2);
            size_t fade = std::min<size_t>(endFrames, kSampleRate / 2);
            // Runs backwards from the last frame, which is silenced. Squaring gives a quarter of
            // the level halfway through the fade. A piece under half a second fades over its whole
            // length.
            for (size_t i = 0; i < fade; ++i) {
                float g = static_cast<float>(i) / fade;
                mix[(endFrames - 1 - i) * 2] *= g * g;
                mix[(endFrames - 1 - i) * 2 + 1] *= g * g;
            }
        }
    }
    Master(mix, 0.7f, 0.66f);
    // For a piece played once, loopFrames still holds the length of the steps alone, without the
    // lead-in, tail or cut, so its real length is stereo.size() / 2.
    result.stereo = std::move(mix);
    return result;
}
