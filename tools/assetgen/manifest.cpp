// manifest.cpp -- reads manifest.txt: images with their cells, sounds and text files.
#include "manifest.h"

#include <fstream>
#include <sstream>

// Parses the manifest line by line into image, sound and text records, and looks images up by
// exact path. The first word of a line picks the record, and cells attach to the image read last,
// so line order matters. Records are appended to whatever the caller passes in, and the first bad
// line ends the parse, leaving the earlier ones in place.
bool ReadManifest(const std::string& path, Manifest& manifest, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        // Returns false itself, so "return fail(...)" both sets the message and leaves
        // ReadManifest.
        auto fail = [&](const char* why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (keyword == "image") {
            ManifestImage image;
            std::string kind;
            if (!(words >> image.path >> image.width >> image.height >> kind)) return fail("image PATH W H KIND");
            if (kind != "keyed" && kind != "opaque") return fail("image kind is keyed or opaque");
            image.keyed = kind == "keyed";
            manifest.images.push_back(image);
        } else if (keyword == "cell" || keyword == "cells") {
            if (manifest.images.empty()) return fail("cell before any image");
            std::string name;
            int count = 1, x, y, dx = 0, dy = 0, w, h;
            if (!(words >> name)) return fail("cell without a name");
            if (keyword == "cells" && !(words >> count >> x >> y >> dx >> dy >> w >> h))
                return fail("cells NAME COUNT X Y DX DY W H");
            if (keyword == "cell" && !(words >> x >> y >> w >> h)) return fail("cell NAME X Y W H");
            // "cells digit 3 10 5 20 0 16 24" gives digit0, digit1 and digit2 at x 10, 30 and 50,
            // all at y 5 and 16 by 24. A plain "cell" keeps count 1 and its name without a number.
            for (int i = 0; i < count; ++i) {
                ManifestCell cell{keyword == "cells" ? name + std::to_string(i) : name, x + i * dx, y + i * dy, w, h};
                manifest.images.back().cells.push_back(cell);
            }
        } else if (keyword == "sound") {
            ManifestSound sound;
            std::string mode;
            if (!(words >> sound.path >> mode) || (mode != "once" && mode != "loop")) return fail("sound PATH once|loop");
            sound.looped = mode == "loop";
            manifest.sounds.push_back(sound);
        } else if (keyword == "text") {
            std::string file;
            if (!(words >> file)) return fail("text PATH");
            manifest.texts.push_back(file);
        } else {
            return fail("unknown keyword");
        }
    }
    return true;
}

// Gives the first match, or null if the path is not listed. The pointer goes into manifest.images,
// so adding images afterwards can invalidate it.
const ManifestImage* FindImage(const Manifest& manifest, const std::string& path) {
    for (const ManifestImage& image : manifest.images)
        if (image.path == path) return &image;
    return nullptr;
}
