// submit_main.cpp -- zorvatto-submit [--name NAME] [--wait SECONDS] REPLAY URL:
// sends the replay, then reads its run every half second until the board has
// played it or the wait is over.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "platform/child_process.h"
#include "submit/board_client.h"

using nlohmann::json;

namespace {

// Turns a command line into one upload and a polled verdict. Arguments are checked first, then the
// replay is read whole, and only then is libcurl started and the network used. The board's latest
// JSON answer sits in one variable that the waiting loop replaces, and the verdict is read from it
// at the end. People read stderr and stdout, while a front end gets its own lines on an optional
// descriptor; failures go to both through one exit routine.
const char* const kUsage =
    "Usage: zorvatto-submit --name NAME [--wait SECONDS] REPLAY URL\n"
    "Sends a Zorvatto replay to the world leaderboard at URL (zorvatto-board), which proves\n"
    "its score by playing it, and waits for the verdict. `zorvatto --submit REPLAY` runs this\n"
    "program with the board and the name from settings.ini (board_url, board_name).\n"
    "\n"
    "  --name NAME       your name on the board: 1 to 16 letters, digits, spaces or punctuation\n"
    "  --wait SECONDS    how long to wait for the verdict (default 120; 0: do not wait)\n"
    "  --progress-fd FD  also write one plain line per step on descriptor FD, for front\n"
    "                    ends (the replay browser): \"sent ID\", then \"verified ID SCORE STAGE\n"
    "                    FRAMES ENDING\", \"rejected ID REASON\", \"pending ID\" (the wait ended\n"
    "                    first) or \"error MESSAGE\"\n"
    "  --help            show this text\n"
    "  --version         print the name and version, then quit\n"
    "\n"
    "Exit status: 0 when the board took the replay (verified, or still waiting when the\n"
    "wait ends), 1 when it refused or rejected it or could not be reached, 2 for a bad\n"
    "command line.\n";

std::string programName = "zorvatto-submit";
int channelFd = -1;  // --progress-fd: the front end's lines

// One line on the front end's channel; a front end that has gone is not asked again.
void Tell(const std::string& line) {
    if (channelFd < 0) return;
    std::string text = line;
    // A line break inside a message would split it into two events for the front end.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    text += '\n';
    // A failed write clears the descriptor, so later calls return at once and the submission goes
    // on.
    if (!WriteToDescriptor(channelFd, text.data(), text.size())) channelFd = -1;
}

// Ends with one line on stderr and, for a front end, `brief` (else the same line):
// a front end shows it in a small panel, beside the replay it already names.
[[noreturn]] void Stop(int status, const std::string& message, const std::string& brief = "") {
    // An error met before --progress-fd has been parsed reaches stderr only, as no channel is set
    // yet.
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    Tell("error " + (brief.empty() ? message : brief));
    std::exit(status);
}

// The board's own one-line reason from an error answer, else the HTTP status.
std::string ErrorOf(const BoardReply& reply) {
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object: an HTML page sent with status 502 gives "HTTP status 502".
    const json body = json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) return body["error"];
    if (body.is_object() && body.contains("reason") && body["reason"].is_string()) return body["reason"];
    return "HTTP status " + std::to_string(reply.status);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a front end that closed its channel ends nothing here
    if (argc > 0 && std::filesystem::path(argv[0]).filename() == "zorvatto") programName = "zorvatto";
    std::string name;
    int waitSeconds = 120;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // After "--" even a word with a leading dash is a file; a lone "-" before it is an unknown
        // option.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("zorvatto-submit %s\n", kGameVersion);
            return 0;
        } else if (argument == "--name" && i + 1 < argc) {
            // Takes the next word as it is, even one that begins with a dash. As the last
            // argument, --name fails the test above and ends as a missing value.
            name = argv[++i];
        } else if (argument == "--wait" && i + 1 < argc) {
            const std::string text = argv[++i];
            // Digits only and at most five of them, so atoi cannot overflow: 99999 is the longest
            // wait, and "-1" or "1.5" is refused.
            if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
                Stop(2, "--wait wants seconds, not '" + text + "' (try --help)");
            waitSeconds = std::atoi(text.c_str());
        } else if (argument == "--progress-fd" && i + 1 < argc) {
            const std::string text = argv[++i];
            if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
                Stop(2, "--progress-fd wants a descriptor number, not '" + text + "' (try --help)");
            channelFd = std::atoi(text.c_str());
        } else {
            Stop(2, "unknown option or missing value '" + argument + "' (try --help)");
        }
    }
    if (files.size() != 2) Stop(2, "give one replay and the board's URL: zorvatto-submit REPLAY URL (try --help)");
    if (name.empty()) Stop(2, "give your name on the board with --name NAME (try --help)");
    const std::string& replayPath = files[0];
    const std::string& board = files[1];
    if (board.rfind("http://", 0) != 0 && board.rfind("https://", 0) != 0)
        Stop(2, "the board's URL starts with http:// or https://, not '" + board + "'");

    std::ifstream in(replayPath, std::ios::binary);
    if (!in) Stop(1, "cannot read " + replayPath);
    std::string replay((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 65536 bytes still pass, 65537 do not. An empty file is turned away before any network use.
    if (replay.empty() || replay.size() > 64 * 1024) Stop(1, replayPath + " is not a replay (a replay is 1 byte to 64 KiB)");

    StartBoardClient();
    const BoardReply sent = SendReplay(board, replay, name, kGameVersion);
    if (!sent.reached) Stop(1, "cannot reach " + board + ": " + sent.error);
    // 200 means the board had this replay already, as the message below says, so its answer may
    // carry a verdict at once and the waiting loop is then skipped.
    if (sent.status != 200 && sent.status != 202)
        Stop(1, board + " refused " + replayPath + ": " + ErrorOf(sent), "the board refused it: " + ErrorOf(sent));
    json run = json::parse(sent.body, nullptr, false);
    if (!run.is_object() || !run.contains("id") || !run["id"].is_number_integer())
        Stop(1, board + " gave an answer that is not a leaderboard's");
    const long long id = run["id"];
    const std::string runUrl = board + (board.back() == '/' ? "" : "/") + "api/v1/runs/" + std::to_string(id);
    std::fprintf(stderr, "%s: sent %s to %s as run %lld%s\n", programName.c_str(), replayPath.c_str(), board.c_str(),
                 id, sent.status == 200 ? " (the board had it already)" : "");
    Tell("sent " + std::to_string(id));

    // The wait starts after the upload, whose time does not count. With --wait 0 the deadline has
    // passed by the loop's first test, so a pending run is reported as pending without a single
    // read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    // The time is tested before each pause, so the last read can end after the deadline: with
    // --wait 1 reads start near 0.5 s and 1 s, and each may take up to its own timeout.
    while (run.value("status", "") == "pending" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const BoardReply read = ReadRun(board, id);
        if (!read.reached) Stop(1, "cannot reach " + board + ": " + read.error);
        const json fresh = json::parse(read.body, nullptr, false);
        if (read.status != 200 || !fresh.is_object()) Stop(1, board + " lost run " + std::to_string(id) + ": " + ErrorOf(read));
        // The fresh answer replaces the old one whole, so score, stage and reason come from the
        // last read.
        run = fresh;
    }
    StopBoardClient();
    const std::string status = run.value("status", "");
    if (status == "verified") {
        // The ending stands last, so spaces in it do not shift the fields before it; it falls back
        // from end_words to end, then to nothing.
        Tell("verified " + std::to_string(id) + " " + std::to_string(run.value("score", 0LL)) + " " +
             run.value("stage", "?") + " " + std::to_string(run.value("frames", 0LL)) + " " +
             run.value("end_words", run.value("end", "")));
        std::printf("run %lld verified: score %lld, stage %s, %s, %lld frames (%s)\n", id,
                    run.value("score", 0LL), run.value("stage", "?").c_str(), run.value("end_words", run.value("end", "")).c_str(),
                    run.value("frames", 0LL), runUrl.c_str());
        return 0;
    }
    if (status == "rejected") {
        const std::string reason = run.value("reason", "no reason given");
        Tell("rejected " + std::to_string(id) + " " + reason);
        channelFd = -1;  // the front end has the verdict; no "error" line after it
        Stop(1, "run " + std::to_string(id) + " rejected: " + reason);
    }
    // Also reached by any status other than the two handled above, and still exit status 0.
    Tell("pending " + std::to_string(id));
    std::printf("run %lld is waiting to be played; see %s\n", id, runUrl.c_str());
    return 0;
}
