/*
 * Keeps notifications and their channels in two SQLite tables, with each operation preparing,
 * binding and stepping its own short-lived Statement. A notification row starts at status 1 and
 * moves to 2 when ClaimDelivery wins it; Update and Due touch only rows still at 1. Processes
 * sharing the file are kept apart by SQLite's locks and by conditions in the SQL, not by state
 * held here. SQLite failures surface as engine::Error, and changes made between Begin and Commit
 * reach the file together.
 */
#include "platform/notification_schedule.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/error.h"
#include "engine/files/files.h"

namespace platform {
namespace {

// The message is the connection's latest error, so call this before anything else uses db.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw engine::Error("notification schedule: " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// One statement for one call, finalized on every way out.
class Statement {
 public:
  // When this throws, the destructor does not run; nothing leaks, as a failed prepare leaves stmt_
  // null.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the columns read below count from 0.
  Statement& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while rows come; throws on an error.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "step");
  }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked for after the text, as fetching the text may convert the value. A
    // NULL column reads as an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// ReadRow reads by position: a change of order here must be made there too.
constexpr const char* Columns = "id, channel, title, text, intent_data, fire_time, status";

ScheduledNotification ReadRow(const Statement& row) {
  ScheduledNotification n;
  n.id = static_cast<int>(row.Int(0));
  n.channel = row.Text(1);
  n.title = row.Text(2);
  n.text = row.Text(3);
  n.intentData = row.Text(4);
  n.fireTime = row.Int(5);
  n.status = static_cast<NotificationStatus>(row.Int(6));
  return n;
}

// "/a/b.sqlite" gives "/a" and "/b.sqlite" gives "/"; a bare file name gives "", which means no
// folder to create.
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct NotificationSchedule::Impl {
  sqlite3* db = nullptr;

  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
  }
};

NotificationSchedule::NotificationSchedule(const std::string& path) : impl_(std::make_unique<Impl>()) {
  if (const auto parent = ParentOf(path); !parent.empty()) engine::CreateDirectories(parent);
  struct stat st {};
  const bool fresh = ::stat(path.c_str(), &st) != 0 || st.st_size == 0;
  if (sqlite3_open_v2(path.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open usually still returns a handle, which carries the message and has to be
    // closed; it is null only when memory ran out.
    const std::string message = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
    sqlite3_close_v2(impl_->db);
    throw engine::Error("notification schedule: cannot open " + path + ": " + message);
  }
  try {
    // The delivery command and the application may touch the file at the same moment.
    sqlite3_busy_timeout(impl_->db, 2000);
    // A new file holds nothing to lose: its header is written without a rollback journal (a file
    // made, flushed twice with its folder and removed); an interrupted first write leaves a file
    // that is set aside as unusable, for a fresh one. Its outcome is not checked, as the other
    // process may have just made the file and switched it to the log.
    if (fresh) sqlite3_exec(impl_->db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
    // Opening does not read the file's content, so a file that is no database shows itself only in
    // these first statements.
    impl_->Exec("PRAGMA journal_mode=WAL");
    // With a write-ahead log, FULL flushes the log at each commit; NORMAL could lose the latest
    // commits in a power cut.
    impl_->Exec("PRAGMA synchronous=FULL");
    // Both tables in one transaction, so a new schedule is made with one commit.
    impl_->Exec(
        "BEGIN; "
        "CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, "
        "title TEXT NOT NULL, text TEXT NOT NULL, intent_data TEXT NOT NULL, fire_time INTEGER NOT NULL, "
        "status INTEGER NOT NULL); "
        "CREATE TABLE IF NOT EXISTS channels (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
        "description TEXT NOT NULL, importance INTEGER NOT NULL); COMMIT");
  } catch (const engine::Error& e) {
    // Read before the handle is closed. Closing is done by hand because a constructor that throws
    // never reaches its destructor, and Impl does not close db.
    const int code = sqlite3_errcode(impl_->db);
    sqlite3_close_v2(impl_->db);
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) throw Unusable(e.what());
    throw;
  }
}

NotificationSchedule::~NotificationSchedule() { sqlite3_close_v2(impl_->db); }

NotificationStatus NotificationSchedule::Status(int id) const {
  Statement select(impl_->db, "SELECT status FROM notifications WHERE id = ?1");
  select.Bind(1, id);
  return select.Step() ? static_cast<NotificationStatus>(select.Int(0)) : NotificationStatus::Unknown;
}

std::optional<ScheduledNotification> NotificationSchedule::Find(int id) const {
  Statement select(impl_->db, (std::string("SELECT ") + Columns + " FROM notifications WHERE id = ?1").c_str());
  select.Bind(1, id);
  if (!select.Step()) return std::nullopt;
  return ReadRow(select);
}

std::vector<ScheduledNotification> NotificationSchedule::All() const {
  Statement select(impl_->db, (std::string("SELECT ") + Columns + " FROM notifications ORDER BY id").c_str());
  std::vector<ScheduledNotification> all;
  while (select.Step()) all.push_back(ReadRow(select));
  return all;
}

// The status is written as 1 (Scheduled) whatever n.status says. A known id, even a delivered one,
// breaks the primary key and makes Step throw.
void NotificationSchedule::Schedule(const ScheduledNotification& n) {
  Statement insert(impl_->db,
                   "INSERT INTO notifications (id, channel, title, text, intent_data, fire_time, status) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)");
  insert.Bind(1, n.id).Bind(2, n.channel).Bind(3, n.title).Bind(4, n.text).Bind(5, n.intentData).Bind(6, n.fireTime);
  insert.Step();
}

void NotificationSchedule::Update(const ScheduledNotification& n) {
  Statement update(impl_->db,
                   "UPDATE notifications SET channel = ?2, title = ?3, text = ?4, intent_data = ?5, fire_time = ?6 "
                   "WHERE id = ?1 AND status = 1");
  update.Bind(1, n.id).Bind(2, n.channel).Bind(3, n.title).Bind(4, n.text).Bind(5, n.intentData).Bind(6, n.fireTime);
  update.Step();
  // No row matched: the id is unknown or already delivered. Rows rewritten with equal values still
  // count as changed.
  if (sqlite3_changes(impl_->db) != 1) {
    throw engine::Error("notification schedule: " + std::to_string(n.id) + " is not scheduled");
  }
}

void NotificationSchedule::Cancel(int id) {
  Statement remove(impl_->db, "DELETE FROM notifications WHERE id = ?1");
  remove.Bind(1, id);
  remove.Step();
}

// Only reads: the rows stay scheduled until ClaimDelivery marks them, so another process may be
// given the same list.
std::vector<ScheduledNotification> NotificationSchedule::Due(std::int64_t now) const {
  Statement select(impl_->db, (std::string("SELECT ") + Columns +
                               " FROM notifications WHERE status = 1 AND fire_time <= ?1 ORDER BY fire_time, id")
                                  .c_str());
  select.Bind(1, now);
  std::vector<ScheduledNotification> due;
  while (select.Step()) due.push_back(ReadRow(select));
  return due;
}

// Test and change are one statement, so one claimant wins. If two processes both read id 7 due at
// 100, the first update changes one row and the second finds status 2 and changes none. Had the
// notification been moved to 200 meanwhile, the old time would not match either.
bool NotificationSchedule::ClaimDelivery(int id, std::int64_t fireTime) {
  Statement claim(impl_->db, "UPDATE notifications SET status = 2 WHERE id = ?1 AND status = 1 AND fire_time = ?2");
  claim.Bind(1, id).Bind(2, fireTime);
  claim.Step();
  return sqlite3_changes(impl_->db) == 1;
}

std::optional<std::int64_t> NotificationSchedule::NextFireTime() const {
  Statement select(impl_->db, "SELECT MIN(fire_time) FROM notifications WHERE status = 1");
  // MIN over no rows still returns one row, holding NULL; without the null test an empty schedule
  // would report time 0.
  if (!select.Step() || select.IsNull(0)) return std::nullopt;
  return select.Int(0);
}

void NotificationSchedule::RegisterChannel(const NotificationChannel& channel) {
  // REPLACE deletes the old row and inserts a new one with a new rowid, so a channel registered
  // again moves to the end of Channels.
  Statement upsert(impl_->db,
                   "INSERT OR REPLACE INTO channels (id, name, description, importance) VALUES (?1, ?2, ?3, ?4)");
  upsert.Bind(1, channel.id).Bind(2, channel.name).Bind(3, channel.description).Bind(4, channel.importance);
  upsert.Step();
}

std::vector<NotificationChannel> NotificationSchedule::Channels() const {
  Statement select(impl_->db, "SELECT id, name, description, importance FROM channels ORDER BY rowid");
  std::vector<NotificationChannel> channels;
  while (select.Step()) {
    channels.push_back({select.Text(0), select.Text(1), select.Text(2), static_cast<int>(select.Int(3))});
  }
  return channels;
}

// IMMEDIATE takes the write lock here, so a wait for the other process, or its failure, comes
// before any change of the batch instead of midway.
void NotificationSchedule::Begin() { impl_->Exec("BEGIN IMMEDIATE"); }

void NotificationSchedule::Commit() { impl_->Exec("COMMIT"); }

void NotificationSchedule::Rollback() {
  // Some errors make SQLite roll back by itself; a ROLLBACK with no transaction open would then
  // fail and throw.
  if (!sqlite3_get_autocommit(impl_->db)) impl_->Exec("ROLLBACK");
}

}  // namespace platform
