// replay_service.cpp -- the resource stores filled once, then one process copy per replay.
#include "app/replay_service.h"

#include <cstdio>
#include <filesystem>

#include "archive/archive_reader.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/resource_file.h"
#include "platform/sound.h"

namespace {

// Fills the resource stores in the parent process, then takes replay paths from stdin and plays
// each in a process copy, reporting its exit status. The filling has to come first, since a copy
// inherits only what is in memory when it is made. The parent plays nothing itself, so its state
// stays as it was for the next copy.
constexpr char kResourceFolder[] = "data/res";
// Sounds this small are effects, decoded whole when loaded: decode them now too.
constexpr size_t kDecodedSoundBytes = 512 * 1024;

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    // The size test comes first, as the unsigned subtraction would wrap for a text shorter than
    // the ending.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads every archived resource once, so that the copies find them in memory.
void FillResourceStores() {
    KeepWholeResources(true);
    KeepDecodedImages(true);
    KeepDecodedSounds(true);
    // The loop below switches this global setting, so it is saved here and put back at the end.
    const bool colourKey = ImageColourKey();
    std::vector<uint8_t> bytes;
    for (const std::string& file : FolderFileNames(kResourceFolder)) {
        if (!EndsWith(file, ".am")) continue;
        // Dropping the three characters of ".am" turns "x.am" into the folder "data/res/x", under
        // which its members are addressed.
        const std::string folder = std::string(kResourceFolder) + "/" + file.substr(0, file.size() - 3);
        for (const std::string& member : ArchivedFolderMembers(folder)) {
            const std::string path = folder + "/" + member;
            if (!ReadWholeResource(path.c_str(), bytes)) continue;
            if (EndsWith(member, ".png") || EndsWith(member, ".jpg")) {
                // Loaded with and without the colour key, so either form is ready. The image
                // itself is released at once; only the decoded copy is meant to stay.
                for (bool keyed : {false, true}) {
                    SetImageColourKey(keyed);
                    ReleaseImage(LoadImage(path.c_str()));
                }
            } else if (EndsWith(member, ".ogg") && bytes.size() <= kDecodedSoundBytes) {
                KeepDecodedSound(path.c_str());
            }
        }
    }
    SetImageColourKey(colourKey);
}

struct ReplayJob {
    void (*play)(const char* path);
    std::string path;
};

// Unpacks the single context pointer that ExitStatusOfProcessCopy hands on.
void PlayJob(void* context) {
    const ReplayJob& job = *static_cast<ReplayJob*>(context);
    job.play(job.path.c_str());
}

}  // namespace

void ServeReplays(void (*playReplay)(const char* path), const std::string& startFolder) {
    FillResourceStores();
    std::string line;
    while (ReadStandardInputLine(line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line gets no "played" line in answer.
        if (line.empty()) continue;
        // An absolute path replaces startFolder when joined.
        ReplayJob job{playReplay, (std::filesystem::path(startFolder) / line).string()};
        const int status = ExitStatusOfProcessCopy(PlayJob, &job);
        std::printf("played %d\n", status);
        // Without the flush, a piped reader would wait, and the next copy would inherit the unsent
        // text.
        std::fflush(stdout);
    }
}
