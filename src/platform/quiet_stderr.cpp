// quiet_stderr.cpp -- stderr pointed at /dev/null around noisy library calls.
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// Points stderr at /dev/null and returns a duplicate of the old descriptor, which RestoreStderr
// later puts back and closes.
StderrSilence SilenceStderr() {
    StderrSilence silence;
#ifndef __EMSCRIPTEN__
    std::fflush(stderr);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return silence;
    silence.saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (silence.saved >= 0) dup2(devNull, STDERR_FILENO);
    close(devNull);
#endif
    return silence;
}

void RestoreStderr(StderrSilence& silence) {
    if (silence.saved < 0) return;
    // Flushed before the switch back, so text buffered while silenced still goes to /dev/null.
    std::fflush(stderr);
    dup2(silence.saved, STDERR_FILENO);
    close(silence.saved);
    // Makes a second restore do nothing.
    silence.saved = -1;
}
