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
    // 2: runs the server failed to check wait before they are tried again.
    "ALTER TABLE runs ADD COLUMN tries INTEGER NOT NULL DEFAULT 0, ADD COLUMN retry_at BIGINT NOT NULL DEFAULT 0;",
    // 3: which game a verified run plays, so that copies of it are one run.
    "ALTER TABLE runs ADD COLUMN game TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX runs_by_game ON runs(game, status, id);",
    // 4: who sent a run (the address key its limits count by), and runs by name.
    "ALTER TABLE runs ADD COLUMN submitter TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX runs_by_submitter ON runs(submitter, status);"
    "CREATE INDEX runs_by_name ON runs(name, status);",
};
// Taken while migrating, so that servers starting together migrate once.
constexpr int64_t kMigrationLock = 0x7a6f72766174746f;  // "zorvatto"
constexpr size_t kMaxIdleConnections = 16;

std::string address;
std::mutex poolLock;
std::vector<std::unique_ptr<pqxx::connection>> idle;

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
        if (!Migrate(error)) return false;
        // Runs no server could check are tried again by each that starts.
        Borrowed connection;
        pqxx::work work(*connection);
        work.exec_params0("UPDATE runs SET status = $1, tries = 0, retry_at = 0 WHERE status = $2",
                          Status(RunStatus::Pending), Status(RunStatus::Unchecked));
        work.commit();
        return true;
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

// Runs `query` on a connection from the pool, in a transaction of the given
// kind, and commits; the database's reason when it fails, else "".
template <typename Transaction, typename Query>
std::string WithConnection(Query&& query) {
    try {
        Borrowed connection;
        Transaction work(*connection);
        query(work);
        work.commit();
        return "";
    } catch (const std::exception& failure) {
        const std::string why = failure.what();
        return why.empty() ? "unknown database error" : why;
    }
}

// True when nothing failed; otherwise says on stderr what did.
bool Succeeded(const char* what, const std::string& failure) {
    if (failure.empty()) return true;
    std::fprintf(stderr, "zorvatto-board: PostgreSQL: %s: %s\n", what, failure.c_str());
    return false;
}

int SchemaVersion() {
    int version = 0;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::result at = work.exec("SELECT version FROM board_schema");
        if (!at.empty()) version = at[0][0].template as<int>();
    });
    return Succeeded("reading the schema version", failure) ? version : 0;
}

bool InsertRun(const std::string& digest, const std::string& replay, const std::string& name,
               const std::string& version, const std::string& submitter, int64_t now, AddedRun& added,
               std::string& error) {
    error = WithConnection<pqxx::work>([&](auto& work) {
        // Two servers taking the same replay at once: the unique digest lets one insert win.
        const pqxx::result inserted = work.exec_params(
            "INSERT INTO runs (digest, replay, name, version, status, submitted, submitter) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (digest) WHERE digest <> '' DO NOTHING RETURNING id",
            digest, pqxx::binarystring(replay), name, version, Status(RunStatus::Pending), now, submitter);
        if (!inserted.empty()) {
            added = {inserted[0][0].template as<int64_t>(), false};
        } else {
            const pqxx::row same = work.exec_params1("SELECT id FROM runs WHERE digest = $1", digest);
            added = {same[0].template as<int64_t>(), true};
        }
    });
    return error.empty();
}

bool InsertRejectedRun(const std::string& name, const std::string& version, const std::string& reason, int64_t now,
                       int64_t& id, std::string& error) {
    error = WithConnection<pqxx::work>([&](auto& work) {
        const pqxx::row row = work.exec_params1(
            "INSERT INTO runs (digest, name, version, status, reason, submitted, checked) "
            "VALUES ('', $1, $2, $3, $4, $5, $5) RETURNING id",
            name, version, Status(RunStatus::Rejected), reason, now);
        id = row[0].template as<int64_t>();
    });
    return error.empty();
}

bool SelectRun(int64_t id, RunRecord& run) {
    bool found = false;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::result rows =
            work.exec_params(std::string("SELECT ") + kRunRecordColumns + " FROM runs WHERE id = $1", id);
        if (rows.empty()) return;
        run = ReadRecord(rows[0]);
        found = true;
    });
    return Succeeded("reading a run", failure) && found;
}

bool SelectReplay(int64_t id, std::string& replay) {
    bool found = false;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::result rows = work.exec_params("SELECT replay FROM runs WHERE id = $1 AND replay IS NOT NULL", id);
        if (rows.empty()) return;
        replay = pqxx::binarystring(rows[0][0]).str();
        found = true;
    });
    return Succeeded("reading a replay", failure) && found;
}

std::vector<RunRecord> SelectBoard(int limit, int offset, int64_t since) {
    std::vector<RunRecord> runs;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::result rows = work.exec_params(
            std::string("SELECT ") + kRunRecordColumns +
                " FROM runs WHERE status = $1 AND submitted >= $2 ORDER BY score DESC, id LIMIT $3 OFFSET $4",
            Status(RunStatus::Verified), since, limit, offset);
        for (const pqxx::row& row : rows) runs.push_back(ReadRecord(row));
    });
    if (!Succeeded("reading the board", failure)) runs.clear();
    return runs;
}

bool SelectQueueFigures(const std::string& submitter, const std::string& name, QueueFigures& figures) {
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::row row = work.exec_params1(
            "SELECT (SELECT COUNT(*) FROM runs WHERE submitter = $1 AND status IN ($3, $4)),"
            " (SELECT COUNT(*) FROM runs WHERE status IN ($3, $4)),"
            " (SELECT COALESCE(SUM(octet_length(replay)), 0) FROM runs WHERE name = $2)",
            submitter, name, Status(RunStatus::Pending), Status(RunStatus::Checking));
        figures = {row[0].template as<int64_t>(), row[1].template as<int64_t>(), row[2].template as<int64_t>()};
    });
    return Succeeded("counting the queue", failure);
}

std::vector<RunRecord> SelectPlayerRuns(const std::string& name, bool latestFirst, int limit) {
    std::vector<RunRecord> found;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        const pqxx::result rows = work.exec_params(
            std::string("SELECT ") + kRunRecordColumns + " FROM runs WHERE name = $1 AND status = $2 ORDER BY " +
                (latestFirst ? "id DESC" : "score DESC, id") + " LIMIT $3",
            name, Status(RunStatus::Verified), limit);
        for (const auto& row : rows) found.push_back(ReadRecord(row));
    });
    Succeeded("reading a player's runs", failure);
    return found;
}

int64_t CountVerified() {
    int64_t count = 0;
    const std::string failure = WithConnection<pqxx::nontransaction>([&](auto& work) {
        count = work.exec_params1("SELECT COUNT(*) FROM runs WHERE status = $1", Status(RunStatus::Verified))[0]
                    .template as<int64_t>();
    });
    return Succeeded("counting the runs", failure) ? count : 0;
}

// SKIP LOCKED: verifiers of every server take different runs without waiting on each other.
bool ClaimRun(int64_t now, int64_t& id, int& tries, std::string& replay) {
    bool claimedOne = false;
    const std::string failure = WithConnection<pqxx::work>([&](auto& work) {
        const pqxx::result claimed = work.exec_params(
            "UPDATE runs SET status = $1, claimed = $3 WHERE id = ("
            "  SELECT id FROM runs WHERE (status = $2 AND retry_at <= $3) OR (status = $1 AND claimed < $4)"
            "  ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
            "RETURNING id, replay, tries",
            Status(RunStatus::Checking), Status(RunStatus::Pending), now, now - kClaimLeaseSeconds);
        if (claimed.empty()) return;
        id = claimed[0][0].template as<int64_t>();
        replay = pqxx::binarystring(claimed[0][1]).str();
        tries = claimed[0][2].template as<int>();
        claimedOne = true;
    });
    return Succeeded("claiming a run", failure) && claimedOne;
}

int Requeue(int64_t id, int64_t retryAt, bool countTry) {
    int tries = 0;
    const std::string failure = WithConnection<pqxx::work>([&](auto& work) {
        const pqxx::result row = work.exec_params(
            "UPDATE runs SET tries = tries + $1, retry_at = $2, claimed = 0, "
            "status = CASE WHEN tries + $1 >= $3 THEN $4 ELSE $5 END WHERE id = $6 RETURNING tries",
            countTry ? 1 : 0, retryAt, kMostCheckTries, Status(RunStatus::Unchecked),
            Status(RunStatus::Pending), id);
        if (!row.empty()) tries = row[0][0].template as<int>();
    });
    Succeeded("putting a run back in the queue", failure);
    return tries;
}

StoredVerdict MarkVerified(int64_t id, const ReplayVerdict& verdict, int64_t now) {
    StoredVerdict stored;
    const int verified = Status(RunStatus::Verified), rejected = Status(RunStatus::Rejected);
    Succeeded("storing a verdict", WithConnection<pqxx::work>([&](auto& work) {
                  stored = {};
                  if (!verdict.game.empty()) {
                      // Servers sharing the database decide about one game one at a time.
                      work.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", verdict.game);
                      const pqxx::result first = work.exec_params(
                          "SELECT id, name FROM runs WHERE game = $1 AND status = $2 AND id <> $3 ORDER BY id LIMIT 1",
                          verdict.game, verified, id);
                      if (!first.empty() && first[0][0].template as<int64_t>() < id) {
                          stored = {first[0][0].template as<int64_t>(), first[0][1].template as<std::string>()};
                      } else {
                          const pqxx::result mine = work.exec_params("SELECT name FROM runs WHERE id = $1", id);
                          const std::string name = mine.empty() ? "" : mine[0][0].template as<std::string>();
                          work.exec_params0(
                              "UPDATE runs SET status = $1, reason = $2, replay = NULL "
                              "WHERE game = $3 AND status = $4 AND id > $5",
                              rejected, CopyReason(name, id), verdict.game, verified, id);
                      }
                  }
                  if (stored.copyOf) {
                      work.exec_params0(
                          "UPDATE runs SET status = $1, reason = $2, replay = NULL, game = $3, checked = $4 WHERE id = $5",
                          rejected, CopyReason(stored.firstName, stored.copyOf), verdict.game, now, id);
                  } else {
                      work.exec_params0(
                          "UPDATE runs SET status = $1, score = $2, stage = $3, ending = $4, frames = $5, checked = $6, "
                          "game = $7 WHERE id = $8",
                          verified, static_cast<int64_t>(verdict.score), std::string(1, verdict.stage), verdict.ending,
                          static_cast<int64_t>(verdict.frames), now, verdict.game, id);
                  }
              }));
    return stored;
}

void MarkRejected(int64_t id, const std::string& reason, int64_t now) {
    Succeeded("storing a verdict", WithConnection<pqxx::work>([&](auto& work) {
                  work.exec_params0("UPDATE runs SET status = $1, reason = $2, replay = NULL, checked = $3 WHERE id = $4",
                                    Status(RunStatus::Rejected), reason, now, id);
              }));
}

}  // namespace

const RunStoreBackend& PostgresRunStore() {
    static const RunStoreBackend functions = {
        Open,         Close,       SchemaVersion, InsertRun, SelectQueueFigures, InsertRejectedRun, SelectRun,
        SelectReplay, SelectBoard, CountVerified, SelectPlayerRuns, ClaimRun,  Requeue,           MarkVerified, MarkRejected};
    return functions;
}
