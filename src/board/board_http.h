// board_http.h -- the board's HTTP side: the versioned API (/api/v1/...) and
// the page, with a cap on bodies, per-address rate limits and timeouts.
#pragma once
#include <string>

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8080;
    int submitsPerMinute = 20;   // per client address; 0: no limit
    int readsPerMinute = 1200;   // per client address; 0: no limit
    int threads = 8;
};

// Serves until StopBoardHttp(); false with `error` when it cannot listen.
bool RunBoardHttp(const HttpSettings& settings, std::string& error);
void StopBoardHttp();
// The port it listens on once it does (port 0 picks one); 0 before.
int BoardHttpPort();
