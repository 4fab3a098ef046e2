// board_page.cpp -- the server-rendered board; it works without script.
#include "board/board_page.h"

#include <ctime>

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UtcText(int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

std::string BoardDate(int64_t seconds) { return UtcText(seconds, "%Y-%m-%d %H:%M"); }

const char* EndingWords(const std::string& ending) {
    if (ending == "cleared") return "cleared";
    if (ending == "left") return "cleared (the warden left)";
    if (ending == "aborted") return "left from the pause menu";
    return "game over";
}

std::string BoardPage(const std::vector<RunRecord>& runs, int firstRank, int64_t verifiedCount, bool watchable) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Zorvatto world leaderboard</title>\n"
        "<style>body{background:#0b0b1e;color:#e8e8f0;font:16px/1.4 sans-serif;margin:2em auto;max-width:56em;padding:0 1em}"
        "table{border-collapse:collapse;width:100%}th,td{padding:.35em .6em;text-align:left;border-bottom:1px solid #333}"
        "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}a{color:#9cf}</style>\n</head>\n<body>\n"
        "<h1>Zorvatto world leaderboard</h1>\n<p>Every score here was proved by playing its replay on the server. " +
        std::to_string(verifiedCount) + " verified runs.</p>\n";
    if (runs.empty()) {
        page += "<p>No verified runs yet.</p>\n";
    } else {
        page += "<table>\n<tr><th class=\"n\">Rank</th><th>Player</th><th class=\"n\">Score</th><th>Stage</th><th>End</th><th>Date (UTC)</th>"
                "<th></th></tr>\n";
        int rank = firstRank;
        for (const RunRecord& run : runs) {
            const std::string id = std::to_string(run.id);
            page += "<tr><td class=\"n\">" + std::to_string(rank++) + "</td><td>" + EscapeHtml(run.name) +
                    "</td><td class=\"n\">" + std::to_string(run.verdict.score) + "</td><td>" +
                    EscapeHtml(std::string(1, run.verdict.stage)) + "</td><td>" + EndingWords(run.verdict.ending) +
                    "</td><td>" + BoardDate(run.submitted) + "</td><td>" +
                    (watchable ? "<a href=\"/play/?run=" + id + "\">Watch</a> · " : std::string()) +
                    "<a href=\"/api/v1/runs/" + id + "/replay\" download>Replay</a></td></tr>\n";
        }
        page += "</table>\n";
    }
    page += "<p>Runs are sent with <code>POST /api/v1/runs</code>; the board reads as JSON at "
            "<a href=\"/api/v1/board\">/api/v1/board</a>.</p>\n</body>\n</html>\n";
    return page;
}
