// http_server.h -- the board's HTTP/1.1 server (Boost.Beast over Asio). It owns
// the connections. It is event-driven: a slow or idle client costs a socket
// and a few kilobytes, never a thread. Its bounds:
//   - connections in all and per client address (an IPv6 client by its /64);
//     at either bound a new connection pushes out the one that has waited
//     longest without completing a request, so a stalled crowd cannot keep a
//     live client out;
//   - a deadline for a whole request, headers and body together (not per read),
//     and one for the quiet time before a request starts;
//   - header and body sizes, requests per connection.
// Requests are answered by a handler on a small pool of threads of their own
// (a store that blocks never stalls the network). Each request is logged as it
// is answered.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;  // GET, HEAD, POST ...
    std::string target;  // as sent: path and query
    std::string path;    // the target up to '?'
    std::string query;   // after '?', still encoded
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;    // the address the connection comes from
    std::string client;  // the player's address (the peer, or what a trusted proxy forwarded)
};
// The value of a header (name in lower case), or "".
std::string HeaderValue(const HttpRequest& request, const std::string& name);
// The value of a query parameter, decoded; false when it is not there.
bool QueryValue(const HttpRequest& request, const std::string& key, std::string& value);

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpServerSettings {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    int networkThreads = 2;
    int handlerThreads = 4;
    int maxConnections = 8192;
    int maxConnectionsPerAddress = 1024;
    int requestSeconds = 10;   // from a request's first byte to its last
    int idleSeconds = 5;       // before a request's first byte
    int maxRequestsPerConnection = 1000;
    uint32_t maxHeaderBytes = 8 * 1024;
    uint64_t maxBodyBytes = 70 * 1024;
    std::vector<std::string> trustedProxies;  // X-Forwarded-For believed only from these
};

using HttpHandler = void (*)(const HttpRequest& request, HttpResponse& response);

// Serves until StopHttpServer(); false with `error` when it cannot listen.
bool RunHttpServer(const HttpServerSettings& settings, HttpHandler handler, std::string& error);
// Stops taking connections, lets the requests being answered finish (at most
// a few seconds), closes the rest; RunHttpServer then returns. Safe from any thread.
void StopHttpServer();
// The port it listens on once it does; 0 before and after.
int HttpServerPort();
