// display_probe.cpp -- refuses SDL's hidden video drivers unless the player chose one.
#include "platform/display_probe.h"

#include <SDL.h>

#include <cstring>

#include "platform/quiet_stderr.h"

// A null driver counts as not hidden, and returning early also keeps it away from strcmp, which
// needs a real string.
bool IsHiddenVideoDriver(const char* driver, bool playerChose) {
    if (playerChose || !driver) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool ProbeDisplay(std::string& error) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as no choice, so the hidden drivers are still
    // refused then.
    const bool playerChose = chosen && *chosen;
    StderrSilence silence = SilenceStderr();
    const int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
    RestoreStderr(silence);
    if (status != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsHiddenVideoDriver(driver, playerChose)) {
        error = std::string("cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY names one "
                            "(only SDL's hidden '") + driver + "' driver would start)";
        // The message is built before this call because the driver name comes from the video
        // subsystem being shut down here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}
