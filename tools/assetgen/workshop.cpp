// workshop.cpp -- content reading and the checked writers of pictures, sounds and texts.
#include "workshop.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "image_files.h"

namespace {

// Strips spaces, tabs and the carriage return that getline leaves on lines with Windows endings.
// Text of nothing but these gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    // Both ends are inclusive, hence the + 1: for "  ab " a is 2 and b is 3, which gives length 2.
    return s.substr(a, b - a + 1);
}

std::string FullPath(const Workshop& shop, const std::string& path) { return shop.outDir + "/" + path; }

// Creates missing parents as well; a folder that already exists is no error.
void MakeFolderFor(const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
}

// Only records a finding. The picture is still written afterwards, so one run can report the
// mismatches of several pictures.
void CheckSize(Workshop& shop, const std::string& path, int width, int height) {
    const ManifestImage* image = FindImage(*shop.manifest, path);
    if (!image) {
        shop.errors.push_back(path + ": not in the manifest");
        return;
    }
    if (image->width != width || image->height != height)
        shop.errors.push_back(path + ": drawn " + std::to_string(width) + "x" + std::to_string(height) +
                              ", the manifest says " + std::to_string(image->width) + "x" +
                              std::to_string(image->height));
}

}  // namespace

std::string ContentPath(const Workshop& shop, const std::string& relative) { return shop.contentDir + "/" + relative; }

std::string ReadContent(Workshop& shop, const std::string& relative) {
    std::ifstream in(ContentPath(shop, relative), std::ios::binary);
    if (!in) {
        shop.errors.push_back("cannot read content/" + relative);
        return "";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> ReadTable(Workshop& shop, const std::string& relative) {
    std::map<std::string, std::string> table;
    // A missing file reads as empty text, so it gives one error here and an empty table, and each
    // later Lookup in that table adds its own.
    std::istringstream in(ReadContent(shop, relative));
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        // The first '=' splits the line, so a value may contain more of them: "a = b=c" maps "a"
        // to "b=c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            shop.errors.push_back("content/" + relative + ": no '=' in: " + t);
            continue;
        }
        // A repeated key keeps the value of its last line.
        table[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    return table;
}

// Returning the key lets the caller carry on drawing, with the gap visible in the picture and
// listed in the errors.
std::string Lookup(Workshop& shop, const std::map<std::string, std::string>& table, const std::string& key) {
    auto found = table.find(key);
    if (found != table.end()) return found->second;
    shop.errors.push_back("missing text: " + key);
    return key;
}

void SaveKeyed(Workshop& shop, const std::string& path, const Canvas& canvas, Colour backing) {
    Picture picture = KeyOut(canvas, backing);
    CheckSize(shop, path, picture.width, picture.height);
    std::string full = FullPath(shop, path);
    MakeFolderFor(full);
    if (!WritePng(full, picture)) shop.errors.push_back(path + ": cannot write");
    shop.written.push_back(path);
    // The move empties picture, so it has to come after the size check and the write.
    shop.pictures.push_back({path, std::move(picture)});
}

void SaveOpaque(Workshop& shop, const std::string& path, const Canvas& canvas) {
    // The length test keeps size() - 4 from wrapping on short paths. Anything without exactly this
    // ending is written as PNG.
    bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
    Picture picture = Flatten(canvas, jpeg);
    CheckSize(shop, path, picture.width, picture.height);
    std::string full = FullPath(shop, path);
    MakeFolderFor(full);
    bool ok = jpeg ? WriteJpeg(full, picture, 92) : WritePng(full, picture);
    if (!ok) shop.errors.push_back(path + ": cannot write");
    if (jpeg) {
        // The game keys JPEGs too: check what the decoder will really see.
        Picture decoded;
        if (!ReadJpeg(full, decoded)) {
            shop.errors.push_back(path + ": cannot read back");
        } else {
            // Steps through the pixels three bytes at a time and stops at the first hit, so a bad
            // picture gives one error, not thousands.
            for (size_t i = 0; i + 2 < decoded.rgb.size(); i += 3)
                if (NearMagenta(decoded.rgb[i], decoded.rgb[i + 1], decoded.rgb[i + 2])) {
                    shop.errors.push_back(path + ": JPEG holds near-magenta pixels");
                    break;
                }
            // From here on the kept picture is the decoded one, compression losses included. If
            // reading back failed, the flattened original stays.
            picture = std::move(decoded);
        }
    }
    shop.written.push_back(path);
    shop.pictures.push_back({path, std::move(picture)});
}

void SaveText(Workshop& shop, const std::string& path, const std::string& text) {
    // The characters go out byte for byte, without line-ending translation, as SaveBytes opens its
    // file in binary mode.
    SaveBytes(shop, path, std::vector<uint8_t>(text.begin(), text.end()));
}

void SaveBytes(Workshop& shop, const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string full = FullPath(shop, path);
    MakeFolderFor(full);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state in which write does nothing, so this one
    // test covers both.
    if (!out) shop.errors.push_back(path + ": cannot write");
    // The path is listed even after an error, so written has to be read together with errors.
    shop.written.push_back(path);
}

void SaveWebBytes(Workshop& shop, const std::string& path, const std::vector<uint8_t>& bytes) {
    // webOutDir is joined as it stands and must be set before the call. The file is not added to
    // written, which lists paths under data/res.
    std::string full = shop.webOutDir + "/" + path;
    MakeFolderFor(full);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) shop.errors.push_back("web copy of " + path + ": cannot write");
}
