// http_server.cpp -- each connection is a record passed along a chain of
// asynchronous steps (wait, read, answer, send, wait again) on its own strand;
// a registry under one lock counts connections and orders the waiting ones.
#include "board/http_server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "board/board_log.h"
#include "board/client_address.h"
#include "board/header_text.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Waiting lasts until a request's first bytes, Reading until the request is whole, Answering
// through the handler and the sending. In the first two stages a connection may be pushed out for
// a newcomer, and a stop closes it at once; in Answering it is left to finish within the grace
// time.
enum class Stage { Waiting, Reading, Answering };

// Owned by shared_ptrs that the pending handlers capture: when the last handler lets go, the
// connection ends in ReleaseConnection. Parser, buffer and response are members because the
// asynchronous operations still use them after the function that started them has returned.
struct Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
    std::string peer, key;
    bool trusted = false;
    bool keepAlive = false;
    int served = 0;
    Clock::time_point requestStart;
    // The rest is the registry's, under its lock.
    bool registered = false;
    // Set by TakeVictim. It keeps EnterStage from listing the connection again before its posted
    // Close has run.
    bool pushedOut = false;
    Stage stage = Stage::Waiting;
    std::list<Connection*>::iterator inWaiting;
    bool listed = false;
    uint64_t waitOrder = 0;  // when it joined the waiting list, counted
};

// Connections that come and go; the waiting list holds those without a request
// being answered, the one that started waiting first at the front.
struct Registry {
    // ReleaseConnection takes this lock, so the last shared_ptr to a connection must not be
    // dropped while it is held: a std::mutex cannot be locked twice by one thread.
    std::mutex lock;
    int total = 0;
    std::unordered_map<std::string, std::vector<Connection*>> byKey;
    // Weak pointers, so that the registry keeps no connection alive. They turn the raw pointers of
    // the other containers back into shared ones.
    std::unordered_map<Connection*, std::weak_ptr<Connection>> all;
    std::list<Connection*> waiting;
    uint64_t joined = 0;
};

// What the summary line reports every ten seconds.
struct Tally {
    // Atomic because several network threads count at once. `unfinished` counts requests that ran
    // past their deadline, not connections closed for idling before one began.
    std::atomic<int> pushedOut{0}, unfinished{0}, refused{0}, malformed{0};
};

// Filled in by RunHttpServer before its network threads start and only read while they run, so it
// needs no lock. Being global, this state serves one running server at a time.
HttpServerSettings settings;
HttpHandler handler = nullptr;
Registry registry;
Tally tally;
std::atomic<net::io_context*> running{nullptr};
std::atomic<int> listeningPort{0};
std::atomic<bool> stopping{false};
tcp::acceptor* acceptor = nullptr;
net::thread_pool* handlerPool = nullptr;

// The caller holds the registry's lock. `listed` tells whether `inWaiting` is a valid iterator, so
// a second call does nothing.
void Unlist(Connection& connection) {
    if (connection.listed) registry.waiting.erase(connection.inWaiting);
    connection.listed = false;
}

// The deleter of each connection's shared_ptr. A connection that Admit turned away was not
// registered, and its bookkeeping is skipped.
void ReleaseConnection(Connection* connection) {
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        if (connection->registered) {
            Unlist(*connection);
            auto& mine = registry.byKey[connection->key];
            std::erase(mine, connection);
            if (mine.empty()) registry.byKey.erase(connection->key);
            registry.all.erase(connection);
            --registry.total;
            // The last connection to end during a stop ends the io_context too, so RunHttpServer
            // need not wait out the grace timer.
            if (stopping && registry.total == 0)
                if (net::io_context* io = running.load()) io->stop();
        }
    }
    // Outside the lock, as destroying the stream closes the socket and needs nothing from the
    // registry.
    delete connection;
}

// A connection that starts waiting goes to the back of the list with a new number. Moving on to
// Reading leaves it where it stands, so a client that sends its request slowly keeps ageing and
// can still be pushed out; only Answering takes it off.
void EnterStage(Connection& connection, Stage stage) {
    std::lock_guard<std::mutex> hold(registry.lock);
    if (stage == Stage::Waiting) {
        Unlist(connection);
        if (!connection.pushedOut) {
            registry.waiting.push_back(&connection);
            connection.inWaiting = std::prev(registry.waiting.end());
            connection.listed = true;
            connection.waitOrder = ++registry.joined;
        }
    } else if (stage == Stage::Answering) {
        Unlist(connection);
    }
    connection.stage = stage;
}

// Frees nothing itself: the pending operations end with an error, their handlers drop their
// shared_ptrs, and the last one dropped leads to ReleaseConnection.
void Close(const std::shared_ptr<Connection>& connection) {
    beast::error_code ignored;
    connection->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    connection->stream.close();
}

// Closes a connection from outside its strand.
void PushOut(const std::shared_ptr<Connection>& victim) {
    // Posted, because the stream must not be used by two threads at once. The captured pointer
    // keeps the victim alive until then.
    net::post(victim->stream.get_executor(), [victim] { Close(victim); });
}

// Under the registry's lock: the connection to give way to a new one, chosen
// among `candidates` (or the whole waiting list), the longest waiting first.
// (Refusing newcomers instead would let a crowd that reconnects at once win
// every free place by sheer number; a live client's request is read within
// moments of its arrival, long before it is the oldest.)
std::shared_ptr<Connection> TakeVictim(const std::vector<Connection*>* candidates) {
    Connection* chosen = nullptr;
    if (candidates) {
        // `candidates` is in order of admission, not of waiting, as a kept-alive connection
        // rejoins the list after each answer. Hence the comparison of waitOrder; the waiting list
        // itself is already in that order.
        for (Connection* other : *candidates)
            if (other->listed && (!chosen || other->waitOrder < chosen->waitOrder)) chosen = other;
    } else if (!registry.waiting.empty()) {
        chosen = registry.waiting.front();
    }
    if (!chosen) return nullptr;
    std::shared_ptr<Connection> victim = registry.all[chosen].lock();
    if (!victim) return nullptr;
    // Unlisted at once, though the connection closes later, so that the next newcomer does not
    // pick the same victim.
    Unlist(*chosen);
    chosen->pushedOut = true;
    return victim;
}

// Cuts the text to `most` bytes and turns quotes, control characters and non-ASCII bytes into '?',
// so that what a client sends cannot end the quoted field or start a new log line.
std::string Printable(std::string_view text, size_t most) {
    std::string out;
    for (unsigned char c : text.substr(0, most)) out += c >= 0x20 && c < 0x7f && c != '"' ? static_cast<char>(c) : '?';
    return out;
}

void LogAccess(const HttpRequest& request, const HttpResponse& response, size_t bytes, Clock::time_point started) {
    if (!Logging(LogLevel::Info)) return;
    const long micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
    char figures[64];
    // 12345 microseconds are written as "12.345ms": 12345 / 1000 is 12, and the remainder 345 is
    // padded to three digits.
    std::snprintf(figures, sizeof figures, "%d %zu %ld.%03ldms", response.status, bytes, micros / 1000, micros % 1000);
    std::string line = request.client;
    if (request.client != request.peer) line += " (via " + request.peer + ")";
    line += " \"" + Printable(request.method, 16) + " " + Printable(request.target, 200) + "\" " + figures + " \"" +
            Printable(HeaderValue(request, "user-agent"), 120) + "\"";
    Log(LogLevel::Info, line);
}

void AwaitRequest(std::shared_ptr<Connection> connection);

// After a closing answer: stop sending and read what the client still sends
// (a body that was refused) for a moment, so that the answer is not lost to a reset.
void Linger(std::shared_ptr<Connection> connection) {
    beast::error_code ignored;
    connection->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    connection->stream.expires_after(std::chrono::seconds(2));
    // What is read here is not committed to the buffer, so the same space serves each round and
    // the bytes are dropped. The rounds end with the first error, be it the client's close or the
    // timeout.
    connection->buffer.clear();
    connection->stream.async_read_some(connection->buffer.prepare(16 * 1024),
                                       [connection](beast::error_code error, size_t) {
                                           if (error) return Close(connection);
                                           Linger(connection);
                                       });
}

void Send(std::shared_ptr<Connection> connection, std::shared_ptr<HttpRequest> request,
          std::shared_ptr<HttpResponse> answer, bool closeAfter) {
    http::response<http::string_body>& response = connection->response;
    // Clears the headers and body of the answer before, since the connection reuses one response
    // object.
    response = {};
    response.version(11);
    response.result(static_cast<unsigned>(answer->status));
    response.set(http::field::server, "zorvatto-board");
    if (!answer->contentType.empty()) response.set(http::field::content_type, answer->contentType);
    for (const auto& [name, value] : answer->headers) response.set(name, value);
    // `served` is counted last, only when nothing else closes the connection. With a maximum of
    // 1000, the 1000th answer makes the test 1000 < 1000, which is false, and is sent as the
    // closing one.
    const bool keep = !closeAfter && connection->keepAlive && !stopping &&
                      ++connection->served < settings.maxRequestsPerConnection;
    response.keep_alive(keep);
    // Taken before the body is moved away, as the log needs it later.
    const size_t bytes = answer->body.size();
    if (request->method == "HEAD") {
        // A HEAD answer names the length the body would have, but sends no body.
        response.content_length(bytes);
    } else {
        response.body() = std::move(answer->body);
        response.prepare_payload();
    }
    // A fresh deadline: the one set in ReadHeader has been running since the request began and may
    // have been used up by the handler.
    connection->stream.expires_after(std::chrono::seconds(settings.requestSeconds));
    http::async_write(connection->stream, response,
                      [connection, request, answer, keep, bytes](beast::error_code error, size_t) {
                          LogAccess(*request, *answer, bytes, connection->requestStart);
                          if (error) return Close(connection);
                          if (!keep) return Linger(connection);
                          AwaitRequest(connection);
                      });
}

// An answer the server gives without asking the handler (a request it cannot read).
void Refuse(std::shared_ptr<Connection> connection, int status, const std::string& message) {
    auto request = std::make_shared<HttpRequest>();
    request->method = "?";
    request->target = "(unread)";
    request->peer = request->client = connection->peer;
    auto answer = std::make_shared<HttpResponse>();
    answer->status = status;
    answer->body = "{\"error\":\"" + message + "\"}";
    Send(connection, request, answer, true);
}

// Moves the body out of `message`, which must not be read for it afterwards. "/runs?page=2" is
// split into the path "/runs" and the query "page=2"; without a '?' the query stays empty.
HttpRequest ReadRequest(http::request<http::string_body>& message, const Connection& connection) {
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    const size_t mark = request.target.find('?');
    request.path = request.target.substr(0, mark);
    if (mark != std::string::npos) request.query = request.target.substr(mark + 1);
    std::string forwardedFor;
    for (const auto& field : message) {
        std::string name = Lowered(std::string(field.name_string()));
        // Repeated headers are joined in the order they came, so that the right end of the list is
        // still the nearest proxy's entry, where ClientAddress starts.
        if (name == "x-forwarded-for") forwardedFor += (forwardedFor.empty() ? "" : ",") + std::string(field.value());
        request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.peer = connection.peer;
    request.client = ClientAddress(connection.peer, forwardedFor, settings.trustedProxies);
    return request;
}

// Everything needed is taken from the parser before it is reset. The handler then runs on the
// pool, and its answer is posted back to the connection's strand, as the stream may not be used
// from a pool thread.
void Answer(std::shared_ptr<Connection> connection) {
    EnterStage(*connection, Stage::Answering);
    connection->keepAlive = connection->parser->keep_alive();
    auto request = std::make_shared<HttpRequest>(ReadRequest(connection->parser->get(), *connection));
    connection->parser.reset();
    net::post(*handlerPool, [connection, request] {
        auto answer = std::make_shared<HttpResponse>();
        // An exception that left the posted task would end the process; a std::exception becomes a
        // 500 for this one request.
        try {
            handler(*request, *answer);
        } catch (const std::exception& failure) {
            Log(LogLevel::Error, std::string("a request failed: ") + failure.what());
            *answer = {500, "application/json", {}, "{\"error\":\"the server failed on this request\"}"};
        }
        net::post(connection->stream.get_executor(), [connection, request, answer] {
            Send(connection, request, answer, false);
        });
    });
}

// Sorts the ways a read can fail: a broken limit is answered, a passed deadline is counted and
// closed without an answer, a connection that has ended (by the client, or by our own Close) is
// just closed, and what remains is answered as malformed.
void RequestFailed(std::shared_ptr<Connection> connection, beast::error_code error) {
    if (error == http::error::body_limit)
        return Refuse(connection, 413, "the upload is too large: a replay file is at most 64 KiB");
    if (error == http::error::header_limit) return Refuse(connection, 431, "the request's header is too large");
    if (error == beast::error::timeout) {
        ++tally.unfinished;
        return Close(connection);
    }
    if (error == http::error::end_of_stream || error == http::error::partial_message || error == net::error::eof ||
        error == net::error::operation_aborted ||
        error == net::error::connection_reset || error == net::error::bad_descriptor)
        return Close(connection);
    ++tally.malformed;
    Refuse(connection, 400, "that is not an HTTP/1.1 request this server reads");
}

void ReadBody(std::shared_ptr<Connection> connection) {
    // A request without a body is complete once its header is read.
    if (connection->parser->is_done()) return Answer(connection);
    http::async_read(connection->stream, connection->buffer, *connection->parser,
                     [connection](beast::error_code error, size_t) {
                         if (error) return RequestFailed(connection, error);
                         Answer(connection);
                     });
}

// Static, because async_write does not copy the bytes and they must outlive the call.
const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

void ReadHeader(std::shared_ptr<Connection> connection) {
    EnterStage(*connection, Stage::Reading);
    connection->requestStart = Clock::now();
    // One deadline for the whole request, however its bytes trickle in.
    connection->stream.expires_after(std::chrono::seconds(settings.requestSeconds));
    http::async_read_header(
        connection->stream, connection->buffer, *connection->parser, [connection](beast::error_code error, size_t) {
            if (error) return RequestFailed(connection, error);
            // A client that sends "Expect: 100-continue" may hold back its body until it gets this
            // interim answer. The body is read only after the write has finished. A missing header
            // compares as "" and goes straight on.
            if (!beast::iequals(connection->parser->get()[http::field::expect], "100-continue"))
                return ReadBody(connection);
            net::async_write(connection->stream, net::buffer(kContinue), [connection](beast::error_code failed, size_t) {
                if (failed) return Close(connection);
                ReadBody(connection);
            });
        });
}

void AwaitRequest(std::shared_ptr<Connection> connection) {
    EnterStage(*connection, Stage::Waiting);
    // A parser reads one message only, so each request gets a new one, and the limits have to be
    // set again.
    connection->parser.emplace();
    connection->parser->header_limit(settings.maxHeaderBytes);
    connection->parser->body_limit(settings.maxBodyBytes);
    // Bytes of a further request may have been read along with the last one. Waiting for the
    // socket here could stall, as the client may have nothing more to send.
    if (connection->buffer.size() > 0) return ReadHeader(connection);  // the next request came with the last
    connection->stream.expires_after(std::chrono::seconds(settings.idleSeconds));
    // Reads without parsing, just to notice the first bytes: they end the idle time (5 s by
    // default) and start the request's own deadline (10 s by default).
    connection->stream.async_read_some(connection->buffer.prepare(4096),
                                       [connection](beast::error_code error, size_t bytes) {
                                           if (error) return Close(connection);
                                           connection->buffer.commit(bytes);
                                           ReadHeader(connection);
                                       });
}

void Admit(tcp::socket socket) {
    beast::error_code error;
    const tcp::endpoint endpoint = socket.remote_endpoint(error);
    // The client has already gone; returning drops the socket.
    if (error) return;
    std::shared_ptr<Connection> connection(new Connection(std::move(socket)), ReleaseConnection);
    connection->peer = CanonicalAddress(endpoint.address().to_string());
    connection->key = AddressKey(connection->peer);
    connection->trusted = IsTrustedProxy(connection->peer, settings.trustedProxies);
    // Declared before the lock is taken, like `connection`, so that both outlive it: letting go of
    // either may run ReleaseConnection, which locks again.
    std::shared_ptr<Connection> victim;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        std::vector<Connection*>& mine = registry.byKey[connection->key];
        bool full = false;
        // A trusted proxy carries many clients over one address, so only the total limit applies
        // to it. At the limit for an address the victim comes from that same address, so a busy
        // client displaces its own connections and not those of others.
        if (!connection->trusted && static_cast<int>(mine.size()) >= settings.maxConnectionsPerAddress) {
            full = true;
            victim = TakeVictim(&mine);
        } else if (registry.total >= settings.maxConnections) {
            full = true;
            victim = TakeVictim(nullptr);
        }
        if (full && !victim) {
            // Every connection is being answered: this one is turned away.
            if (mine.empty()) registry.byKey.erase(connection->key);
            ++tally.refused;
            return Close(connection);
        }
        connection->registered = true;
        // Counted before the victim has gone, so `total` can stand above the limit until the
        // victim's last handler lets go.
        ++registry.total;
        mine.push_back(connection.get());
        registry.all[connection.get()] = connection;
    }
    if (victim) {
        ++tally.pushedOut;
        PushOut(victim);
    }
    AwaitRequest(connection);
}

void Accept(net::io_context& io) {
    // Each socket gets its own strand, so that the handlers run on it do not overlap although
    // several threads run the io_context.
    acceptor->async_accept(net::make_strand(io), [&io](beast::error_code error, tcp::socket socket) {
        if (stopping || !acceptor->is_open()) return;
        if (error) {
            // Out of descriptors or memory: let connections end before taking more.
            Log(LogLevel::Warning, "cannot take a connection: " + error.message());
            // The handler captures the timer's own pointer, which keeps it alive until it fires.
            auto pause = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(100));
            return pause->async_wait([pause, &io](beast::error_code) { Accept(io); });
        }
        Admit(std::move(socket));
        Accept(io);
    });
}

void Summarise(net::steady_timer& timer) {
    timer.expires_after(std::chrono::seconds(10));
    timer.async_wait([&timer](beast::error_code error) {
        if (error) return;
        // exchange reads and clears in one step, so an event counted by another thread meanwhile
        // falls into the next report and is not lost.
        const int pushed = tally.pushedOut.exchange(0), unfinished = tally.unfinished.exchange(0),
                  refused = tally.refused.exchange(0), malformed = tally.malformed.exchange(0);
        if (pushed + unfinished + refused + malformed > 0) {
            int open = 0;
            {
                std::lock_guard<std::mutex> hold(registry.lock);
                open = registry.total;
            }
            Log(LogLevel::Warning, "in the last 10 s: " + std::to_string(unfinished) +
                                       " connections closed with no whole request in " +
                                       std::to_string(settings.requestSeconds) + " s, " + std::to_string(pushed) +
                                       " stalled ones pushed out by new ones at the limits, " +
                                       std::to_string(refused) + " refused, " + std::to_string(malformed) +
                                       " malformed requests; " + std::to_string(open) + " open");
        }
        Summarise(timer);
    });
}

void BeginStop(net::io_context& io) {
    // Only the first call goes on; a repeated stop changes nothing.
    if (stopping.exchange(true)) return;
    beast::error_code ignored;
    acceptor->close(ignored);
    // Filled under the lock but used and destroyed after it, because dropping the last pointer to
    // a connection runs ReleaseConnection.
    std::vector<std::shared_ptr<Connection>> quiet;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        // With no connection open, no ReleaseConnection will come to stop the io_context.
        if (registry.total == 0) io.stop();
        for (auto& [raw, weak] : registry.all)
            if (raw->stage != Stage::Answering)
                if (auto connection = weak.lock()) quiet.push_back(connection);
    }
    // Requests being answered finish (their connections then close); the rest close now.
    for (auto& connection : quiet) PushOut(connection);
    // Bounds the wait for slow answers: after 3 s the io_context stops, whatever is still open.
    auto grace = std::make_shared<net::steady_timer>(io, std::chrono::seconds(3));
    grace->async_wait([grace, &io](beast::error_code) { io.stop(); });
}

}  // namespace

// `name` is compared exactly and must be in lower case, as ReadRequest stores the names. Of
// repeated headers the first one counts.
std::string HeaderValue(const HttpRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
        if (key == name) return value;
    return "";
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" becomes 4 * 16 + 1 = 65, 'A', and '+' a space. A '%' without two hex digits after it stays
// as it is, so "100%" is unchanged.
std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Names are decoded before they are compared, and the first match counts. In "a=1&b" the parameter
// b is found with an empty value; when nothing matches, `value` is left untouched.
bool QueryValue(const HttpRequest& request, const std::string& key, std::string& value) {
    std::string_view rest = request.query;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const size_t equals = pair.find('=');
        if (Decode(pair.substr(0, equals)) != key) continue;
        value = equals == std::string_view::npos ? "" : Decode(pair.substr(equals + 1));
        return true;
    }
    return false;
}

bool RunHttpServer(const HttpServerSettings& chosen, HttpHandler chosenHandler, std::string& error) {
    settings = chosen;
    handler = chosenHandler;
    stopping = false;
    net::io_context io(settings.networkThreads);
    net::thread_pool pool(static_cast<size_t>(settings.handlerThreads));
    tcp::acceptor listener(io);
    beast::error_code failure;
    // Reads a numeric address only; a host name is not looked up and makes the start fail. Each
    // step below runs only if those before it succeeded, so `failure` keeps the first error.
    const net::ip::address address = net::ip::make_address(settings.host, failure);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
    if (!failure) listener.open(endpoint.protocol(), failure);
    if (!failure) listener.set_option(net::socket_base::reuse_address(true), failure);
    if (!failure) listener.bind(endpoint, failure);
    if (!failure) listener.listen(net::socket_base::max_listen_connections, failure);
    if (failure) {
        error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port) + ": " + failure.message();
        pool.join();
        return false;
    }
    const int port = listener.local_endpoint().port();
    acceptor = &listener;
    handlerPool = &pool;
    // Always said, whatever the log level: it names the port when port 0 was asked for.
    const std::string where = address.is_v6() ? "[" + settings.host + "]" : settings.host;
    std::fprintf(stderr, "zorvatto-board: listening on http://%s:%d/\n", where.c_str(), port);
    net::steady_timer summary(io);
    Summarise(summary);
    Accept(io);
    running = &io;
    // Set after `running`, so whoever sees a port here can already stop the server.
    listeningPort = port;
    std::vector<std::thread> threads;
    // The calling thread is one of the network threads, so a setting of 2 starts one more.
    for (int i = 1; i < settings.networkThreads; ++i) threads.emplace_back([&io] { io.run(); });
    io.run();
    for (std::thread& thread : threads) thread.join();
    listeningPort = 0;
    running = nullptr;
    // Waits for handlers still at work. They post their answers to `io`, which therefore has to
    // exist until they are done.
    pool.join();
    acceptor = nullptr;
    handlerPool = nullptr;
    return true;
}

void StopHttpServer() {
    // Does nothing while no server runs. Otherwise the stop itself runs on a network thread, and
    // this call returns without waiting for it.
    if (net::io_context* io = running.load()) net::post(*io, [io] { BeginStop(*io); });
}

int HttpServerPort() { return listeningPort.load(); }
