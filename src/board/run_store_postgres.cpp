// run_store_postgres.cpp -- the runs table in PostgreSQL through libpqxx, for
// a board that several servers share. Every statement has its values as
// parameters. Each call borrows a connection from a small pool, so that HTTP
// threads and verifiers do not queue behind one another. A read is one
// statement on its own, without the round trips of BEGIN and COMMIT.
#include <pqxx/pqxx>

#include <cstdio>
#include <memory>
#include <mutex>

#include "board/run_store_backend.h"

namespace {

// Each entry takes the schema one version up; never edit one that has shipped.
const char* const kMigrations[] = {
    // 1: the runs. A claim older than the lease belongs to a server that
    // stopped.
    "CREATE TABLE runs ("
    "  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "  digest TEXT NOT NULL,"
    "  replay BYTEA,"
    "  name TEXT NOT NULL,"
    "  version TEXT NOT NULL,"
    "  status SMALLINT NOT NULL,"
    "  reason TEXT NOT NULL DEFAULT '',"
    "  score BIGINT NOT NULL DEFAULT 0,"
    "  stage TEXT NOT NULL DEFAULT '',"
    "  ending TEXT NOT NULL DEFAULT '',"
    "  frames BIGINT NOT NULL DEFAULT 0,"
    "  submitted BIGINT NOT NULL,"
    "  checked BIGINT NOT NULL DEFAULT 0,"
    "  claimed BIGINT NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX runs_by_digest ON runs(digest) WHERE digest <> '';"
    "CREATE INDEX runs_queue ON runs(status, id);"
    "CREATE INDEX runs_board ON runs(status, score DESC, id);",
};
// Taken while migrating, so that servers starting together migrate once.
constexpr int64_t kMigrationLock = 0x7a6f72766174746f;  // "zorvatto"
constexpr size_t kMaxIdleConnections = 16;

std::string address;
std::mutex poolLock;
std::vector<std::unique_ptr<pqxx::connection>> idle;

void Complain(const char* what, const std::exception& failure) {
    std::fprintf(stderr, "zorvatto-board: PostgreSQL: %s: %s\n", what, failure.what());
}

// A connection from the pool for one call; back in the pool afterwards unless
// it broke.
struct Borrowed {
    std::unique_ptr<pqxx::connection> connection;
    Borrowed() {
        {
            std::lock_guard<std::mutex> hold(poolLock);
            if (!idle.empty()) {
                connection = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!connection || !connection->is_open()) connection = std::make_unique<pqxx::connection>(address);
    }
    ~Borrowed() {
        if (!connection || !connection->is_open()) return;
        std::lock_guard<std::mutex> hold(poolLock);
        if (idle.size() < kMaxIdleConnections) idle.push_back(std::move(connection));
    }
    pqxx::connection& operator*() { return *connection; }
};

int SchemaVersionIn(pqxx::work& work) {
    work.exec0("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
    const pqxx::result at = work.exec("SELECT version FROM board_schema");
    return at.empty() ? 0 : at[0][0].as<int>();
}

bool Migrate(std::string& error) {
    Borrowed connection;
    pqxx::work work(*connection);
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    const int known = static_cast<int>(sizeof kMigrations / sizeof kMigrations[0]);
    const int at = SchemaVersionIn(work);
    if (at > known) {
        error = "the database was made by a newer zorvatto-board (schema " + std::to_string(at) + ")";
        return false;
    }
    for (int step = at; step < known; ++step) work.exec0(kMigrations[step]);
    work.exec0("DELETE FROM board_schema");
    work.exec_params0("INSERT INTO board_schema (version) VALUES ($1)", known > at ? known : at);
    work.commit();
    return true;
}

RunRecord ReadRecord(const pqxx::row& row) {
    RunRecord run;
    run.id = row[0].as<int64_t>();
    run.name = row[1].as<std::string>();
    run.version = row[2].as<std::string>();
    run.status = static_cast<RunStatus>(row[3].as<int>());
    run.reason = row[4].as<std::string>();
    run.verdict.score = static_cast<unsigned>(row[5].as<int64_t>());
    const std::string stage = row[6].as<std::string>();
    run.verdict.stage = stage.empty() ? 0 : stage[0];
    run.verdict.ending = row[7].as<std::string>();
    run.verdict.frames = static_cast<unsigned>(row[8].as<int64_t>());
    run.submitted = row[9].as<int64_t>();
    run.checked = row[10].as<int64_t>();
    return run;
}

int Status(RunStatus status) { return static_cast<int>(status); }

bool Open(const std::string& where, std::string& error) {
    address = where;
    try {
        return Migrate(error);
    } catch (const std::exception& failure) {
        // Not the address itself: it may hold a password.
        error = std::string("the PostgreSQL database: ") + failure.what();
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return false;
    }
}

void Close() {
    std::lock_guard<std::mutex> hold(poolLock);
    idle.clear();
}

int SchemaVersion() {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        const pqxx::result at = work.exec("SELECT version FROM board_schema");
        return at.empty() ? 0 : at[0][0].as<int>();
    } catch (const std::exception& failure) {
        Complain("reading the schema version", failure);
        return 0;
    }
}

bool InsertRun(const std::string& digest, const std::string& replay, const std::string& name,
               const std::string& version, int64_t now, AddedRun& added, std::string& error) {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        // Two servers taking the same replay at once: the unique digest lets one
        // insert win.
        const pqxx::result inserted = work.exec_params(
            "INSERT INTO runs (digest, replay, name, version, status, submitted) "
            "VALUES ($1, $2, $3, $4, $5, $6) "
            "ON CONFLICT (digest) WHERE digest <> '' DO NOTHING RETURNING id",
            digest, pqxx::binarystring(replay), name, version, Status(RunStatus::Pending), now);
        if (!inserted.empty()) {
            added = {inserted[0][0].as<int64_t>(), false};
        } else {
            const pqxx::row same = work.exec_params1("SELECT id FROM runs WHERE digest = $1", digest);
            added = {same[0].as<int64_t>(), true};
        }
        work.commit();
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool InsertRejectedRun(const std::string& name, const std::string& version, const std::string& reason, int64_t now,
                       int64_t& id, std::string& error) {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        const pqxx::row row = work.exec_params1(
            "INSERT INTO runs (digest, name, version, status, reason, submitted, "
            "checked) "
            "VALUES ('', $1, $2, $3, $4, $5, $5) RETURNING id",
            name, version, Status(RunStatus::Rejected), reason, now);
        id = row[0].as<int64_t>();
        work.commit();
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool SelectRun(int64_t id, RunRecord& run) {
    try {
        Borrowed connection;
        pqxx::nontransaction work(*connection);
        const pqxx::result found =
            work.exec_params(std::string("SELECT ") + kRunRecordColumns + " FROM runs WHERE id = $1", id);
        if (found.empty()) return false;
        run = ReadRecord(found[0]);
        return true;
    } catch (const std::exception& failure) {
        Complain("reading a run", failure);
        return false;
    }
}

bool SelectReplay(int64_t id, std::string& replay) {
    try {
        Borrowed connection;
        pqxx::nontransaction work(*connection);
        const pqxx::result found = work.exec_params("SELECT replay FROM runs WHERE id = $1 AND replay IS NOT NULL", id);
        if (found.empty()) return false;
        replay = pqxx::binarystring(found[0][0]).str();
        return true;
    } catch (const std::exception& failure) {
        Complain("reading a replay", failure);
        return false;
    }
}

std::vector<RunRecord> SelectBoard(int limit, int offset, int64_t since) {
    std::vector<RunRecord> runs;
    try {
        Borrowed connection;
        pqxx::nontransaction work(*connection);
        const pqxx::result rows = work.exec_params(std::string("SELECT ") + kRunRecordColumns +
                                                       " FROM runs WHERE status = $1 AND submitted >= $2 "
                                                       "ORDER BY score DESC, id LIMIT $3 OFFSET $4",
                                                   Status(RunStatus::Verified), since, limit, offset);
        for (const pqxx::row& row : rows) runs.push_back(ReadRecord(row));
    } catch (const std::exception& failure) {
        Complain("reading the board", failure);
    }
    return runs;
}

int64_t CountVerified() {
    try {
        Borrowed connection;
        pqxx::nontransaction work(*connection);
        return work.exec_params1("SELECT COUNT(*) FROM runs WHERE status = $1", Status(RunStatus::Verified))[0]
            .as<int64_t>();
    } catch (const std::exception& failure) {
        Complain("counting the runs", failure);
        return 0;
    }
}

// SKIP LOCKED: verifiers of every server take different runs without waiting on
// each other.
bool ClaimRun(int64_t now, int64_t& id, std::string& replay) {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        const pqxx::result claimed = work.exec_params(
            "UPDATE runs SET status = $1, claimed = $3 WHERE id = ("
            "  SELECT id FROM runs WHERE status = $2 OR (status = $1 AND claimed < "
            "$4)"
            "  ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
            "RETURNING id, replay",
            Status(RunStatus::Checking), Status(RunStatus::Pending), now, now - kClaimLeaseSeconds);
        work.commit();
        if (claimed.empty()) return false;
        id = claimed[0][0].as<int64_t>();
        replay = pqxx::binarystring(claimed[0][1]).str();
        return true;
    } catch (const std::exception& failure) {
        Complain("claiming a run", failure);
        return false;
    }
}

void MarkVerified(int64_t id, const ReplayVerdict& verdict, int64_t now) {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        work.exec_params0(
            "UPDATE runs SET status = $1, score = $2, stage = $3, "
            "ending = $4, frames = $5, checked = $6 WHERE id = $7",
            Status(RunStatus::Verified), static_cast<int64_t>(verdict.score), std::string(1, verdict.stage),
            verdict.ending, static_cast<int64_t>(verdict.frames), now, id);
        work.commit();
    } catch (const std::exception& failure) {
        Complain("storing a verdict", failure);
    }
}

void MarkRejected(int64_t id, const std::string& reason, int64_t now) {
    try {
        Borrowed connection;
        pqxx::work work(*connection);
        work.exec_params0(
            "UPDATE runs SET status = $1, reason = $2, replay = "
            "NULL, checked = $3 WHERE id = $4",
            Status(RunStatus::Rejected), reason, now, id);
        work.commit();
    } catch (const std::exception& failure) {
        Complain("storing a verdict", failure);
    }
}

}  // namespace

const RunStoreBackend& PostgresRunStore() {
    static const RunStoreBackend functions = {
        Open,         Close,       SchemaVersion, InsertRun, InsertRejectedRun, SelectRun,
        SelectReplay, SelectBoard, CountVerified, ClaimRun,  MarkVerified,      MarkRejected};
    return functions;
}
