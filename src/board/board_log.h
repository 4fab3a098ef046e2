// board_log.h -- the board's log: one line per event on stderr (the journal
// when it runs as a service), each with its level. `--log-level` chooses how
// much: errors, warnings (refusals, retries, a verifier that failed), info
// (every request and every verdict), debug.
#pragma once
#include <string>

enum class LogLevel { Error, Warning, Info, Debug };

// False for a name that is none of error, warning, info, debug.
bool SetLogLevel(const std::string& name);
bool Logging(LogLevel level);
// Writes "zorvatto-board: LEVEL: text" as one line (whole, even from several threads).
void Log(LogLevel level, const std::string& text);
