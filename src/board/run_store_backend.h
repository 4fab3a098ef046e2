// run_store_backend.h -- what a database behind the run store provides. The
// store picks one when it opens: SQLite for a file, PostgreSQL for a
// postgresql:// address. Each keeps its own connection state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/run_store.h"

struct RunStoreBackend {
    bool (*open)(const std::string& where, std::string& error);
    void (*close)();
    int (*schemaVersion)();
    bool (*addRun)(const std::string& digest, const std::string& replay, const std::string& name,
                   const std::string& version, const std::string& submitter, int64_t now, AddedRun& added,
                   std::string& error);
    bool (*queueFigures)(const std::string& submitter, const std::string& name, QueueFigures& figures);
    bool (*addRejectedRun)(const std::string& name, const std::string& version, const std::string& reason, int64_t now,
                           int64_t& id, std::string& error);
    bool (*findRun)(int64_t id, RunRecord& run);
    bool (*readRunReplay)(int64_t id, std::string& replay);
    std::vector<RunRecord> (*boardRuns)(int limit, int offset, int64_t since);
    int64_t (*verifiedRunCount)();
    std::vector<RunRecord> (*playerRuns)(const std::string& name, bool latestFirst, int limit);
    bool (*claimPendingRun)(int64_t now, int64_t& id, int& tries, std::string& replay);
    int (*requeueRun)(int64_t id, int64_t retryAt, bool countTry);
    StoredVerdict (*storeVerified)(int64_t id, const ReplayVerdict& verdict, int64_t now);
    void (*storeRejected)(int64_t id, const std::string& reason, int64_t now);
};

const RunStoreBackend& SqliteRunStore();
const RunStoreBackend& PostgresRunStore();

// The columns every backend reads a RunRecord from, in this order.
constexpr const char* kRunRecordColumns =
    "id, name, version, status, reason, score, stage, ending, frames, "
    "submitted, checked";
