// quiet_stderr.h -- keeps libraries' own chatter off the player's terminal.
//
// Sound and display libraries that SDL loads (ALSA, Wayland's client) print
// their own diagnostics on stderr when they find no device. The game says
// what went wrong in one line of its own, so those calls run with stderr
// pointed at /dev/null.
#pragma once

struct StderrSilence {
    int saved = -1;  // the real stderr while silenced
};

StderrSilence SilenceStderr();
void RestoreStderr(StderrSilence& silence);
