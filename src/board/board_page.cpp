// board_page.cpp -- the server-rendered board; it works without script.
#include "board/board_page.h"

#include <cctype>
#include <ctime>

// Builds the board's two HTML pages as strings from run records handed in by the caller; nothing
// here reads the store. BoardPage and PlayerPage each join a common head, a table from RunTable
// and a common footer. Text that comes from a run or a player passes through EscapeHtml on its way
// into the markup, and a name used in a link is first percent-encoded. The functions keep no
// state, so calls do not depend on one another.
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

// Gives an empty text when the result does not fit the 64 bytes, the closing zero included,
// because strftime then returns 0 and leaves the buffer unspecified.
std::string UtcText(int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

std::string BoardDate(int64_t seconds) { return UtcText(seconds, "%Y-%m-%d %H:%M"); }

// An ending other than the three named reads as "game over", so an unknown value never reaches the
// page itself. RunTable adds the result without escaping, so these texts must stay free of markup
// characters.
const char* EndingWords(const std::string& ending) {
    if (ending == "cleared") return "cleared";
    if (ending == "left") return "cleared (the warden left)";
    if (ending == "aborted") return "left from the pause menu";
    return "game over";
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three: in
// 1234567 that is so with 6 and with 3 left, giving 1,234,567. The test i > 0 keeps 123456 from
// starting with a comma.
std::string GroupedNumber(uint64_t value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string PathEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: a negative char would be outside what isalnum accepts and
    // would index hex wrongly. Encoding goes byte by byte, so a UTF-8 é becomes %C3%A9 and a space
    // %20.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

const char* const kHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>%TITLE%</title>\n"
    "<style>body{background:#0b0b1e;color:#e8e8f0;font:16px/1.4 sans-serif;margin:2em auto;max-width:56em;padding:0 1em}"
    "table{border-collapse:collapse;width:100%}th,td{padding:.35em .6em;text-align:left;border-bottom:1px solid #333}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}a{color:#9cf}nav{margin:1em 0}nav a{margin-right:1em}"
    "footer{margin-top:2em;color:#aab}footer small{color:#778}</style>\n</head>\n<body>\n";

std::string Head(const std::string& title) {
    std::string head = kHead;
    // The 7 is the length of %TITLE%, which kHead must contain, since the result of find is not
    // checked. The title is escaped here, so callers pass it plain; escaping it earlier would show
    // entities to the reader.
    head.replace(head.find("%TITLE%"), 7, EscapeHtml(title));
    return head;
}

// The table of runs; `firstRank` 0: no rank column.
std::string RunTable(const std::vector<RunRecord>& runs, int firstRank, bool watchable, bool nameColumn) {
    std::string table = "<table>\n<tr>";
    // The conditions on the heading cells must match those on the row cells below, or the columns
    // shift.
    if (firstRank) table += "<th class=\"n\">Rank</th>";
    if (nameColumn) table += "<th>Player</th>";
    table += "<th class=\"n\">Score</th><th>Stage</th><th>End</th><th>Date (UTC)</th><th></th></tr>\n";
    int rank = firstRank;
    for (const RunRecord& run : runs) {
        const std::string id = std::to_string(run.id);
        table += "<tr>";
        // Ranks count up from firstRank without regard to equal scores: a page starting at 51
        // shows 51, 52, 53.
        if (firstRank) table += "<td class=\"n\">" + std::to_string(rank++) + "</td>";
        if (nameColumn)
            table += "<td><a href=\"/player/" + EscapeHtml(PathEncoded(run.name)) + "\">" + EscapeHtml(run.name) +
                     "</a></td>";
        table += "<td class=\"n\">" + GroupedNumber(run.verdict.score) + "</td><td>" +
                 EscapeHtml(std::string(1, run.verdict.stage)) + "</td><td>" + EndingWords(run.verdict.ending) +
                 "</td><td>" + BoardDate(run.submitted) + "</td><td>" +
                 (watchable ? "<a href=\"/play/?run=" + id + "\">Watch</a> · " : std::string()) +
                 "<a href=\"/api/v1/runs/" + id + "/replay\" download>Replay</a></td></tr>\n";
    }
    return table + "</table>\n";
}

// Closes the body and html elements that kHead opens, so each page must end with it, the early
// return in PlayerPage included.
const char* const kFooter =
    "<footer>\n<h2>How to join</h2>\n<p>Play Zorvatto, then send one of your replays: on the game's OPTIONS screen set "
    "this board's address and your name under LEADERBOARD, and press LEFT on a run in the replay browser; or run "
    "<code>zorvatto --submit REPLAY --board ADDRESS --name NAME</code>. The board plays every replay again itself "
    "before it lists the score, so only what was really played counts.</p>\n"
    "<p><small>For programs: the board as JSON at <a href=\"/api/v1/board\">/api/v1/board</a>; runs are sent with "
    "POST /api/v1/runs.</small></p>\n</footer>\n</body>\n</html>\n";

}  // namespace

std::string BoardPage(const std::vector<RunRecord>& runs, int firstRank, int64_t verifiedCount, bool watchable,
                      int page, int pageCount) {
    std::string html = Head("Zorvatto world leaderboard") +
                       "<h1>Zorvatto world leaderboard</h1>\n<p>Every score here was proved by playing its replay on "
                       "the server. " +
                       GroupedNumber(static_cast<uint64_t>(verifiedCount)) + " verified runs.</p>\n";
    if (runs.empty()) {
        html += "<p>No verified runs yet.</p>\n";
    } else {
        html += RunTable(runs, firstRank, watchable, true);
    }
    // Pages count from 1, and a single page gets no links. On page 2 of 3 the links lead to 1 and
    // 3; the first page lacks the one back and the last the one onward.
    if (pageCount > 1) {
        html += "<nav>";
        if (page > 1) html += "<a href=\"/?page=" + std::to_string(page - 1) + "\">&larr; Better runs</a>";
        html += "Page " + std::to_string(page) + " of " + std::to_string(pageCount);
        if (page < pageCount) html += "<a href=\"/?page=" + std::to_string(page + 1) + "\" style=\"margin-left:1em\">More runs &rarr;</a>";
        html += "</nav>\n";
    }
    return html + kFooter;
}

std::string PlayerPage(const std::string& name, const std::vector<RunRecord>& best,
                       const std::vector<RunRecord>& latest, bool watchable) {
    std::string html = Head(name + " on the Zorvatto world leaderboard") + "<p><a href=\"/\">&larr; The board</a></p>\n<h1>" +
                       EscapeHtml(name) + "</h1>\n";
    // An empty best list ends the page here, and latest is then not looked at.
    if (best.empty()) return html + "<p>No verified runs under this name yet.</p>\n" + kFooter;
    // Rank 0 and no name column: these runs are not shown with a place on the board, and the
    // heading already names the player.
    html += "<h2>Best runs</h2>\n" + RunTable(best, 0, watchable, false);
    html += "<h2>Latest runs</h2>\n" + RunTable(latest, 0, watchable, false);
    return html + kFooter;
}
