// shutdown.h -- the program's one orderly way out.
#pragma once
#include <string>

// Releases what is loaded, shuts the kit down and ends the process with
// status 0. Nothing is saved here. Never returns.
[[noreturn]] void Shutdown();
// What the layers above loaded that must go before the kit shuts down (the
// start-up sets it): released first, once the music has stopped.
void SetShutdownRelease(void (*release)());
// A process copy that plays one replay and ends: nothing of it outlives it,
// so the way out only flushes the output and ends the process.
void SkipReleaseOnShutdown();
// The name failures are signed with: "zorvatto", or the exporter's own.
extern std::string programName;

// The same way out for a failure: prints "zorvatto: MESSAGE" on stderr and
// ends with status 1.
[[noreturn]] void FailAndShutdown(const std::string& message);
