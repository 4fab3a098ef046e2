// manifest.h -- the list of resource files the game reads, as written in manifest.txt.
#pragma once
#include <string>
#include <vector>

struct ManifestCell {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct ManifestImage {
    std::string path;  // under data/res
    int width = 0, height = 0;
    bool keyed = false;
    std::vector<ManifestCell> cells;
};

struct ManifestSound {
    std::string path;
    bool looped = false;
};

struct Manifest {
    std::vector<ManifestImage> images;
    std::vector<ManifestSound> sounds;
    std::vector<std::string> texts;
};

// Reads the manifest; false (with a message in `error`) on a malformed line.
bool ReadManifest(const std::string& path, Manifest& manifest, std::string& error);
const ManifestImage* FindImage(const Manifest& manifest, const std::string& path);
