// board_upload_fuzz.cpp -- any bytes sent to the leaderboard as an HTTP
// request: the server (its routes, the multipart form, the name and version
// checks, the store) answers each with a whole HTTP reply and never fails; a
// run it takes has a name of printable text of at most 16 characters.
// The server runs in this process on 127.0.0.1 with an in-memory SQLite store
// and no verifiers; each input goes over a fresh connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "board/board_http.h"
#include "board/run_store.h"

namespace {

int port = 0;

std::string Exchange(const uint8_t* data, size_t size) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    size_t sent = 0;
    while (sent < size) {
        const ssize_t wrote = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;  // the server may answer and close before reading it all
        sent += static_cast<size_t>(wrote);
    }
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(got));
    close(fd);
    return reply;
}

[[noreturn]] void Fail(const char* why, const std::string& reply) {
    std::fprintf(stderr, "board_upload: %s; the reply was:\n%s\n", why, reply.c_str());
    std::abort();
}

bool PrintableName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (!OpenRunStore(":memory:", error)) std::abort();
    std::thread([] {
        HttpSettings settings;
        settings.server.port = 0;
        settings.submitsPerMinute = 0;
        settings.readsPerMinute = 0;
        std::string failure;
        if (!RunBoardHttp(settings, failure)) std::abort();
    }).detach();
    while ((port = BoardHttpPort()) == 0) std::this_thread::yield();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply = Exchange(data, size);
    // Bytes that are no request at all may get no answer; anything answered is a whole reply.
    if (reply.empty()) return 0;
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0) Fail("no status line", reply);
    const size_t bodyStart = reply.find("\r\n\r\n");
    if (bodyStart == std::string::npos) Fail("no end of the header", reply);
    const int status = std::atoi(reply.c_str() + 9);
    if (status < 200 || status > 599) Fail("a status out of range", reply);
    // A server that closes with bytes of the input unread resets the connection, which may cut the
    // reply short here: only a whole body is judged.
    const std::string body = reply.substr(bodyStart + 4);
    const size_t lengthAt = reply.find("Content-Length: ");
    if (lengthAt == std::string::npos || lengthAt > bodyStart ||
        std::strtoul(reply.c_str() + lengthAt + 16, nullptr, 10) != body.size())
        return 0;
    if (status == 202 || (status == 200 && body.find("\"existing\":true") != std::string::npos)) {
        const nlohmann::json run = nlohmann::json::parse(body, nullptr, false);
        if (!run.is_object() || !run.contains("name") || !run["name"].is_string() ||
            !PrintableName(run["name"].get<std::string>()))
            Fail("a run taken without a clean name", reply);
    }
    return 0;
}
