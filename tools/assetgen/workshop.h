// workshop.h -- what every picture and sound family is handed: where to read, where to write, and the writers.
//
// One Workshop belongs to one job; jobs run on worker threads, so each has its
// own fonts and its own list of written pictures (kept for the contact sheet).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "manifest.h"
#include "text.h"

struct WrittenPicture {
    std::string path;  // under data/res
    Picture picture;   // as the game will decode it (JPEGs are read back)
};

struct Workshop {
    std::string outDir;      // the data/res folder being written
    std::string contentDir;  // the source content folder
    std::string webOutDir;   // where the browser build's own copies go (its music); empty: none
    const Manifest* manifest = nullptr;
    FontLibrary* fonts = nullptr;
    std::vector<WrittenPicture> pictures;
    std::vector<std::string> written;  // every file written, under data/res
    std::vector<std::string> errors;
};

// Path of a content file.
std::string ContentPath(const Workshop& shop, const std::string& relative);
// Whole text of a content file; an error when it is missing.
std::string ReadContent(Workshop& shop, const std::string& relative);
// "key = value" lines of a content file (# comments, blank lines skipped).
std::map<std::string, std::string> ReadTable(Workshop& shop, const std::string& relative);
// The value of a key; an error (and the key itself as text) when it is missing.
std::string Lookup(Workshop& shop, const std::map<std::string, std::string>& table, const std::string& key);

// Writes a keyed PNG sheet (see KeyOut) and checks its size against the manifest.
void SaveKeyed(Workshop& shop, const std::string& path, const Canvas& canvas, Colour backing);
// Writes an opaque PNG or JPEG (by the extension), checked against the manifest.
void SaveOpaque(Workshop& shop, const std::string& path, const Canvas& canvas);
void SaveText(Workshop& shop, const std::string& path, const std::string& text);
// Writes bytes made elsewhere (the Vorbis encoder).
void SaveBytes(Workshop& shop, const std::string& path, const std::vector<uint8_t>& bytes);
// Writes a file for the browser build under webOutDir (not under data/res).
void SaveWebBytes(Workshop& shop, const std::string& path, const std::vector<uint8_t>& bytes);
