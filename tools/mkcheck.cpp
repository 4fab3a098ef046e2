// mkcheck.cpp -- writes "data/res/orvel.ovl", the file that proves a data folder is the game's own.
#include <cstdio>

#include "build_settings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcheck OUTPUT\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "mkcheck: cannot write %s\n", argv[1]);
        return 1;
    }
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(kCheckValue >> (8 * i));
    bool ok = std::fwrite(bytes, 1, 4, out) == 4;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "mkcheck: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
