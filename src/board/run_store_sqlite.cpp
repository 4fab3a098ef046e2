// run_store_sqlite.cpp -- the runs table over SQLite's C API, every statement
// prepared with bound parameters. Writes go through one connection under a
// lock; reads borrow connections of their own, so that in write-ahead-log mode
// a write (or another process holding the file) never holds up a board read.
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

#include "board/run_store_backend.h"

namespace {

// Keeps each run as a row in one SQLite table and moves it through its statuses. InsertRun stores
// an upload as Pending, ClaimRun turns the oldest due one to Checking and hands out its replay,
// and MarkVerified, MarkRejected or Requeue settles it. Writers share db and hold storeLock for
// the whole call, while reads borrow a connection through Reader. Open has to finish before any
// other call, since it sets db and storePath and brings the schema up to date.
std::mutex storeLock;
sqlite3* db = nullptr;
std::string storePath;
// Connections for reads, each used by one thread at a time.
std::mutex readersLock;
std::vector<sqlite3*> idleReaders;
constexpr size_t kMostIdleReaders = 8;
constexpr int kBusyMilliseconds = 5000;

// Each entry takes the schema one version up; never edit one that has shipped.
const char* const kMigrations[] = {
    // 1: the runs.
    "CREATE TABLE runs ("
    "  id INTEGER PRIMARY KEY,"
    "  digest TEXT NOT NULL,"
    "  replay BLOB,"
    "  name TEXT NOT NULL,"
    "  version TEXT NOT NULL,"
    "  status INTEGER NOT NULL,"
    "  reason TEXT NOT NULL DEFAULT '',"
    "  score INTEGER NOT NULL DEFAULT 0,"
    "  stage TEXT NOT NULL DEFAULT '',"
    "  ending TEXT NOT NULL DEFAULT '',"
    "  frames INTEGER NOT NULL DEFAULT 0,"
    "  submitted INTEGER NOT NULL,"
    "  checked INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX runs_by_digest ON runs(digest);"
    "CREATE INDEX runs_by_status ON runs(status, id);"
    "CREATE INDEX runs_board ON runs(status, score DESC, id);",
    // 2: runs the server failed to check wait before they are tried again.
    "ALTER TABLE runs ADD COLUMN tries INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE runs ADD COLUMN retry_at INTEGER NOT NULL DEFAULT 0;",
    // 3: which game a verified run plays, so that copies of it are one run.
    "ALTER TABLE runs ADD COLUMN game TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX runs_by_game ON runs(game, status, id);",
    // 4: who sent a run (the address key its limits count by), and runs by name.
    "ALTER TABLE runs ADD COLUMN submitter TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX runs_by_submitter ON runs(submitter, status);"
    "CREATE INDEX runs_by_name ON runs(name, status);",
};

// A prepared statement, finalised when it goes out of scope.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // The default connection is whatever db holds at the time of the call. SQLite compiles the
    // text here, so a temporary string will do. If that fails, handle stays null and Row and Done
    // return false.
    explicit Statement(const char* sql, sqlite3* connection = db) {
        sqlite3_prepare_v2(connection, sql, -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(handle, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, because callers bind
        // temporaries such as CopyReason(...) that are gone when the statement runs.
        sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(handle, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Row() { return handle && sqlite3_step(handle) == SQLITE_ROW; }
    bool Done() { return handle && sqlite3_step(handle) == SQLITE_DONE; }
    int64_t Int(int column) { return sqlite3_column_int64(handle, column); }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(handle, column);
        // The length is asked for after the text, because fetching the text may convert the value
        // and change its size. SQL NULL comes back as an empty string.
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(handle, column)) : "";
    }
    std::string Blob(int column) {
        const void* bytes = sqlite3_column_blob(handle, column);
        return bytes ? std::string(static_cast<const char*>(bytes), sqlite3_column_bytes(handle, column)) : "";
    }
};

// A read connection for one call, back among the idle ones afterwards. An
// in-memory store has only the one connection: reads then share it, under the lock.
struct Reader {
    sqlite3* connection = nullptr;
    std::unique_lock<std::mutex> shared;
    Reader() {
        // Opening ":memory:" a second time would give a new, empty database. The lock stays held
        // until the Reader is destroyed, so nothing called meanwhile may take storeLock again.
        if (storePath == ":memory:") {
            shared = std::unique_lock<std::mutex>(storeLock);
            connection = db;
            return;
        }
        {
            std::lock_guard<std::mutex> hold(readersLock);
            if (!idleReaders.empty()) {
                connection = idleReaders.back();
                idleReaders.pop_back();
                return;
            }
        }
        if (sqlite3_open_v2(storePath.c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(connection);
            // Fall back on the writer's connection rather than fail the read.
            shared = std::unique_lock<std::mutex>(storeLock);
            connection = db;
            return;
        }
        sqlite3_busy_timeout(connection, kBusyMilliseconds);
    }
    ~Reader() {
        // Owning the lock means connection is db, which must be neither pooled nor closed here;
        // the lock is released as the member is destroyed.
        if (shared.owns_lock()) return;
        std::lock_guard<std::mutex> hold(readersLock);
        if (idleReaders.size() < kMostIdleReaders) {
            idleReaders.push_back(connection);
        } else {
            sqlite3_close(connection);
        }
    }
};

bool Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    // sqlite3_exec stops at the first statement that fails, so a transaction begun in sql stays
    // open for the caller to end.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "unknown database error";
    sqlite3_free(message);
    return false;
}

// Takes no lock: Open reaches it through Migrate with storeLock already held. A new database
// reports 0.
int SchemaVersion() {
    Statement version("PRAGMA user_version");
    return version.Row() ? static_cast<int>(version.Int(0)) : 0;
}

bool Migrate(std::string& error) {
    const int known = static_cast<int>(sizeof kMigrations / sizeof kMigrations[0]);
    const int at = SchemaVersion();
    if (at > known) {
        error = "the database was made by a newer zorvatto-board (schema " + std::to_string(at) + ")";
        return false;
    }
    // A database at version 2 of 4 runs kMigrations[2] and then [3], becoming 3 and then 4. The
    // version is written in the same transaction as the change, so a failed step leaves the last
    // complete version and the next Open resumes there.
    for (int step = at; step < known; ++step) {
        const std::string sql = std::string("BEGIN;") + kMigrations[step] +
                                "PRAGMA user_version = " + std::to_string(step + 1) + ";COMMIT;";
        if (!Execute(sql.c_str(), error)) {
            // The rollback gets a string of its own so that error keeps the reason the step
            // failed.
            std::string ignored;
            Execute("ROLLBACK", ignored);
            return false;
        }
    }
    return true;
}

// Reads columns by position, so the numbers must follow the order of kRunRecordColumns, which the
// SELECTs that feed it share.
RunRecord ReadRecord(Statement& row) {
    RunRecord run;
    run.id = row.Int(0);
    run.name = row.Text(1);
    run.version = row.Text(2);
    run.status = static_cast<RunStatus>(row.Int(3));
    run.reason = row.Text(4);
    run.verdict.score = static_cast<unsigned>(row.Int(5));
    const std::string stage = row.Text(6);
    // MarkVerified stores the stage as one-character text; a run with no verdict yet has the
    // column's default '' and gets 0.
    run.verdict.stage = stage.empty() ? 0 : stage[0];
    run.verdict.ending = row.Text(7);
    run.verdict.frames = static_cast<unsigned>(row.Int(8));
    run.submitted = row.Int(9);
    run.checked = row.Int(10);
    return run;
}

bool Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> hold(storeLock);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open the database");
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    storePath = path;
    std::string why;
    if (!Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA "
                 "foreign_keys = ON;",
                 why) ||
        !Migrate(why)) {
        error = path + ": " + why;
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // Runs this server was checking when it stopped, and those it could not check, are tried again.
    Statement requeue("UPDATE runs SET status = ?1 WHERE status = ?2");
    // tries and retry_at stay as they are: a claimed run was already due, and its earlier failures
    // still count. The Unchecked runs below have used up their tries and start from 0.
    requeue.Bind(1, static_cast<int64_t>(RunStatus::Pending)).Bind(2, static_cast<int64_t>(RunStatus::Checking)).Done();
    Statement retry("UPDATE runs SET status = ?1, tries = 0, retry_at = 0 WHERE status = ?2");
    retry.Bind(1, static_cast<int64_t>(RunStatus::Pending)).Bind(2, static_cast<int64_t>(RunStatus::Unchecked)).Done();
    return true;
}

// Call it once reads are over, since only connections lying idle are closed. The writer goes last
// because a read-only connection cannot fold the write-ahead log back into the file.
void Close() {
    {
        std::lock_guard<std::mutex> hold(readersLock);
        for (sqlite3* reader : idleReaders) sqlite3_close(reader);
        idleReaders.clear();
    }
    std::lock_guard<std::mutex> hold(storeLock);
    sqlite3_close(db);
    db = nullptr;
}

int LockedSchemaVersion() {
    std::lock_guard<std::mutex> hold(storeLock);
    return SchemaVersion();
}

// The lookup and the insert share one hold of storeLock, so two threads sending the same replay
// get one row. The lookup ignores status: a replay rejected earlier is answered with its old id
// and not queued again.
bool InsertRun(const std::string& digest, const std::string& replay, const std::string& name,
               const std::string& version, const std::string& submitter, int64_t now, AddedRun& added,
               std::string& error) {
    std::lock_guard<std::mutex> hold(storeLock);
    Statement same("SELECT id FROM runs WHERE digest = ?1 ORDER BY id LIMIT 1");
    if (same.Bind(1, digest).Row()) {
        added = {same.Int(0), true};
        return true;
    }
    Statement insert(
        "INSERT INTO runs (digest, replay, name, version, status, "
        "submitted, submitter) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, digest).BindBlob(2, replay).Bind(3, name).Bind(4, version);
    insert.Bind(5, static_cast<int64_t>(RunStatus::Pending)).Bind(6, now).Bind(7, submitter);
    if (!insert.Done()) {
        error = sqlite3_errmsg(db);
        return false;
    }
    added = {sqlite3_last_insert_rowid(db), false};
    return true;
}

// The digest is left empty, which no hex digest given to InsertRun can match. ?5 fills both
// submitted and checked, as the run is settled on arrival.
bool InsertRejectedRun(const std::string& name, const std::string& version, const std::string& reason, int64_t now,
                       int64_t& id, std::string& error) {
    std::lock_guard<std::mutex> hold(storeLock);
    Statement insert(
        "INSERT INTO runs (digest, name, version, status, reason, "
        "submitted, checked) VALUES ('', ?1, ?2, ?3, ?4, ?5, ?5)");
    insert.Bind(1, name)
        .Bind(2, version)
        .Bind(3, static_cast<int64_t>(RunStatus::Rejected))
        .Bind(4, reason)
        .Bind(5, now);
    if (!insert.Done()) {
        error = sqlite3_errmsg(db);
        return false;
    }
    id = sqlite3_last_insert_rowid(db);
    return true;
}

bool SelectRun(int64_t id, RunRecord& run) {
    Reader reader;
    // Declared after reader, so it is finalised first and the connection goes back to the pool
    // with no statement open on it. The other reads keep the same order.
    Statement find((std::string("SELECT ") + kRunRecordColumns + " FROM runs WHERE id = ?1").c_str(), reader.connection);
    if (!find.Bind(1, id).Row()) return false;
    run = ReadRecord(find);
    return true;
}

bool SelectReplay(int64_t id, std::string& replay) {
    Reader reader;
    Statement find("SELECT replay FROM runs WHERE id = ?1 AND replay IS NOT NULL", reader.connection);
    if (!find.Bind(1, id).Row()) return false;
    replay = find.Blob(0);
    return true;
}

std::vector<RunRecord> SelectBoard(int limit, int offset, int64_t since) {
    Reader reader;
    // Equal scores go to the lower id first, so the order is fixed and pages fit together. With
    // limit 10 and offset 20 it returns places 21 to 30.
    Statement board((std::string("SELECT ") + kRunRecordColumns +
                     " FROM runs WHERE status = ?1 AND submitted >= ?2 ORDER BY "
                     "score DESC, id LIMIT ?3 OFFSET ?4")
                        .c_str(),
                    reader.connection);
    board.Bind(1, static_cast<int64_t>(RunStatus::Verified)).Bind(2, since).Bind(3, limit).Bind(4, offset);
    std::vector<RunRecord> runs;
    while (board.Row()) runs.push_back(ReadRecord(board));
    return runs;
}

bool SelectQueueFigures(const std::string& submitter, const std::string& name, QueueFigures& figures) {
    Reader reader;
    // One statement, so the three figures come from the same moment. SUM skips the NULL replays of
    // rejected runs, and COALESCE gives 0 for a name with no replays.
    Statement counts(
        "SELECT (SELECT COUNT(*) FROM runs WHERE submitter = ?1 AND status IN (?3, ?4)),"
        " (SELECT COUNT(*) FROM runs WHERE status IN (?3, ?4)),"
        " (SELECT COALESCE(SUM(LENGTH(replay)), 0) FROM runs WHERE name = ?2)",
        reader.connection);
    counts.Bind(1, submitter).Bind(2, name);
    counts.Bind(3, static_cast<int64_t>(RunStatus::Pending)).Bind(4, static_cast<int64_t>(RunStatus::Checking));
    if (!counts.Row()) return false;
    figures = {counts.Int(0), counts.Int(1), counts.Int(2)};
    return true;
}

std::vector<RunRecord> SelectPlayerRuns(const std::string& name, bool latestFirst, int limit) {
    Reader reader;
    Statement runs((std::string("SELECT ") + kRunRecordColumns + " FROM runs WHERE name = ?1 AND status = ?2 ORDER BY " +
                    (latestFirst ? "id DESC" : "score DESC, id") + " LIMIT ?3")
                       .c_str(),
                   reader.connection);
    runs.Bind(1, name).Bind(2, static_cast<int64_t>(RunStatus::Verified)).Bind(3, limit);
    std::vector<RunRecord> found;
    while (runs.Row()) found.push_back(ReadRecord(runs));
    return found;
}

int64_t CountVerified() {
    Reader reader;
    Statement count("SELECT COUNT(*) FROM runs WHERE status = ?1", reader.connection);
    return count.Bind(1, static_cast<int64_t>(RunStatus::Verified)).Row() ? count.Int(0) : 0;
}

bool ClaimRun(int64_t now, int64_t& id, int& tries, std::string& replay) {
    std::lock_guard<std::mutex> hold(storeLock);
    // Picking and marking are one statement, so two workers cannot claim the same run. SQLite
    // makes the change before the RETURNING row comes out, so a single Row call is enough. A
    // retry_at of 500 is passed over at 499 and taken at 500.
    Statement claim(
        "UPDATE runs SET status = ?1 WHERE id = (SELECT id FROM runs "
        "WHERE status = ?2 AND retry_at <= ?3 ORDER BY id LIMIT 1) "
        "RETURNING id, replay, tries");
    claim.Bind(1, static_cast<int64_t>(RunStatus::Checking)).Bind(2, static_cast<int64_t>(RunStatus::Pending)).Bind(3, now);
    if (!claim.Row()) return false;
    id = claim.Int(0);
    replay = claim.Blob(1);
    tries = static_cast<int>(claim.Int(2));
    return true;
}

int Requeue(int64_t id, int64_t retryAt, bool countTry) {
    std::lock_guard<std::mutex> hold(storeLock);
    // The SET expressions see the old row and RETURNING the new one, hence tries + ?1 in the CASE.
    // With a limit of 3, a counted try takes a run from 2 to 3 and makes it Unchecked; from 1 it
    // goes to 2 and stays Pending.
    Statement store(
        "UPDATE runs SET tries = tries + ?1, retry_at = ?2, "
        "status = CASE WHEN tries + ?1 >= ?3 THEN ?4 ELSE ?5 END WHERE id = ?6 RETURNING tries");
    store.Bind(1, countTry ? 1 : 0).Bind(2, retryAt).Bind(3, kMostCheckTries);
    store.Bind(4, static_cast<int64_t>(RunStatus::Unchecked)).Bind(5, static_cast<int64_t>(RunStatus::Pending)).Bind(6, id);
    return store.Row() ? static_cast<int>(store.Int(0)) : 0;
}

StoredVerdict MarkVerified(int64_t id, const ReplayVerdict& verdict, int64_t now) {
    std::lock_guard<std::mutex> hold(storeLock);
    std::string ignored;
    // Takes the write lock before looking for copies, so that another process on the file cannot
    // mark one verified between the lookup and the updates below.
    Execute("BEGIN IMMEDIATE", ignored);
    StoredVerdict stored;
    const int64_t verified = static_cast<int64_t>(RunStatus::Verified), rejected = static_cast<int64_t>(RunStatus::Rejected);
    // An empty game equals the column's default, so without this test runs whose game is unknown
    // would count as copies of each other.
    if (!verdict.game.empty()) {
        Statement first("SELECT id, name FROM runs WHERE game = ?1 AND status = ?2 AND id <> ?3 ORDER BY id LIMIT 1");
        // The lowest verified id decides. Say runs 5 and 9 are one game and 9 was verified first:
        // when 5 comes, 9 is not below 5, so 9 is demoted and its reason names 5. Had 5 been
        // verified first, 9 would be stored as its copy.
        if (first.Bind(1, verdict.game).Bind(2, verified).Bind(3, id).Row() && first.Int(0) < id) {
            stored = {first.Int(0), first.Text(1)};
        } else {
            // Copies submitted after this run but verified before it give it their place.
            Statement mine("SELECT name FROM runs WHERE id = ?1");
            const std::string name = mine.Bind(1, id).Row() ? mine.Text(0) : "";
            Statement demote("UPDATE runs SET status = ?1, reason = ?2, replay = NULL WHERE game = ?3 AND status = ?4 AND id > ?5");
            demote.Bind(1, rejected).Bind(2, CopyReason(name, id)).Bind(3, verdict.game).Bind(4, verified).Bind(5, id).Done();
        }
    }
    if (stored.copyOf) {
        Statement store("UPDATE runs SET status = ?1, reason = ?2, replay = NULL, game = ?3, checked = ?4 WHERE id = ?5");
        store.Bind(1, rejected).Bind(2, CopyReason(stored.firstName, stored.copyOf)).Bind(3, verdict.game);
        store.Bind(4, now).Bind(5, id).Done();
    } else {
        Statement store(
            "UPDATE runs SET status = ?1, score = ?2, stage = ?3, ending "
            "= ?4, frames = ?5, checked = ?6, game = ?7 WHERE id = ?8");
        store.Bind(1, verified).Bind(2, static_cast<int64_t>(verdict.score));
        store.Bind(3, std::string(1, verdict.stage)).Bind(4, verdict.ending).Bind(5, static_cast<int64_t>(verdict.frames));
        store.Bind(6, now).Bind(7, verdict.game).Bind(8, id).Done();
    }
    Execute("COMMIT", ignored);
    return stored;
}

// Drops the replay but keeps the digest, by which InsertRun knows the same bytes when they come
// again.
void MarkRejected(int64_t id, const std::string& reason, int64_t now) {
    std::lock_guard<std::mutex> hold(storeLock);
    Statement store(
        "UPDATE runs SET status = ?1, reason = ?2, replay = NULL, "
        "checked = ?3 WHERE id = ?4");
    store.Bind(1, static_cast<int64_t>(RunStatus::Rejected)).Bind(2, reason).Bind(3, now).Bind(4, id).Done();
}

}  // namespace

const RunStoreBackend& SqliteRunStore() {
    // Filled by position, so the order must match the fields of RunStoreBackend. Being static, the
    // table outlives the call that returns it.
    static const RunStoreBackend functions = {
        Open,         Close,       LockedSchemaVersion, InsertRun, SelectQueueFigures, InsertRejectedRun, SelectRun,
        SelectReplay, SelectBoard, CountVerified, SelectPlayerRuns, ClaimRun,  Requeue,           MarkVerified, MarkRejected};
    return functions;
}
