// board_http.cpp -- the routes, JSON with nlohmann-json.
#include "board/board_http.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "board/board_log.h"
#include "board/board_page.h"
#include "board/client_address.h"
#include "board/multipart.h"
#include "board/rate_limit.h"
#include "board/run_store.h"
#include "board/submission.h"
#include "board/verifier.h"
#include "board/web_files.h"
#include "build_settings.h"

using nlohmann::json;
using Request = HttpRequest;
using Response = HttpResponse;

namespace {

// Answers the board's HTTP requests: taking replays, giving runs as JSON and replays as downloads,
// and serving the HTML pages and the browser build. RunBoardHttp stores the settings and then
// hands Route to the HTTP server. Route sends submissions to PostRun, which has its own rate
// limit, and puts reads through ReadAllowed before picking a handler. The board, its pages and the
// player pages go through CachedAnswer, whose entries fall out of use when the store's change
// count moves or a second has passed. PostRun only stores and queues a run; the verifier decides
// the score later.
RateLimit submitLimit, readLimit;
HttpSettings limits;

// Board reads are most of what the server answers: each answer is kept until
// this server writes to the store, and at most a second (other servers sharing
// a PostgreSQL database write too).
struct AnswerCache {
    struct Entry {
        uint64_t changes = 0;
        std::chrono::steady_clock::time_point made;
        std::string contentType, body;
    };
    std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
};
AnswerCache answers;
constexpr size_t kMostCachedAnswers = 512;

// Answers `key` from the cache, or builds it with `build` and keeps it.
void CachedAnswer(const std::string& key, Response& response, void (*build)(const Request&, Response&),
                  const Request& request) {
    // A write that lands while the answer is being built then leaves the entry with the older
    // count, so the next request builds it again instead of serving old data as new.
    const uint64_t changes = RunStoreChanges();  // read before the store is
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> hold(answers.lock);
        const auto found = answers.entries.find(key);
        if (found != answers.entries.end() && found->second.changes == changes &&
            now - found->second.made < std::chrono::seconds(1)) {
            response.contentType = found->second.contentType;
            response.body = found->second.body;
            return;
        }
    }
    // Runs without the cache lock, so a slow build holds up no cached answer; two requests that
    // miss together may both build.
    build(request, response);
    // Errors are not kept. The cache restores only content type and body, so a handler used here
    // must not depend on headers it adds.
    if (response.status != 200) return;
    std::lock_guard<std::mutex> hold(answers.lock);
    // At 512 entries the whole map is dropped, with no tracking of which answer is oldest. This
    // bounds the memory when clients vary the query.
    if (answers.entries.size() >= kMostCachedAnswers) answers.entries.clear();
    answers.entries[key] = {changes, now, response.contentType, response.body};
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void SendJson(Response& response, int status, const json& body) {
    response.status = status;
    response.contentType = "application/json";
    // dump() throws on text that is not valid UTF-8, so strings from clients must be checked
    // before they reach a body.
    response.body = body.dump();
}

void SendError(Response& response, int status, const std::string& message) {
    SendJson(response, status, json{{"error", message}});
}

std::string IsoDate(int64_t seconds) { return UtcText(seconds, "%Y-%m-%dT%H:%M:%SZ"); }

json RunJson(const RunRecord& run) {
    json out = {{"id", run.id},
                {"name", run.name},
                {"version", run.version},
                {"status", RunStatusName(run.status)},
                {"submitted", IsoDate(run.submitted)}};
    // Verdict fields and the replay address appear only for a verified run; a pending or rejected
    // one has none of them.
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
bool QueryNumber(const Request& request, const char* key, int64_t low, int64_t high, int64_t& value) {
    std::string text;
    // An absent parameter counts as success and leaves the caller's default in value.
    if (!QueryValue(request, key, text)) return true;
    // Digits only rules out signs and spaces, and 12 digits cannot overflow stoll, which would
    // throw.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

// Every text a client sends is checked before anything is stored: a version
// is what the game prints for --version (digits, letters and . + ~ -).
bool CleanVersion(const std::string& version) {
    if (version.empty() || version.size() > 32) return false;
    // The unsigned type matters: isalnum is undefined for negative values, which bytes above 127
    // could be as plain char.
    for (unsigned char c : version)
        if (!std::isalnum(c) && c != '.' && c != '+' && c != '~' && c != '-') return false;
    return true;
}

void Refuse(Response& response, int status, const std::string& message, const Request& request) {
    Log(LogLevel::Warning, "refused a run from " + request.client + " (" + std::to_string(status) + "): " + message);
    SendError(response, status, message);
}

// Checks run in order and the first that fails answers: rate, form, replay size, name, version,
// then the queue and storage limits. Only a run that passes them all reaches AddRun with its
// replay; one of another version is stored as rejected without it.
void PostRun(const Request& request, Response& response) {
    const std::string key = AddressKey(request.client);
    if (!AllowRequest(submitLimit, key, std::chrono::steady_clock::now())) {
        response.headers.emplace_back("Retry-After", std::to_string(SecondsUntilAllowed(submitLimit, key, std::chrono::steady_clock::now())));
        return Refuse(response, 429, "too many submissions from this address; try again in a minute", request);
    }
    std::map<std::string, std::string> form;
    std::string name, error;
    if (!ParseFormData(HeaderValue(request, "content-type"), request.body, form, error) || !form.count("replay"))
        return Refuse(response, 400, "send a multipart form with the fields replay (the file), name and version",
                      request);
    // This reference stays valid while later look-ups insert missing fields, because std::map does
    // not move its elements. A missing version becomes an empty string, which CleanVersion
    // refuses.
    const std::string& replay = form["replay"];
    // An empty file answers 400, any other refused size 413.
    if (!CheckReplaySize(replay.size(), error)) return Refuse(response, replay.empty() ? 400 : 413, error, request);
    if (!CleanPlayerName(form["name"], name, error)) return Refuse(response, 400, error, request);
    const std::string& version = form["version"];
    if (!CleanVersion(version))
        return Refuse(response, 400,
                      "give the game version the replay was made with (as zorvatto --version prints it)", request);
    // Any score the client claims is ignored: the verifier plays the replay.
    int64_t id = 0;
    // A run of another version never enters the queue. It still gets an id when it is stored, and
    // the 422 carries that id together with the reason.
    if (version != kGameVersion) {
        const std::string reason = "made with version " + version + "; this board plays version " + kGameVersion;
        if (!AddRejectedRun(name, version, reason, Now(), id, error)) {
            Log(LogLevel::Error, "cannot store a run: " + error);
            return SendError(response, 503, "the board cannot store runs just now; send it again later");
        }
        Log(LogLevel::Info, "run " + std::to_string(id) + " from " + request.client + " rejected: " + reason);
        return SendJson(response, 422, json{{"id", id}, {"status", "rejected"}, {"reason", reason}});
    }
    // The queue and the storage are bounded: a refused run was not stored, and can be sent again.
    QueueFigures figures;
    if (!ReadQueueFigures(key, name, figures)) {
        response.headers.emplace_back("Retry-After", "30");
        return Refuse(response, 503, "the board cannot take runs just now; send it again later", request);
    }
    // At the limit itself the run is refused: with a limit of 5, a sixth pending run gets 429.
    if (figures.pendingFromSubmitter >= limits.mostPendingPerAddress) {
        response.headers.emplace_back("Retry-After", "30");
        return Refuse(response, 429,
                      std::to_string(figures.pendingFromSubmitter) +
                          " runs from this address wait to be played; send more once they have been",
                      request);
    }
    if (figures.pendingInAll >= limits.mostPending) {
        response.headers.emplace_back("Retry-After", "60");
        return Refuse(response, 503, "too many runs wait to be played; send it again in a minute", request);
    }
    // Counts the new replay as well, so a name may fill its share exactly but not pass it. The
    // message shifts by 10 for KiB, rounded down: 2500 bytes show as 2.
    if (figures.replayBytesOfName + static_cast<int64_t>(replay.size()) > limits.mostReplayBytesPerName)
        return Refuse(response, 403,
                      "the name " + name + " holds " + std::to_string(figures.replayBytesOfName >> 10) +
                          " KiB of replays, the most one name may",
                      request);
    AddedRun added;
    if (!AddRun(replay, name, version, key, Now(), added, error)) {
        Log(LogLevel::Error, "cannot store a run: " + error);
        response.headers.emplace_back("Retry-After", "30");
        return SendError(response, 503, "the board cannot store runs just now; send it again later");
    }
    // A replay already stored starts no new work, so the workers are told only of a new run.
    if (!added.existing) NotifyVerifiers();
    Log(LogLevel::Info, "run " + std::to_string(added.id) + " from " + request.client + " as '" + name + "': " +
                            (added.existing ? "the same replay as that run, already there" : "queued for checking"));
    RunRecord run;
    FindRun(added.id, run);
    json body = RunJson(run);
    body["url"] = "/api/v1/runs/" + std::to_string(added.id);
    if (added.existing) body["existing"] = true;
    response.headers.emplace_back("Location", body["url"].get<std::string>());
    // 202 because a new run has still to be played: the client follows Location to learn the
    // verdict. A replay already there gives 200 and that run's present state.
    SendJson(response, added.existing ? 200 : 202, body);
}

// False means the 429 is already written and the caller must return at once.
bool ReadAllowed(const Request& request, Response& response) {
    const std::string key = AddressKey(request.client);
    if (AllowRequest(readLimit, key, std::chrono::steady_clock::now())) return true;
    response.headers.emplace_back("Retry-After", std::to_string(SecondsUntilAllowed(readLimit, key, std::chrono::steady_clock::now())));
    SendError(response, 429, "too many requests from this address; slow down");
    return false;
}

// The digits of "/api/v1/runs/123" or "/api/v1/runs/123/replay" after `prefix`, up to `suffix`.
bool RunId(const std::string& path, const std::string& prefix, const std::string& suffix, int64_t& id) {
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // With the suffix /replay, /api/v1/runs/123/replay leaves 123; with an empty suffix the same
    // path leaves 123/replay, which the digit test refuses.
    const std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = std::stoll(digits);
    return true;
}

void GetRun(int64_t id, Response& response) {
    RunRecord run;
    if (!FindRun(id, run)) return SendError(response, 404, "no such run");
    SendJson(response, 200, RunJson(run));
}

void GetReplay(int64_t id, Response& response) {
    std::string replay;
    if (!ReadRunReplay(id, replay)) return SendError(response, 404, "no replay for that run");
    response.headers.emplace_back("Content-Disposition",
                                  "attachment; filename=\"zorvatto-run-" + std::to_string(id) + ".am\"");
    response.contentType = "application/octet-stream";
    response.body = std::move(replay);
}

void GetBoard(const Request& request, Response& response) {
    int64_t limit = 20, offset = 0, since = 0;
    if (!QueryNumber(request, "limit", 1, 100, limit) || !QueryNumber(request, "offset", 0, 1000000, offset) ||
        !QueryNumber(request, "since", 0, 100000000000, since))
        return SendError(response, 400, "limit is 1 to 100, offset 0 to 1000000, since seconds since 1970");
    json runs = json::array();
    // Ranks follow from the offset alone: offset 40 starts at 41, and equal scores still get
    // different ranks.
    int rank = static_cast<int>(offset) + 1;
    for (const RunRecord& run : BoardRuns(static_cast<int>(limit), static_cast<int>(offset), since)) {
        json entry = RunJson(run);
        entry["rank"] = rank++;
        runs.push_back(entry);
    }
    SendJson(response, 200, json{{"runs", runs}, {"verified", VerifiedRunCount()}});
}

constexpr int kRunsPerPage = 50;

void GetPage(const Request& request, Response& response) {
    int64_t page = 1;
    if (!QueryNumber(request, "page", 1, 100000, page)) return SendError(response, 400, "page is a number from 1");
    const int64_t verified = VerifiedRunCount();
    // Rounds up, and an empty board still has one page: 0 runs give 1, 50 give 1, 51 give 2.
    const int pageCount = static_cast<int>(std::max<int64_t>(1, (verified + kRunsPerPage - 1) / kRunsPerPage));
    if (page > pageCount) return SendError(response, 404, "the board has " + std::to_string(pageCount) + " pages");
    // Page 3 skips 100 runs, and the page is told that its first one is number 101.
    const int first = static_cast<int>(page - 1) * kRunsPerPage;
    response.contentType = "text/html; charset=utf-8";
    response.body = BoardPage(BoardRuns(kRunsPerPage, first, 0), first + 1, verified, HaveWebFiles(),
                              static_cast<int>(page), pageCount);
}

// "%41ce" -> "Ace"; false for a broken escape.
bool PathDecoded(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        // Both digits were checked, so stoi cannot throw. The byte may have any value, zero
        // included, so the caller has to check the decoded text.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

void GetPlayer(const Request& request, Response& response) {
    std::string raw, name, error;
    // 8 is the length of /player/. The decoded name must come through CleanPlayerName unchanged,
    // so a spelling that cleaning would alter gets 404 instead of the player's page.
    if (!PathDecoded(request.path.substr(8), raw) || !CleanPlayerName(raw, name, error) || name != raw)
        return SendError(response, 404, "no such player");
    response.contentType = "text/html; charset=utf-8";
    response.body = PlayerPage(name, PlayerRuns(name, false, 20), PlayerRuns(name, true, 20), HaveWebFiles());
}

// /play/NAME: one of the browser build's files, looked up by name in memory.
void GetWebFile(const Request& request, const std::string& name, Response& response) {
    const WebFile* file = FindWebFile(name.empty() ? "zorvatto.html" : name);
    if (!file) return SendError(response, 404, "no such page");
    // Every visit asks whether a file changed (a new build must be found at
    // once, the offline cache depends on it); an unchanged one costs a 304.
    response.headers.emplace_back("Cache-Control", "no-cache");
    // The validator headers go on before the comparison so that a 304 carries them too.
    response.headers.emplace_back("ETag", file->etag);
    // The body can differ by accepted encoding, so shared caches must keep the variants apart.
    response.headers.emplace_back("Vary", "Accept-Encoding");
    if (HeaderValue(request, "if-none-match") == file->etag) {
        response.status = 304;
        response.contentType.clear();
        return;
    }
    const char* encoding = "";
    response.body = WebFileBody(*file, HeaderValue(request, "accept-encoding"), encoding);
    if (*encoding) response.headers.emplace_back("Content-Encoding", encoding);
    response.contentType = file->mimeType;
}

void NotAllowed(Response& response, const char* allowed) {
    response.headers.emplace_back("Allow", allowed);
    SendError(response, 405, std::string("this address takes ") + allowed);
}

// Matches in order and falls through to 404. HEAD runs the same handlers as GET. Only reads pass
// ReadAllowed, because PostRun has its own limit.
void Route(const Request& request, Response& response) {
    const std::string& path = request.path;
    const bool reading = request.method == "GET" || request.method == "HEAD";
    if (path == "/api/v1/runs") {
        if (request.method != "POST") return NotAllowed(response, "POST");
        return PostRun(request, response);
    }
    if (!reading) return NotAllowed(response, "GET, HEAD");
    if (!ReadAllowed(request, response)) return;
    int64_t id = 0;
    if (RunId(path, "/api/v1/runs/", "/replay", id)) return GetReplay(id, response);
    if (RunId(path, "/api/v1/runs/", "", id)) return GetRun(id, response);
    // The cache keys cannot collide: this one starts with board?, the page with /? and players
    // with /player/.
    if (path == "/api/v1/board") return CachedAnswer("board?" + request.query, response, GetBoard, request);
    if (path == "/api/v1") return SendJson(response, 200, json{{"api", 1}, {"game_version", kGameVersion}});
    if (path == "/") return CachedAnswer("/?" + request.query, response, GetPage, request);
    // The query is left out of the key because GetPlayer reads only the path.
    if (path.rfind("/player/", 0) == 0) return CachedAnswer(path, response, GetPlayer, request);
    if (path.rfind("/play/", 0) == 0) {
        const std::string name = path.substr(6);
        // Names are limited to these characters, with no slash or percent sign; any other falls to
        // the 404 below.
        if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
            std::string::npos)
            return GetWebFile(request, name, response);
    }
    SendError(response, 404, "no such page");
}

}  // namespace

bool RunBoardHttp(const HttpSettings& settings, std::string& error) {
    // Set before the server starts. Handlers read limits without a lock, so it must not change
    // while requests are being served.
    limits = settings;
    submitLimit.perMinute = settings.submitsPerMinute;
    readLimit.perMinute = settings.readsPerMinute;
    return RunHttpServer(settings.server, Route, error);
}

int BoardHttpPort() { return HttpServerPort(); }

void StopBoardHttp() { StopHttpServer(); }
