// web_files.cpp -- the browser build's files, held in memory.
#include "board/web_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, WebFile> files;

const struct {
    const char* name;
    const char* mimeType;
} kPageFiles[] = {
    {"zorvatto.html", "text/html; charset=utf-8"},
    {"page.js", "text/javascript"},
    {"zorvatto.js", "text/javascript"},
    {"zorvatto.wasm", "application/wasm"},
    {"zorvatto.data", "application/octet-stream"},
    {"zorvatto-sw.js", "text/javascript"},
    {"zorvatto.webmanifest", "application/manifest+json"},
    {"zorvatto-192.png", "image/png"},
    {"zorvatto-512.png", "image/png"},
    {"zorvatto-screens.pack", "application/octet-stream"},
    {"zorvatto-game.pack", "application/octet-stream"},
    {"zorvatto-music-title.pack", "application/octet-stream"},
    {"zorvatto-music-stage.pack", "application/octet-stream"},
    {"zorvatto-music-spd.pack", "application/octet-stream"},
    {"zorvatto-music-stagei.pack", "application/octet-stream"},
    {"zorvatto-music-boss.pack", "application/octet-stream"},
    {"zorvatto-music-roll.pack", "application/octet-stream"},
    {"zorvatto-music-bonus.pack", "application/octet-stream"},
};

}  // namespace

bool LoadWebFiles(const std::string& folder, std::string& error) {
    for (const auto& kind : kPageFiles) {
        const fs::path path = fs::path(folder) / kind.name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path.string() + ": not there (give --web the folder of a browser build, build-web)";
            files.clear();
            return false;
        }
        WebFile file;
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file.mimeType = kind.mimeType;
        files[kind.name] = std::move(file);
    }
    return true;
}

bool HaveWebFiles() { return !files.empty(); }

const WebFile* FindWebFile(const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? nullptr : &found->second;
}
