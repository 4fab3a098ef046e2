// temp_cwd.h -- runs a test inside a fresh temporary folder, as the game runs inside its root.
#pragma once
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "support/ogg_fixture.h"

struct TempCwd {
    TempDir dir;
    char previous[PATH_MAX] = {};
    TempCwd() {
        if (!getcwd(previous, sizeof previous)) previous[0] = '\0';
        if (chdir(dir.path.c_str()) != 0) previous[0] = '\0';
    }
    ~TempCwd() {
        if (previous[0] && chdir(previous) != 0) previous[0] = '\0';
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
};
