// replay_copy.cpp -- copies of a replay file as someone taking another
// player's run would make them, for the leaderboard's tests:
//
//   replay_copy IN OUT            the same records in a new container (a new key seed)
//   replay_copy --pad IN OUT      ... with a record appended that changes nothing
//   replay_copy --trail IN OUT    ... with a record appended long after the game's end
//
// OUT is written in the game's own container, so the game reads it as any replay.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "platform/files.h"
#include "records/protected_file.h"

int main(int argc, char** argv) {
    std::string mode;
    int first = 1;
    if (argc == 4) mode = argv[first++];
    if (argc - first != 2 || (!mode.empty() && mode != "--pad" && mode != "--trail")) {
        std::fprintf(stderr, "usage: replay_copy [--pad|--trail] IN OUT\n");
        return 2;
    }
    const int64_t size = RegularFileSize(argv[first]);
    if (size < kContainerOverhead + 4) {
        std::fprintf(stderr, "replay_copy: %s is no replay\n", argv[first]);
        return 1;
    }
    std::vector<uint8_t> payload(static_cast<size_t>(size - kContainerOverhead));
    std::string error;
    if (!TryReadProtectedFile(argv[first], payload.data(), static_cast<uint32_t>(payload.size()), error)) {
        std::fprintf(stderr, "replay_copy: %s\n", error.c_str());
        return 1;
    }
    if (!mode.empty() && payload.size() >= 12) {
        // The last record's frame and mask, then one more record after it.
        const uint32_t lastFrame = GetLe32(payload.data() + payload.size() - 8);
        const uint32_t lastMask = GetLe32(payload.data() + payload.size() - 4);
        uint8_t record[8];
        PutLe32(record, mode == "--pad" ? lastFrame + 1 : lastFrame + 1000000);
        PutLe32(record + 4, mode == "--pad" ? lastMask : lastMask ^ 16u);
        payload.insert(payload.end(), record, record + 8);
    }
    if (!WriteProtectedFile(argv[first + 1], payload.data(), static_cast<uint32_t>(payload.size()), error)) {
        std::fprintf(stderr, "replay_copy: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
