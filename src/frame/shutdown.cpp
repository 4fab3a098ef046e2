// shutdown.cpp -- releases everything in order and ends the process.
#include "frame/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "frame/music.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/instance_lock.h"
#include "platform/resource_file.h"
#include "platform/sound.h"

// Both ways out meet in ShutdownWithStatus, which ends the process with 0 or, after a printed
// message, 1. Music stops first and the registered release runs next, while audio and display are
// still up.
std::string programName = "zorvatto";

namespace {

void (*releaseLoaded)() = nullptr;
bool skipRelease = false;

[[noreturn]] void ShutdownWithStatus(int status) {
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // flushed by hand first.
    if (skipRelease) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    StopMusic();
    if (releaseLoaded) releaseLoaded();
    StopAudio();
    StopInputDevices();
    CloseDisplay();
    QuitPlatform();
    ShutdownResourceFiles();
    DropInstanceLock();
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace

void SetShutdownRelease(void (*release)()) { releaseLoaded = release; }

void SkipReleaseOnShutdown() { skipRelease = true; }

void Shutdown() { ShutdownWithStatus(0); }

void FailAndShutdown(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    ShutdownWithStatus(1);
}
