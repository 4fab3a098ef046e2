// board_http.h -- the board's routes: the versioned API (/api/v1/...), the page
// and the browser version, with per-client rate limits; served by http_server.
#pragma once
#include <string>

#include "board/http_server.h"

struct HttpSettings {
    HttpServerSettings server;
    int submitsPerMinute = 20;   // per client address; 0: no limit
    int readsPerMinute = 1200;   // per client address; 0: no limit
    int mostPendingPerAddress = 10;  // runs from one address waiting to be played
    int mostPending = 1000;          // runs waiting in all
    int64_t mostReplayBytesPerName = 16 << 20;
};

// Serves until StopBoardHttp(); false with `error` when it cannot listen.
bool RunBoardHttp(const HttpSettings& settings, std::string& error);
void StopBoardHttp();
// The port it listens on once it does (port 0 picks one); 0 before.
int BoardHttpPort();
