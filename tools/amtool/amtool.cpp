// amtool.cpp -- builds, lists and unpacks the game's resource archives.
//
//   amtool pack [--store] [--version 0..3] [--key K | --fallback-key] FOLDER ARCHIVE
//   amtool pack-each [--store] [--version 0..3] [--key K | --fallback-key] RESDIR
//   amtool list [--key K] ARCHIVE
//   amtool cat [--key K] ARCHIVE MEMBER
//   amtool extract [--key K] ARCHIVE DIR
//
// The key is the build's archive key unless --key gives another ("" for
// none, which is the fill-byte key). pack-each packs every folder directly
// under RESDIR into RESDIR/<folder>.am, as the build does with data/res.
// An archive is rewritten only when its bytes change, so repeated builds
// leave it untouched; equal folders always give equal archives.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_image.h"
#include "archive/archive_key.h"
#include "archive/archive_path.h"
#include "build_settings.h"

namespace fs = std::filesystem;

namespace {

// What the command line asked for. One set serves every command, and a command simply doesn't look
// at the settings it has no use for, such as store when listing.
struct Options {
    bool store = false;
    uint16_t version = 3;
    std::string keyString = kArchiveKey;
    bool fallbackKey = false;
    std::vector<std::string> operands;
};

// Status 2 marks a wrong command line, while 1 is left for work that failed.
int Usage() {
    std::fprintf(stderr,
                 "usage: amtool pack [--store] [--version 0..3] [--key K | --fallback-key] FOLDER ARCHIVE\n"
                 "       amtool pack-each [--store] [--version 0..3] [--key K | --fallback-key] RESDIR\n"
                 "       amtool list [--key K] ARCHIVE\n"
                 "       amtool cat [--key K] ARCHIVE MEMBER\n"
                 "       amtool extract [--key K] ARCHIVE DIR\n");
    return 2;
}

// Starts after the command word. Options and operands may come in any order, and a repeated option
// overrides the earlier one. On false the reason has already been printed.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--store") {
            options.store = true;
        } else if (arg == "--fallback-key") {
            options.fallbackKey = true;
        } else if ((arg == "--version" || arg == "--key") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--key") {
                options.keyString = value;
            } else if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
                options.version = static_cast<uint16_t>(value[0] - '0');
            } else {
                std::fprintf(stderr, "amtool: --version takes 0, 1, 2 or 3\n");
                return false;
            }
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "amtool: unknown option %s\n", arg.c_str());
            return false;
        } else {
            options.operands.push_back(arg);
        }
    }
    return true;
}

// Packing and opening both get their key here, so the same options that built an archive also open
// it. The fallback key wins over --key, in whichever order they were given.
ArchiveKey KeyOf(const Options& options) {
    return options.fallbackKey ? FallbackArchiveKey() : DeriveArchiveKey(options.keyString.c_str());
}

// Replaces whatever the vector held. An empty file is a success with no bytes; false is for a file
// that cannot be read.
bool ReadFileBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes a neighbour named path.tmp and renames it over the target, so a write that fails halfway
// leaves the old file as it was. The neighbour is in the same folder because a rename cannot cross
// file systems.
bool WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

// A folder as an archive tree, names in byte order so that the archive does
// not depend on the order the file system lists them in.
bool LoadFolder(const fs::path& folder, ArchiveSourceNode& node) {
    std::error_code error;
    std::vector<fs::directory_entry> listing;
    // The forms that take an error code are used so that an unreadable folder does not throw. A
    // failure ends the loop just as the last entry does, which is why the error is looked at
    // afterwards.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        listing.push_back(*it);
    if (error) {
        std::fprintf(stderr, "amtool: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    // Compares the raw bytes of the names, independent of locale: "Z" comes before "a".
    std::sort(listing.begin(), listing.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    for (const fs::directory_entry& item : listing) {
        ArchiveSourceNode child;
        child.name = item.path().filename().native();
        // A link to a folder is not followed, since it could lead back to a parent and recurse
        // without end; it ends up in the skipping branch. A link to a regular file passes the next
        // test and is packed with that file's contents.
        if (item.is_directory(error) && !item.is_symlink(error)) {
            child.isDirectory = true;
            // One unreadable entry at any depth gives up the whole tree, so no archive is built
            // with files silently left out.
            if (!LoadFolder(item.path(), child)) return false;
        } else if (item.is_regular_file(error)) {
            if (!ReadFileBytes(item.path(), child.data)) {
                std::fprintf(stderr, "amtool: cannot read %s\n", item.path().c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "amtool: skipping %s (not a file or folder)\n", item.path().c_str());
            continue;
        }
        // Moved, not copied, because a child carries the bytes of all files below it.
        node.children.push_back(std::move(child));
    }
    return true;
}

// Figures for the closing message of Pack only; they have no effect on the archive.
struct PackTotals {
    size_t files = 0;
    size_t plainBytes = 0;
};

// Folders are walked through but not counted, so an empty folder adds nothing.
void CountTree(const ArchiveSourceNode& node, PackTotals& totals) {
    for (const ArchiveSourceNode& child : node.children) {
        if (child.isDirectory) {
            CountTree(child, totals);
        } else {
            ++totals.files;
            totals.plainBytes += child.data.size();
        }
    }
}

// Loads the folder, builds the archive in memory, and touches the disk only if the result differs
// from what is there. False means that a message has already been printed.
bool Pack(const fs::path& folder, const fs::path& archivePath, const Options& options) {
    // The root gets no name, so the folder's own name is not handed to the archive builder; its
    // contents form the top level.
    ArchiveSourceNode root;
    root.isDirectory = true;
    if (!LoadFolder(folder, root)) return false;
    ArchiveBuildOptions build;
    build.version = options.version;
    build.compress = !options.store;
    std::vector<uint8_t> archive;
    std::string error;
    if (!BuildArchive(root, build, KeyOf(options), archive, error)) {
        std::fprintf(stderr, "amtool: cannot pack %s: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    std::vector<uint8_t> existing;
    // Equal bytes count as success without a write or a message, which keeps the file's
    // modification time and spares steps that depend on it. An old archive that cannot be read is
    // simply replaced.
    if (fs::exists(archivePath) && ReadFileBytes(archivePath, existing) && existing == archive) return true;
    if (!WriteFileBytes(archivePath, archive)) {
        std::fprintf(stderr, "amtool: cannot write %s\n", archivePath.c_str());
        return false;
    }
    PackTotals totals;
    CountTree(root, totals);
    std::printf("amtool: packed %s: %zu files, %zu bytes into %zu\n", archivePath.c_str(), totals.files,
                totals.plainBytes, archive.size());
    return true;
}

// Shared by the three reading commands. OpenArchiveImage reports trouble as a text and success as
// null, and the image may be used only after a true result.
bool OpenImage(const std::string& path, const Options& options, ArchiveImage& image) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        std::fprintf(stderr, "amtool: cannot read %s\n", path.c_str());
        return false;
    }
    if (const char* problem = OpenArchiveImage(std::move(bytes), KeyOf(options), image)) {
        std::fprintf(stderr, "amtool: %s: %s\n", path.c_str(), problem);
        return false;
    }
    return true;
}

// Turns a time stamp into UTC text, or "-" when there is none to show.
std::string FileTimeText(uint64_t fileTime) {
    if (fileTime == 0) return "-";
    // FILETIME counts 100 ns steps from 1601-01-01.
    constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;
    // The subtraction below is unsigned, so a time before 1970 would wrap round to a huge value.
    if (fileTime < kUnixEpochInFileTime) return "-";
    // Ten million steps make a second, and the fraction is dropped: 116444736010000000 becomes
    // 1970-01-01T00:00:01Z.
    time_t seconds = static_cast<time_t>((fileTime - kUnixEpochInFileTime) / 10000000ull);
    struct tm utc;
    char text[32];
    // UTC makes the listing the same in every time zone. The text for a four-digit year is 20
    // characters, well within the buffer; strftime returns 0 if it does not fit.
    if (!gmtime_r(&seconds, &utc) || !std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc)) return "-";
    return text;
}

int List(const ArchiveImage& image) {
    std::printf("version %u%s\n", image.index.header.version, image.usedFallbackKey ? ", fallback key" : "");
    for (const ArchiveListing& item : ListArchive(image.index)) {
        const FileEntryRecord& entry = item.entry;
        // Creation time is the first FILETIME, last-write time the third.
        std::string created = FileTimeText(entry.times[0]);
        std::string written = FileTimeText(entry.times[2]);
        if (entry.IsDirectory()) {
            // Folders use the same columns as files, with "dir" in place of the size, and end in a
            // slash.
            std::printf("%10s %10s %s %s %s/\n", "dir", "-", created.c_str(), written.c_str(), item.path.c_str());
        } else {
            // The second column is the packed size, or "stored" for a member kept uncompressed.
            std::string packed =
                IsCompressedMember(image.index, entry) ? std::to_string(entry.compressedSize) : "stored";
            std::printf("%10u %10s %s %s %s\n", entry.size, packed.c_str(), created.c_str(), written.c_str(),
                        item.path.c_str());
        }
    }
    return 0;
}

// Writes one member to standard output. Messages go to stderr, so the output can be piped into
// another program.
int Cat(const ArchiveImage& image, const std::string& member) {
    std::vector<std::string_view> components;
    for (std::string_view part : SplitPathComponents(member))
        if (!part.empty()) components.push_back(part);
    FileEntryRecord entry;
    if (!FindArchiveMember(image.index, components, entry)) {
        std::fprintf(stderr, "amtool: no member %s\n", member.c_str());
        return 1;
    }
    std::vector<uint8_t> data;
    // The member is read completely before anything is written, so one that fails to unpack leaves
    // no partial output.
    if (const char* problem = ReadImageMember(image, entry, data)) {
        std::fprintf(stderr, "amtool: %s: %s\n", member.c_str(), problem);
        return 1;
    }
    // A short write, on a full disk for example, is reported through the exit status.
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
}

// A member that fails is reported and the rest are still unpacked; the status remembers that
// something went wrong.
int Extract(const ArchiveImage& image, const fs::path& target) {
    int status = 0;
    for (const ArchiveListing& item : ListArchive(image.index)) {
        // Names come from outside: never let one climb out of the target folder.
        bool safe = true;
        // One such part rules out the whole path. With ".." the file would land beside or above
        // the target, and a path that begins with a slash would replace the target altogether when
        // joined to it. A backslash separates folders on Windows.
        for (std::string_view part : SplitPathComponents(item.path))
            if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) safe = false;
        if (!safe) {
            std::fprintf(stderr, "amtool: skipping member with an unsafe name: %s\n", item.path.c_str());
            status = 1;
            continue;
        }
        fs::path out = target / item.path;
        std::error_code error;
        if (item.entry.IsDirectory()) {
            fs::create_directories(out, error);
            continue;
        }
        // The parent is made here as well, so a file does not depend on its folder having been
        // listed first. If this fails, the write below fails and reports it.
        fs::create_directories(out.parent_path(), error);
        std::vector<uint8_t> data;
        const char* problem = ReadImageMember(image, item.entry, data);
        // The order matters: when the member could not be read, the write is not tried and no file
        // is made from incomplete data.
        if (problem || !WriteFileBytes(out, data)) {
            std::fprintf(stderr, "amtool: %s: %s\n", item.path.c_str(), problem ? problem : "cannot write");
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    Options options;
    if (!ParseOptions(argc, argv, options)) return Usage();
    const std::vector<std::string>& operands = options.operands;

    // The number of operands is part of each match, so a known command with too few or too many
    // ends at the usage text.
    if (command == "pack" && operands.size() == 2) return Pack(operands[0], operands[1], options) ? 0 : 1;
    if (command == "pack-each" && operands.size() == 1) {
        std::error_code error;
        // The folders are gathered before any is packed, because packing adds archives to the very
        // directory being listed.
        std::vector<fs::path> folders;
        for (fs::directory_iterator it(operands[0], error), end; !error && it != end; it.increment(error))
            if (it->is_directory() && !it->is_symlink()) folders.push_back(it->path());
        if (error) {
            std::fprintf(stderr, "amtool: cannot list %s: %s\n", operands[0].c_str(), error.message().c_str());
            return 1;
        }
        // Gives the packing and its messages the same order on every run.
        std::sort(folders.begin(), folders.end());
        bool ok = true;
        for (const fs::path& folder : folders) {
            fs::path archivePath = folder;
            // Appends to the full name instead of replacing an extension, so "menu.old" becomes
            // "menu.old.am".
            archivePath += ".am";
            // Pack stands first so that it runs even after an earlier failure; with ok in front,
            // the remaining folders would be skipped.
            ok = Pack(folder, archivePath, options) && ok;
        }
        return ok ? 0 : 1;
    }
    ArchiveImage image;
    if (command == "list" && operands.size() == 1) return OpenImage(operands[0], options, image) ? List(image) : 1;
    if (command == "cat" && operands.size() == 2)
        return OpenImage(operands[0], options, image) ? Cat(image, operands[1]) : 1;
    if (command == "extract" && operands.size() == 2)
        return OpenImage(operands[0], options, image) ? Extract(image, operands[1]) : 1;
    return Usage();
}
