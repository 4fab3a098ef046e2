// board_main.cpp -- zorvatto-board's command line: where the runs are kept,
// where to listen, how the replays are played, and the limits.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "board/board_http.h"
#include "board/board_log.h"
#include "board/client_address.h"
#include "board/run_store.h"
#include "board/verifier.h"
#include "board/web_files.h"
#include "build_settings.h"
#include "platform/child_process.h"
#include "platform/files.h"

namespace {

// Turns the command line into HttpSettings and VerifierSettings, then starts and stops the parts
// of the board in a fixed order. The program files are checked first, then the store is opened, a
// work folder is made and the verifiers start; the HTTP server comes last and holds the main
// thread until it is told to stop. Signals reach it through a flag that a second thread polls.
// Shutdown goes the other way, and each failing start undoes what was already set up before it
// returns 1. A bad option ends the process with 2 before any of this begins.
const char* const kUsage =
    "Usage: zorvatto-board [OPTION]...\n"
    "The Zorvatto world leaderboard: takes replay files over HTTP, proves each score by\n"
    "playing the replay with the game (headless, beside this program), and shows the\n"
    "verified runs best first as JSON (/api/v1/board) and as a page (/).\n"
    "\n"
    "  --db FILE|URL        where the runs are kept: a SQLite file, made on first start\n"
    "                       (default: board.sqlite), or a PostgreSQL database that several\n"
    "                       servers may share (postgresql://USER@HOST:PORT/NAME)\n"
    "  --listen HOST:PORT   where to take requests (default: 127.0.0.1:8080; port 0: any free\n"
    "                       port, named on stderr)\n"
    "  --resources DIR      play replays with the resources of DIR/data/res (default: the\n"
    "                       game's own, found as the game finds them)\n"
    "  --game FILE          the zorvatto program that plays the replays (default: beside this one)\n"
    "  --web DIR            serve the browser version from DIR (a browser build) under /play/,\n"
    "                       so that each run on the page has a Watch link\n"
    "  --workers N          replays played at once (1-64, default 2)\n"
    "  --max-seconds N      time allowed to play one replay (default 60)\n"
    "  --retry-seconds N    a run the server failed to play (its game would not start,\n"
    "                       died or overran) is tried again after N s, then 6 N s; after\n"
    "                       three tries it waits for the server's next start (default 10)\n"
    "  --submit-rate N      submissions a minute from one address (default 20; 0: no limit)\n"
    "  --read-rate N        other requests a minute from one address (default 1200; 0: no limit)\n"
    "  --pending-per-address N\n"
    "                       runs from one address waiting to be played (default 10; more: 429)\n"
    "  --pending N          runs waiting to be played in all (default 1000; more: 503)\n"
    "  --kib-per-name N     replay bytes kept under one name, in KiB (default 16384; more: 403)\n"
    "  --trusted-proxy ADDR[,ADDR]...\n"
    "                       reverse proxies whose X-Forwarded-For header names the player's\n"
    "                       address (only from these addresses is it believed)\n"
    "  --connections N      connections held at once (default 8192; the oldest stalled one\n"
    "                       gives way to a new one at the limit)\n"
    "  --connections-per-address N\n"
    "                       connections held at once from one address (IPv6: one /64;\n"
    "                       default 1024; trusted proxies are not limited)\n"
    "  --log-level LEVEL    error, warning, info (default: every request, submission and\n"
    "                       verdict) or debug; the log goes to stderr\n"
    "  --help               show this text\n"
    "  --version            print the name and version, then quit\n"
    "\n"
    "Put it behind a reverse proxy for TLS. The API is in docs/board-api.md; the manual page\n"
    "(man 6 zorvatto-board) says more. Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot\n"
    "start (a database or address it cannot use), 2 for a bad command line.\n";

// Goes from 0 to 1 once and never back. A volatile sig_atomic_t is what a signal handler may
// write; the real stop is made by the watcher thread in main, outside the handler.
volatile std::sig_atomic_t stopAsked = 0;

void AskStop(int) { stopAsked = 1; }

// Callers rely on this not returning: they go on without a return or else of their own. It is
// called only while options are parsed, when no store, folder or thread exists that would need
// closing.
[[noreturn]] void BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "zorvatto-board: %s (try --help)\n", message.c_str());
    std::exit(2);
}

// Accepts digits alone, so a sign, a space or an empty text is refused. The limit of nine digits
// keeps the largest value, 999999999, inside an int before atoi sees it; it also refuses ten
// digits with leading zeros, such as 0000000080. Both low and high are allowed values.
int WholeNumber(const std::string& option, const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        BadCommandLine(option + " wants a whole number, not '" + text + "'");
    const int value = std::atoi(text.c_str());
    if (value < low || value > high)
        BadCommandLine(option + " wants " + std::to_string(low) + " to " + std::to_string(high) + ", not " + text);
    return value;
}

// Work folders of boards that ended without removing theirs (killed, or the
// machine stopped): each names its owner in "owner"; one whose owner is gone goes.
void RemoveStaleWorkFolders() {
    std::error_code failed;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    // Without a temporary folder there is nothing to scan, and the board's start goes on.
    if (failed) return;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, failed)) {
        const std::string name = entry.path().filename().string();
        // The prefix is 15 characters long, so a length of 21 means exactly six more after it.
        // Other names in the shared temporary folder are passed over.
        if (name.rfind("zorvatto-board-", 0) != 0 || name.size() != 21 || !entry.is_directory(failed)) continue;
        std::ifstream ownerFile(entry.path() / "owner");
        int owner = 0;
        // A folder without a readable number stays: another board may have just made it and not
        // yet written its owner file. One whose process still runs stays too, so several boards
        // can share a machine.
        if (!(ownerFile >> owner) || ProcessRunning(owner)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
        Log(LogLevel::Info, "removed the work folder " + entry.path().string() + " of a board that ended (pid " +
                                std::to_string(owner) + ")");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string db = "board.sqlite";
    std::string webFolder;
    HttpSettings http;
    VerifierSettings verify;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--version") {
            std::printf("zorvatto-board %s\n", kGameVersion);
            return 0;
        }
        // The options without a value were handled above, so from here each one needs a following
        // word. A last word that does not begin with two dashes is reported as unknown instead of
        // as lacking a value.
        if (i + 1 >= argc) BadCommandLine(option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown option '" + option + "'");
        const std::string value = argv[++i];
        if (option == "--db") {
            db = value;
        } else if (option == "--listen") {
            // The last colon divides host from port, because an IPv6 host has colons of its own:
            // [::1]:8080 gives [::1] and 8080. An empty host is refused here, an empty port by
            // WholeNumber.
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0) BadCommandLine("--listen wants HOST:PORT, not '" + value + "'");
            http.server.host = value.substr(0, colon);
            // [::1]:8080 for an IPv6 address
            if (http.server.host.size() > 2 && http.server.host.front() == '[' && http.server.host.back() == ']')
                http.server.host = http.server.host.substr(1, http.server.host.size() - 2);
            http.server.port = WholeNumber("--listen's port", value.substr(colon + 1), 0, 65535);
        } else if (option == "--resources") {
            // Made absolute against the folder the board was started in, so the path means the
            // same to a process with another working folder.
            verify.resourceRoot = std::filesystem::absolute(value).string();
        } else if (option == "--game") {
            verify.gameProgram = std::filesystem::absolute(value).string();
        } else if (option == "--web") {
            webFolder = value;
        } else if (option == "--workers") {
            // The ranges here and the numbers in kUsage are kept in step by hand; change both
            // together.
            verify.workers = WholeNumber(option, value, 1, 64);
        } else if (option == "--retry-seconds") {
            verify.retrySeconds = WholeNumber(option, value, 1, 3600);
        } else if (option == "--max-seconds") {
            verify.maxSeconds = WholeNumber(option, value, 1, 3600);
        } else if (option == "--submit-rate") {
            http.submitsPerMinute = WholeNumber(option, value, 0, 1000000);
        } else if (option == "--read-rate") {
            http.readsPerMinute = WholeNumber(option, value, 0, 100000000);
        } else if (option == "--pending-per-address") {
            http.mostPendingPerAddress = WholeNumber(option, value, 1, 1000000);
        } else if (option == "--pending") {
            http.mostPending = WholeNumber(option, value, 1, 100000000);
        } else if (option == "--kib-per-name") {
            // KiB become bytes by the shift: 64 gives 65536. The cast has to come before it, since
            // 100000000 KiB is 102400000000 bytes, more than an int holds.
            http.mostReplayBytesPerName = static_cast<int64_t>(WholeNumber(option, value, 64, 100000000)) << 10;
        } else if (option == "--trusted-proxy") {
            std::string error;
            if (!ParseAddressList(value, http.server.trustedProxies, error)) BadCommandLine("--trusted-proxy: " + error);
        } else if (option == "--connections") {
            http.server.maxConnections = WholeNumber(option, value, 16, 100000);
        } else if (option == "--connections-per-address") {
            http.server.maxConnectionsPerAddress = WholeNumber(option, value, 1, 100000);
        } else if (option == "--log-level") {
            if (!SetLogLevel(value)) BadCommandLine("--log-level wants error, warning, info or debug, not '" + value + "'");
        } else {
            BadCommandLine("unknown option '" + option + "'");
        }
    }
    // The default comes from where this executable lies, not from the current folder:
    // /usr/bin/zorvatto-board looks for /usr/bin/zorvatto.
    if (verify.gameProgram.empty())
        verify.gameProgram = (std::filesystem::path(RunningProgramPath()).parent_path() / "zorvatto").string();
    // This check and the loading of the web files come before the store is opened, so their
    // failures can return with nothing to close.
    if (!IsProgramFile(verify.gameProgram)) {
        std::fprintf(stderr, "zorvatto-board: %s: the game is needed to play the replays, and is not there\n",
                     verify.gameProgram.c_str());
        return 1;
    }
    std::string error;
    if (!webFolder.empty() && !LoadWebFiles(webFolder, error)) {
        std::fprintf(stderr, "zorvatto-board: %s\n", error.c_str());
        return 1;
    }
    if (!OpenRunStore(db, error)) {
        std::fprintf(stderr, "zorvatto-board: %s\n", error.c_str());
        return 1;
    }
    // Done before this board makes its own folder, so the scan meets only those of other boards.
    RemoveStaleWorkFolders();
    // RemoveStaleWorkFolders finds these folders again by name, so this prefix and its name test
    // must change together.
    verify.workFolder = MakeTemporaryFolder("zorvatto-board", error);
    // The unnamed stream closes at the end of the statement, so the process number is written out
    // before the verifiers are checked and started.
    if (!verify.workFolder.empty()) std::ofstream(std::filesystem::path(verify.workFolder) / "owner") << ProcessNumber();
    // A server that cannot play replays would blame every player for it: it does not start.
    if (verify.workFolder.empty() || !CheckVerifying(verify, error) || !StartVerifiers(verify, error)) {
        std::error_code ignored;
        if (!verify.workFolder.empty()) std::filesystem::remove_all(verify.workFolder, ignored);
        std::fprintf(stderr, "zorvatto-board: %s\n", error.c_str());
        CloseRunStore();
        return 1;
    }
    // Until this point the two signals keep the action they had, which by default ends the process
    // at once; a work folder already made is then left for a later start to remove.
    std::signal(SIGINT, AskStop);
    std::signal(SIGTERM, AskStop);
    std::atomic<bool> served{false};
    // The handler only sets a flag; this thread turns it into a stop (again and
    // again, in case it comes before the server has started to listen).
    std::thread watcher([&served] {
        // Looks ten times a second, so a stop can come about 100 ms after the signal.
        // StopBoardHttp is called on each round until served is set and must bear being repeated.
        while (!served) {
            if (stopAsked) StopBoardHttp();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Each connection is a descriptor; some are kept for the store, the games and their pipes.
    const int files = RaiseOpenFileLimit();
    // Keeps 256 descriptors back: with a limit of 4096, a setting of 8192 becomes 3840, and from
    // 8448 up it stays whole. The floor of 16 is the least --connections accepts.
    if (http.server.maxConnections > files - 256) {
        http.server.maxConnections = std::max(16, files - 256);
        Log(LogLevel::Warning, "the system lets this process open " + std::to_string(files) + " files: at most " +
                                   std::to_string(http.server.maxConnections) + " connections");
    }
    Log(LogLevel::Info, "runs in " + StoreAddressForLog(db) + ", " + std::to_string(verify.workers) +
                            " workers playing them in " + verify.workFolder);
    const bool listened = RunBoardHttp(http, error);
    // Must be set before the join, or the watcher would loop for ever. This holds for a failed
    // listen too, since the thread already runs by then.
    served = true;
    watcher.join();
    // Requests have ended by now; the workers stop next and the store closes last, so that it
    // outlasts both.
    StopVerifiers();
    CloseRunStore();
    // Reported only after the shutdown, which a failed listen needs as much as a normal stop;
    // error still holds the text from RunBoardHttp.
    if (!listened) {
        std::fprintf(stderr, "zorvatto-board: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
