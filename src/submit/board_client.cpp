// board_client.cpp -- libcurl easy handles, a multipart form, bounded timeouts.
#include "submit/board_client.h"

#include <curl/curl.h>

namespace {

// Makes one HTTP request per call on a fresh libcurl handle and gives back status and body. Both
// requests join their URL, then go through one shared routine that sets the limits and runs the
// transfer, while this callback gathers the answer in the reply's body. Returning 0 for a
// non-empty chunk makes libcurl abort, so an overlong answer ends as not reached. libcurl must be
// set up once before the first request and torn down after the last.
size_t Collect(char* bytes, size_t size, size_t count, void* target) {
    std::string& body = *static_cast<std::string*>(target);
    if (body.size() > 1 << 20) return 0;  // no board's answer is this long: stop reading
    body.append(bytes, size * count);
    return size * count;
}

// Strips every trailing slash, so a base ending in "//" still meets the path's own slash just
// once.
std::string Joined(const std::string& base, const std::string& path) {
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

BoardReply Perform(CURL* curl, const std::string& url) {
    BoardReply reply;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "zorvatto-submit");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl);
    // Any complete HTTP answer, even a 404, is CURLE_OK here and counts as reached, so callers
    // must still check the status. When libcurl wrote no detail into the buffer, the code's
    // general text stands in.
    if (code != CURLE_OK) {
        reply.error = message[0] ? message : curl_easy_strerror(code);
        return reply;
    }
    reply.reached = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

}  // namespace

void StartBoardClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
void StopBoardClient() { curl_global_cleanup(); }

BoardReply SendReplay(const std::string& base, const std::string& replay, const std::string& name,
                      const std::string& version) {
    CURL* curl = curl_easy_init();
    if (!curl) return {false, 0, "", "libcurl could not start"};
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "replay");
    curl_mime_filename(part, "replay.am");
    curl_mime_type(part, "application/octet-stream");
    // The replay is binary and may hold zero bytes, so its length goes along.
    curl_mime_data(part, replay.data(), replay.size());
    part = curl_mime_addpart(form);
    curl_mime_name(part, "name");
    curl_mime_data(part, name.data(), name.size());
    part = curl_mime_addpart(form);
    curl_mime_name(part, "version");
    curl_mime_data(part, version.data(), version.size());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    BoardReply reply = Perform(curl, Joined(base, "/api/v1/runs"));
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return reply;
}

BoardReply ReadRun(const std::string& base, long long id) {
    CURL* curl = curl_easy_init();
    if (!curl) return {false, 0, "", "libcurl could not start"};
    BoardReply reply = Perform(curl, Joined(base, "/api/v1/runs/" + std::to_string(id)));
    curl_easy_cleanup(curl);
    return reply;
}
