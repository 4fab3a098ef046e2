// web_files.cpp -- the browser build's files, held in memory.
#include "board/web_files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <zlib.h>

#include "board/header_text.h"
#include "board/submission.h"

namespace fs = std::filesystem;

namespace {

// Keeps a browser build in memory and picks the copy of a file that suits a request. LoadWebFiles
// fills the map once from a fixed table of names, giving each entry its plain bytes, an etag and
// the compressed copies it can find or make. FindWebFile hands out pointers into the map, and
// WebFileBody then asks AcceptsEncoding which copy to send. The map has no lock, so loading must
// be over before other threads look files up, and a pointer stays good only while its entry stays
// in the map.
std::map<std::string, WebFile> files;

// A name is both the file read from the build folder and the key FindWebFile looks up. Every file
// listed here must be readable, or loading fails as a whole.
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

// The whole file, false when it cannot be read.
bool ReadWhole(const fs::path& path, std::string& bytes) {
    // Binary mode matters where text mode translates line ends: the wasm, the images and the packs
    // would be damaged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The page and its scripts compressed once at start, for browsers that take gzip.
std::string Gzipped(const std::string& bytes) {
    z_stream stream{};
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer instead of its own. The
    // empty string returned on failure reads as "no gzip copy" to the rest of the code.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    // deflateBound gives the worst case for this stream's settings, so it needs the initialised
    // stream, and a single deflate call with Z_FINISH has room to end.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? out : "";
}

}  // namespace

bool LoadWebFiles(const std::string& folder, std::string& error) {
    for (const auto& kind : kPageFiles) {
        const fs::path path = fs::path(folder) / kind.name;
        WebFile file;
        if (!ReadWhole(path, file.bytes)) {
            error = path.string() + ": not there (give --web the folder of a browser build, build-web)";
            // Drops the files read before the missing one, so HaveWebFiles answers false and no
            // half build is served.
            files.clear();
            return false;
        }
        // A copy left from another build would not match: the copies count only when newer than the file.
        for (auto [suffix, copy] : {std::pair{".br", &file.brotli}, std::pair{".gz", &file.gzip}}) {
            fs::path copyPath = path;
            // += appends to the file name itself (page.js becomes page.js.br), where /= would look
            // inside a folder called page.js.
            copyPath += suffix;
            std::error_code copyFailed, fileFailed;
            const auto copyTime = fs::last_write_time(copyPath, copyFailed);
            const auto fileTime = fs::last_write_time(path, fileFailed);
            // Equal times count as fresh, since both files may be written within one tick of the
            // clock. A copy that does not exist sets copyFailed and is passed over without failing
            // the load.
            const bool fresh = !copyFailed && !fileFailed && copyTime >= fileTime;
            // Empty is the mark for "no such copy" that WebFileBody tests, so anything stale or
            // partly read has to be cleared.
            if (!fresh || !ReadWhole(copyPath, *copy)) copy->clear();
        }
        const std::string type = kind.mimeType;
        // Only text and JSON types are compressed here, "application/manifest+json" among them;
        // wasm, images and packs go out plain unless the build brought a copy.
        if (file.gzip.empty() && (type.rfind("text/", 0) == 0 || type.find("json") != std::string::npos))
            file.gzip = Gzipped(file.bytes);
        // The quotes are part of an etag's syntax in HTTP, so they are stored with it.
        file.etag = "\"" + ReplayDigest(file.bytes).substr(0, 32) + "\"";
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

// Only the header's side is lowered, so `coding` must be given in lower case. For "br" in
// "gzip;q=0.5, br" the first item is skipped and the second, having no parameter, accepts. An
// empty header accepts nothing.
bool AcceptsEncoding(const std::string& acceptEncoding, const std::string& coding) {
    std::istringstream items(acceptEncoding);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t semicolon = item.find(';');
        // Without a semicolon the position is npos, and substr then takes the whole item.
        const std::string name = Lowered(Trimmed(item.substr(0, semicolon)));
        if (name != coding && name != "*") continue;
        if (semicolon == std::string::npos) return true;
        // q=0 (or 0.0, 0.000) refuses the coding.
        const std::string parameter = Lowered(Trimmed(item.substr(semicolon + 1)));
        if (parameter.rfind("q=", 0) != 0) return true;
        // Looks past "q=" for any character but zeros and the dot: "q=0.5" finds the 5 and
        // accepts, "q=0.000" finds nothing and refuses.
        return parameter.find_first_not_of("0.", 2) != std::string::npos;
    }
    return false;
}

const std::string& WebFileBody(const WebFile& file, const std::string& acceptEncoding, const char*& encoding) {
    if (!file.brotli.empty() && AcceptsEncoding(acceptEncoding, "br")) {
        encoding = "br";
        return file.brotli;
    }
    if (!file.gzip.empty() && AcceptsEncoding(acceptEncoding, "gzip")) {
        encoding = "gzip";
        return file.gzip;
    }
    encoding = "";
    return file.bytes;
}
