/*
 * Runs SQL on one SQLite connection and hands back rows as text. Execute and Query both take the
 * mutex and leave the work to Run, which prepares, binds, steps and finalizes one statement.
 * Failures are thrown as runtime_error with SQLite's message. The mutex is recursive so that the
 * work given to InTransaction, which already holds it, can call them too.
 */
#include "database.h"

#include <stdexcept>

namespace server {

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
    // A failed open usually still leaves a handle that must be closed. Its message is copied
    // first, as it belongs to the handle.
    sqlite3_close(handle);
    throw std::runtime_error("cannot open the database '" + path + "': " + message);
  }
  // A lock held by another connection is waited for, up to 5 seconds, before a statement fails as
  // busy.
  sqlite3_busy_timeout(handle, 5000);
}

Database::~Database() { sqlite3_close(handle); }

std::int64_t Database::Execute(const std::string& sql, const std::vector<std::string>& values) {
  std::lock_guard lock(mutex);
  Run(sql, values);
  // Read under the same lock, so no other thread's insert comes between. After a statement that
  // inserts nothing it is still the rowid of an earlier insert, or 0.
  return sqlite3_last_insert_rowid(handle);
}

std::vector<Database::Row> Database::Query(const std::string& sql, const std::vector<std::string>& values) {
  std::lock_guard lock(mutex);
  return Run(sql, values);
}

std::vector<Database::Row> Database::Run(const std::string& sql, const std::vector<std::string>& values) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(handle));
  }
  std::vector<Row> rows;
  int status = SQLITE_OK;
  for (std::size_t i = 0; i < values.size() && status == SQLITE_OK; ++i) {
    // Parameters count from 1, so values[0] goes to the first one. Each value is bound as text,
    // and SQLite takes its own copy. A failed bind ends this loop and skips the stepping below.
    status = sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                               SQLITE_TRANSIENT);
  }
  while (status == SQLITE_OK || status == SQLITE_ROW) {
    status = sqlite3_step(statement);
    if (status == SQLITE_ROW) {
      Row row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // NULL comes back as an empty string, so callers cannot tell the two apart. The byte count
        // keeps text with NUL characters whole.
        row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                              : std::string());
      }
      rows.push_back(std::move(row));
    }
  }
  // Copied before finalize, which may change the connection's message.
  const std::string message = sqlite3_errmsg(handle);
  sqlite3_finalize(statement);
  if (status != SQLITE_DONE) {
    throw std::runtime_error("database: " + message);
  }
  return rows;
}

}  // namespace server
