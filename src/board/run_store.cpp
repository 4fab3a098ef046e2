// run_store.cpp -- the run store's calls, passed on to the database it opened.
#include "board/run_store.h"

#include <atomic>
#include <ctime>

#include "board/run_store_backend.h"

namespace {

const RunStoreBackend *backend = nullptr;
std::atomic<uint64_t> changes{0};

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

} // namespace

const char *RunStatusName(RunStatus status) {
  switch (status) {
  case RunStatus::Verified:
    return "verified";
  case RunStatus::Rejected:
    return "rejected";
  default:
    return "pending";
  }
}

bool IsPostgresAddress(const std::string &where) {
  return where.rfind("postgresql://", 0) == 0 ||
         where.rfind("postgres://", 0) == 0;
}

std::string StoreAddressForLog(const std::string &where) {
  if (!IsPostgresAddress(where))
    return where;
  // postgresql://USER:PASSWORD@HOST/NAME?password=... : neither password shown
  std::string shown = where;
  const size_t scheme = shown.find("://") + 3;
  const size_t at = shown.find('@', scheme);
  const size_t colon = shown.find(':', scheme);
  if (at != std::string::npos && colon < at)
    shown.replace(colon + 1, at - colon - 1, "***");
  const size_t query = shown.find('?');
  if (query != std::string::npos)
    shown = shown.substr(0, query) + "?...";
  return shown;
}

bool OpenRunStore(const std::string &where, std::string &error) {
  const RunStoreBackend &chosen =
      IsPostgresAddress(where) ? PostgresRunStore() : SqliteRunStore();
  if (!chosen.open(where, error))
    return false;
  backend = &chosen;
  return true;
}

void CloseRunStore() {
  if (backend)
    backend->close();
  backend = nullptr;
}

uint64_t RunStoreChanges() { return changes.load(); }

int RunStoreSchemaVersion() { return backend ? backend->schemaVersion() : 0; }

bool AddRun(const std::string &replay, const std::string &name,
            const std::string &version, const std::string &submitter,
            int64_t now, AddedRun &added, std::string &error) {
  const bool stored = backend->addRun(ReplayDigest(replay), replay, name,
                                      version, submitter, now, added, error);
  ++changes;
  return stored;
}

bool ReadQueueFigures(const std::string &submitter, const std::string &name,
                      QueueFigures &figures) {
  return backend->queueFigures(submitter, name, figures);
}

bool AddRejectedRun(const std::string &name, const std::string &version,
                    const std::string &reason, int64_t now, int64_t &id,
                    std::string &error) {
  const bool stored =
      backend->addRejectedRun(name, version, reason, now, id, error);
  ++changes;
  return stored;
}

bool FindRun(int64_t id, RunRecord &run) { return backend->findRun(id, run); }

bool ReadRunReplay(int64_t id, std::string &replay) {
  return backend->readRunReplay(id, replay);
}

std::vector<RunRecord> BoardRuns(int limit, int offset, int64_t since) {
  return backend->boardRuns(limit, offset, since);
}

int64_t VerifiedRunCount() { return backend->verifiedRunCount(); }

std::vector<RunRecord> PlayerRuns(const std::string &name, bool latestFirst,
                                  int limit) {
  return backend->playerRuns(name, latestFirst, limit);
}

bool ClaimPendingRun(int64_t &id, int &tries, std::string &replay) {
  return backend->claimPendingRun(Now(), id, tries, replay);
}

int RequeueRun(int64_t id, int64_t retryAt, bool countTry) {
  return backend->requeueRun(id, retryAt, countTry);
}

std::string CopyReason(const std::string &firstName, int64_t firstId) {
  return "already on the board as " + firstName + " (run " +
         std::to_string(firstId) + ")";
}

StoredVerdict StoreVerified(int64_t id, const ReplayVerdict &verdict,
                            int64_t now) {
  const StoredVerdict stored = backend->storeVerified(id, verdict, now);
  ++changes;
  return stored;
}

void StoreRejected(int64_t id, const std::string &reason, int64_t now) {
  backend->storeRejected(id, reason, now);
  ++changes;
}
