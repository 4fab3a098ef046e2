// web_files.h -- the browser version, served by the board under /play/ so that
// a run's Watch link plays its replay in the page. Its files are read into
// memory once at start, by name from a fixed list of kinds: no part of a
// request ever names a file on disk. A file's compressed copies (NAME.br,
// NAME.gz, as the browser build writes them) are read beside it and sent to
// browsers that take them.
#pragma once
#include <string>

struct WebFile {
    std::string bytes;
    std::string brotli;  // the compressed copies, empty when the build has none
    std::string gzip;
    std::string etag;  // quoted, from the bytes: a new build is never taken for the old one
    const char* mimeType = "application/octet-stream";
};

// Reads the page, its script, its wasm and its data from `folder` (a browser
// build); false with `error` when the page is not there.
bool LoadWebFiles(const std::string& folder, std::string& error);
// True when a browser build was loaded: the page then offers Watch links.
bool HaveWebFiles();
// The file of that name, or nullptr.
const WebFile* FindWebFile(const std::string& name);

// True when an Accept-Encoding header takes `coding` (named, or "*", and not at q=0).
bool AcceptsEncoding(const std::string& acceptEncoding, const std::string& coding);
// What to send of `file` to a browser sending `acceptEncoding`: its brotli copy,
// its gzip copy or its bytes, with the Content-Encoding ("" for the bytes).
const std::string& WebFileBody(const WebFile& file, const std::string& acceptEncoding, const char*& encoding);
