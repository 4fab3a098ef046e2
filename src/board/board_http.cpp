// board_http.cpp -- routes over cpp-httplib, JSON with nlohmann-json.
#include "board/board_http.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "board/board_page.h"
#include "board/run_store.h"
#include "board/submission.h"
#include "board/verifier.h"
#include "board/web_files.h"
#include "build_settings.h"

using nlohmann::json;

namespace {

std::atomic<httplib::Server*> server{nullptr};
std::atomic<int> listeningPort{0};

// A bucket per client address: it holds up to a minute's allowance and refills evenly.
struct RateLimit {
    std::mutex lock;
    std::map<std::string, std::pair<double, std::chrono::steady_clock::time_point>> buckets;
    int perMinute = 0;

    bool Allow(const std::string& address) {
        if (perMinute <= 0) return true;
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock);
        if (buckets.size() > 100000) buckets.clear();  // a flood of addresses forgets the old ones
        auto [entry, added] = buckets.try_emplace(address, perMinute, now);
        auto& [tokens, last] = entry->second;
        tokens = std::min<double>(perMinute, tokens + std::chrono::duration<double>(now - last).count() * perMinute / 60);
        last = now;
        if (tokens < 1) return false;
        tokens -= 1;
        return true;
    }
};

RateLimit submitLimit, readLimit;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void SendJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& response, int status, const std::string& message) {
    SendJson(response, status, json{{"error", message}});
}

std::string IsoDate(int64_t seconds) { return UtcText(seconds, "%Y-%m-%dT%H:%M:%SZ"); }

json RunJson(const RunRecord& run) {
    json out = {{"id", run.id},
                {"name", run.name},
                {"version", run.version},
                {"status", RunStatusName(run.status)},
                {"submitted", IsoDate(run.submitted)}};
    if (run.status == RunStatus::Verified) {
        out["score"] = run.verdict.score;
        out["stage"] = std::string(1, run.verdict.stage);
        out["end"] = run.verdict.ending;
        out["end_words"] = EndingWords(run.verdict.ending);
        out["frames"] = run.verdict.frames;
        out["replay"] = "/api/v1/runs/" + std::to_string(run.id) + "/replay";
    }
    if (run.status == RunStatus::Rejected) out["reason"] = run.reason;
    if (run.checked) out["checked"] = IsoDate(run.checked);
    return out;
}

// A whole number from a query parameter within [low, high]; false when it is not one.
bool QueryNumber(const httplib::Request& request, const char* key, int64_t low, int64_t high, int64_t& value) {
    if (!request.has_param(key)) return true;
    const std::string text = request.get_param_value(key);
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

void PostRun(const httplib::Request& request, httplib::Response& response) {
    if (!submitLimit.Allow(request.remote_addr)) {
        response.set_header("Retry-After", "60");
        return SendError(response, 429, "too many submissions from this address; try again in a minute");
    }
    if (!request.is_multipart_form_data() || !request.has_file("replay")) {
        return SendError(response, 400, "send a multipart form with the fields replay (the file), name and version");
    }
    const std::string& replay = request.get_file_value("replay").content;
    std::string name, error;
    if (!CheckReplaySize(replay.size(), error)) return SendError(response, replay.empty() ? 400 : 413, error);
    const std::string rawName = request.has_file("name") ? request.get_file_value("name").content : "";
    if (!CleanPlayerName(rawName, name, error)) return SendError(response, 400, error);
    const std::string version = request.has_file("version") ? request.get_file_value("version").content : "";
    if (version.empty() || version.size() > 32) return SendError(response, 400, "give the game version the replay was made with");
    // Any score the client claims is ignored: the verifier plays the replay.
    int64_t id = 0;
    if (version != kGameVersion) {
        const std::string reason =
            "made with version " + version.substr(0, 32) + "; this board plays version " + kGameVersion;
        if (!AddRejectedRun(name, version, reason, Now(), id, error)) return SendError(response, 500, "database: " + error);
        return SendJson(response, 422, json{{"id", id}, {"status", "rejected"}, {"reason", reason}});
    }
    AddedRun added;
    if (!AddRun(replay, name, version, Now(), added, error)) return SendError(response, 500, "database: " + error);
    if (!added.existing) NotifyVerifiers();
    RunRecord run;
    FindRun(added.id, run);
    json body = RunJson(run);
    body["url"] = "/api/v1/runs/" + std::to_string(added.id);
    if (added.existing) body["existing"] = true;
    response.set_header("Location", body["url"].get<std::string>());
    SendJson(response, added.existing ? 200 : 202, body);
}

bool ReadAllowed(const httplib::Request& request, httplib::Response& response) {
    if (readLimit.Allow(request.remote_addr)) return true;
    response.set_header("Retry-After", "10");
    SendError(response, 429, "too many requests from this address; slow down");
    return false;
}

bool RunId(const httplib::Request& request, int64_t& id) {
    const std::string text = request.matches[1];
    if (text.size() > 15) return false;
    id = std::stoll(text);
    return true;
}

void GetRun(const httplib::Request& request, httplib::Response& response) {
    if (!ReadAllowed(request, response)) return;
    int64_t id = 0;
    RunRecord run;
    if (!RunId(request, id) || !FindRun(id, run)) return SendError(response, 404, "no such run");
    SendJson(response, 200, RunJson(run));
}

void GetReplay(const httplib::Request& request, httplib::Response& response) {
    if (!ReadAllowed(request, response)) return;
    int64_t id = 0;
    std::string replay;
    if (!RunId(request, id) || !ReadRunReplay(id, replay)) return SendError(response, 404, "no replay for that run");
    response.set_header("Content-Disposition", "attachment; filename=\"zorvatto-run-" + std::to_string(id) + ".am\"");
    response.set_content(replay, "application/octet-stream");
}

void GetBoard(const httplib::Request& request, httplib::Response& response) {
    if (!ReadAllowed(request, response)) return;
    int64_t limit = 20, offset = 0, since = 0;
    if (!QueryNumber(request, "limit", 1, 100, limit) || !QueryNumber(request, "offset", 0, 1000000, offset) ||
        !QueryNumber(request, "since", 0, 100000000000, since))
        return SendError(response, 400, "limit is 1 to 100, offset 0 to 1000000, since seconds since 1970");
    json runs = json::array();
    int rank = static_cast<int>(offset) + 1;
    for (const RunRecord& run : BoardRuns(static_cast<int>(limit), static_cast<int>(offset), since)) {
        json entry = RunJson(run);
        entry["rank"] = rank++;
        runs.push_back(entry);
    }
    SendJson(response, 200, json{{"runs", runs}, {"verified", VerifiedRunCount()}});
}

void GetPage(const httplib::Request& request, httplib::Response& response) {
    if (!ReadAllowed(request, response)) return;
    response.set_content(BoardPage(BoardRuns(100, 0, 0), 1, VerifiedRunCount(), HaveWebFiles()),
                         "text/html; charset=utf-8");
}

// /play/NAME: one of the browser build's files, looked up by name in memory.
void GetWebFile(const httplib::Request& request, httplib::Response& response) {
    if (!ReadAllowed(request, response)) return;
    const std::string name = request.matches[1].length() ? std::string(request.matches[1]) : "zorvatto.html";
    const WebFile* file = FindWebFile(name);
    if (!file) return SendError(response, 404, "no such page");
    // Every visit asks whether a file changed (a new build must be found at
    // once, the offline cache depends on it); an unchanged one costs a 304.
    response.set_header("Cache-Control", "no-cache");
    response.set_header("ETag", file->etag);
    response.set_header("Vary", "Accept-Encoding");
    if (request.get_header_value("If-None-Match") == file->etag) {
        response.status = 304;
        return;
    }
    // cpp-httplib compresses text (the page, its scripts) itself as it sends
    // it; the rest (the wasm, the game's data) goes as the build compressed it.
    const std::string type = file->mimeType;
    if (type.rfind("text/", 0) == 0 || type == "application/javascript" || type == "application/json")
        return response.set_content(file->bytes, file->mimeType);
    const char* encoding = "";
    const std::string& body = WebFileBody(*file, request.get_header_value("Accept-Encoding"), encoding);
    if (*encoding) response.set_header("Content-Encoding", encoding);
    response.set_content(body, file->mimeType);
}

}  // namespace

bool RunBoardHttp(const HttpSettings& settings, std::string& error) {
    httplib::Server http;
    submitLimit.perMinute = settings.submitsPerMinute;
    readLimit.perMinute = settings.readsPerMinute;
    const int threads = settings.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // A replay of 64 KiB and its form around it; anything larger is refused unread.
    http.set_payload_max_length(kMaxReplayBytes + 4096);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1000);
    // Small answers go out at once, not after the peer's delayed acknowledgement (40 ms).
    http.set_tcp_nodelay(true);
    http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 413 && !request.is_multipart_form_data())
            return SendError(response, 413, "send a multipart form with the fields replay (the file), name and version");
        if (response.status == 413) return SendError(response, 413, "the upload is too large: a replay file is at most 64 KiB");
        if (!response.body.empty()) return;
        SendError(response, response.status, response.status == 404 ? "no such page" : "the request could not be served");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        SendError(response, 500, "the server failed on this request");
    });
    http.Post("/api/v1/runs", PostRun);
    http.Get(R"(/api/v1/runs/(\d+))", GetRun);
    http.Get(R"(/api/v1/runs/(\d+)/replay)", GetReplay);
    http.Get("/api/v1/board", GetBoard);
    http.Get("/api/v1", [](const httplib::Request&, httplib::Response& response) {
        SendJson(response, 200, json{{"api", 1}, {"game_version", kGameVersion}});
    });
    http.Get("/", GetPage);
    http.Get(R"(/play/([A-Za-z0-9._-]*))", GetWebFile);
    // Port 0: any free port, which the line below names.
    const int port = settings.port == 0 ? http.bind_to_any_port(settings.host)
                                        : (http.bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port <= 0) {
        error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port);
        return false;
    }
    std::fprintf(stderr, "zorvatto-board: listening on http://%s:%d/\n", settings.host.c_str(), port);
    server = &http;
    listeningPort = port;
    http.listen_after_bind();
    listeningPort = 0;
    server = nullptr;
    return true;
}

int BoardHttpPort() { return listeningPort.load(); }

void StopBoardHttp() {
    if (httplib::Server* running = server.load()) running->stop();
}
