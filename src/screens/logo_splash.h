// logo_splash.h -- the flashing logo shown once before the first title screen.
#pragma once

// Runs the 115-frame splash with its jingle; returns early only when the
// frame pump says to leave.
void RunLogoSplash();
