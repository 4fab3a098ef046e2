// web_files.h -- the browser version, served by the board under /play/ so that
// a run's Watch link plays its replay in the page. Its files are read into
// memory once at start, by name from a fixed list of kinds: no part of a
// request ever names a file on disk.
#pragma once
#include <string>

struct WebFile {
    std::string bytes;
    const char* mimeType = "application/octet-stream";
};

// Reads the page, its script, its wasm and its data from `folder` (a browser
// build); false with `error` when the page is not there.
bool LoadWebFiles(const std::string& folder, std::string& error);
// True when a browser build was loaded: the page then offers Watch links.
bool HaveWebFiles();
// The file of that name, or nullptr.
const WebFile* FindWebFile(const std::string& name);
