#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// The server's SQLite file. Every statement is prepared and its values bound, never spliced
// into the text; one connection, guarded, since the listeners answer on many threads.
class Database {
 public:
  using Row = std::vector<std::string>;

  // An empty path opens a private temporary database that goes away with the server.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement; returns the rowid of the last insert.
  std::int64_t Execute(const std::string& sql, const std::vector<std::string>& values = {});
  std::vector<Row> Query(const std::string& sql, const std::vector<std::string>& values = {});
  // Runs `work` inside one transaction, rolled back if it throws.
  template <typename Work>
  void InTransaction(Work&& work) {
    // Held throughout so no other thread's statement lands inside the transaction.
    std::lock_guard lock(mutex);
    Execute("BEGIN IMMEDIATE");
    try {
      work();
    } catch (...) {
      Execute("ROLLBACK");
      throw;
    }
    Execute("COMMIT");
  }

 private:
  std::vector<Row> Run(const std::string& sql, const std::vector<std::string>& values);

  sqlite3* handle = nullptr;
  std::recursive_mutex mutex;
};

}  // namespace server
