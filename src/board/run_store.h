// run_store.h -- the board's runs: in one SQLite file (made on first start,
// write-ahead log, one connection shared under a lock), or in a PostgreSQL
// database that several servers share (a pool of connections; the queue of
// runs to check is claimed row by row with SKIP LOCKED). Either way the schema
// is versioned by migrations that run in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/submission.h"

// Unchecked: the server failed to play it kKeptTries times; it waits for the
// server's next start. Clients see "checking" and "unchecked" as "pending".
enum class RunStatus { Pending, Checking, Verified, Rejected, Unchecked };
const char* RunStatusName(RunStatus status);

struct RunRecord {
    int64_t id = 0;
    std::string name, version;
    RunStatus status = RunStatus::Pending;
    std::string reason;       // why a run was rejected
    ReplayVerdict verdict;    // a verified run's result, as the game printed it
    int64_t submitted = 0;    // seconds since 1970
    int64_t checked = 0;      // when the verdict came; 0 while pending
};

// postgresql://... or postgres://... names a PostgreSQL database; anything else a SQLite file.
bool IsPostgresAddress(const std::string& where);
// `where` as the log may show it: a PostgreSQL address without its password.
std::string StoreAddressForLog(const std::string& where);
// Opens (making it and its tables when new) the database at `where`. A run a
// stopped server was checking goes back in the queue: at once with SQLite,
// after kClaimLeaseSeconds with PostgreSQL (another server may still hold it).
bool OpenRunStore(const std::string& where, std::string& error);
void CloseRunStore();
// Counts this server's writes to the store: an answer built from the store
// stays good while this number is the same (and other servers sharing the
// database write nothing).
uint64_t RunStoreChanges();
// The schema version the store is at after its migrations.
int RunStoreSchemaVersion();

struct AddedRun {
    int64_t id = 0;
    bool existing = false;  // the same replay was submitted before: that run
};
// Stores a replay to be checked, or finds the run of an identical one.
// `submitter` is the sender's address key (limits count runs by it).
bool AddRun(const std::string& replay, const std::string& name, const std::string& version,
            const std::string& submitter, int64_t now, AddedRun& added, std::string& error);
// What the limits on new submissions look at.
struct QueueFigures {
    int64_t pendingFromSubmitter = 0;  // runs of this sender not yet played
    int64_t pendingInAll = 0;
    int64_t replayBytesOfName = 0;     // replays kept under this name
};
bool ReadQueueFigures(const std::string& submitter, const std::string& name, QueueFigures& figures);
// Stores only a verdict: a run refused before it could be played.
bool AddRejectedRun(const std::string& name, const std::string& version, const std::string& reason, int64_t now,
                    int64_t& id, std::string& error);
bool FindRun(int64_t id, RunRecord& run);
// The replay of a run still holding one (rejected runs keep none).
bool ReadRunReplay(int64_t id, std::string& replay);
// Verified runs, best score first (earlier first among equal scores), submitted at or after `since`.
std::vector<RunRecord> BoardRuns(int limit, int offset, int64_t since);
int64_t VerifiedRunCount();
// One player's verified runs: best first, or latest first.
std::vector<RunRecord> PlayerRuns(const std::string& name, bool latestFirst, int limit);
// A claim older than this is taken to belong to a server that stopped.
constexpr int64_t kClaimLeaseSeconds = 300;
// Takes the oldest pending run due for checking, with the tries the server
// already failed on it; false when none waits.
bool ClaimPendingRun(int64_t& id, int& tries, std::string& replay);
// A run the server could not check (its game would not start, ended or hung)
// goes back in the queue, to be tried again from `retryAt`; after
// kMostCheckTries such tries it is left unchecked until the server starts
// again. With `countTry` false (the server is stopping) it goes back as it
// was. Returns the tries so far.
constexpr int kMostCheckTries = 3;
int RequeueRun(int64_t id, int64_t retryAt, bool countTry);
// What became of a verified run: on the board, or a copy of a run of the same
// game (the same seed and button changes, whatever its bytes) submitted
// before it, which keeps its place and player.
struct StoredVerdict {
    int64_t copyOf = 0;  // 0: on the board
    std::string firstName;
};
// The reason a copy is rejected with.
std::string CopyReason(const std::string& firstName, int64_t firstId);
// A verified run keeps its replay; a rejected one keeps only the reason. A
// verified run whose game was submitted before is rejected as a copy; one
// submitted before a copy verified ahead of it takes the copy's place.
StoredVerdict StoreVerified(int64_t id, const ReplayVerdict& verdict, int64_t now);
void StoreRejected(int64_t id, const std::string& reason, int64_t now);
