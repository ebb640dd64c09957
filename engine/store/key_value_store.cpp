#include "engine/store/key_value_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace engine {
namespace {

constexpr int KindInt = 0;
constexpr int KindText = 1;
// A text kept in the pieces table; the entry's ivalue is its whole size.
constexpr int KindPieces = 2;

std::unique_ptr<KeyValueStore>& Current() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

// One prepared statement, reset after each use so it never holds a read lock.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      throw Error(std::string("key-value store: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* Get() const { return stmt_; }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Returns true while rows come; throws on an error.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string message = sqlite3_errmsg(db_);
    Reset();
    throw Error("key-value store: " + message);
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class ResetGuard {
 public:
  explicit ResetGuard(Statement& s) : s_(s) {}
  ~ResetGuard() { s_.Reset(); }

 private:
  Statement& s_;
};

void Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw Error("key-value store: " + text);
  }
}

// One transaction: committed by Commit, rolled back when left without it.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT");
    open_ = false;
  }

 private:
  sqlite3* db_;
  bool open_ = true;
};

std::string ContainingFolder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

struct KeyValueStore::Impl {
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> select;
  std::unique_ptr<Statement> upsert;
  std::unique_ptr<Statement> remove;
  std::unique_ptr<Statement> removeAll;
  std::unique_ptr<Statement> selectAll;
  std::unique_ptr<Statement> selectPieces;
  std::unique_ptr<Statement> pieceHashes;
  std::unique_ptr<Statement> upsertPiece;
  std::unique_ptr<Statement> removePieces;
  std::unique_ptr<Statement> removePiecesFrom;
  std::unique_ptr<Statement> removeAllPieces;

  bool damaged = false;  // set when the integrity check fails

  ~Impl() { CloseDb(); }

  // Whether the last failure says the file is not a store of ours (as opposed to locked, unreadable, full).
  bool Unusable() const {
    if (damaged) return true;
    if (!db) return false;
    int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR;
  }

  void CloseDb() {
    select.reset();
    upsert.reset();
    remove.reset();
    removeAll.reset();
    selectAll.reset();
    selectPieces.reset();
    pieceHashes.reset();
    upsertPiece.reset();
    removePieces.reset();
    removePiecesFrom.reset();
    removeAllPieces.reset();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  void OpenDb(const std::string& path) {
    damaged = false;
    struct stat st {};
    const bool fresh = ::stat(path.c_str(), &st) != 0 || st.st_size == 0;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      CloseDb();
      throw Error("key-value store: cannot open " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db, 1);
    // The first statement reads the header, so a file that is not a database fails here. With a
    // write-ahead log and synchronous=FULL a commit is on disk after one flush of the log (a rollback
    // journal takes four and creates and deletes a file each time); a store written before in the
    // journal mode turns into this mode when opened.
    // A new file holds nothing to lose: its header is written without a rollback journal (a file
    // made, flushed twice with its folder and removed), and an interrupted first write leaves a file
    // that is set aside as unusable, for a fresh one.
    if (fresh) Exec(db, "PRAGMA journal_mode=MEMORY");
    Exec(db, "PRAGMA journal_mode=WAL");
    // A new store's tables go into the log unflushed: they hold nothing yet, a crash before the first
    // value loses only them (made again at the next opening), and that value's commit flushes the log
    // with them in it. The header above is flushed, so the log is never read against an empty file.
    if (fresh) Exec(db, "PRAGMA synchronous=OFF");
    // A large value (the user record) leaves no log of its size behind once it is copied in.
    Exec(db, "PRAGMA journal_size_limit=4194304");
    // One transaction for both tables, so a new store is made with one commit (and an existing one
    // writes nothing here).
    Exec(db,
         "BEGIN; CREATE TABLE IF NOT EXISTS entries ("
         "key TEXT PRIMARY KEY NOT NULL, ivalue INTEGER, svalue TEXT, kind INTEGER NOT NULL); "
         "CREATE TABLE IF NOT EXISTS pieces (key TEXT NOT NULL, idx INTEGER NOT NULL, size INTEGER NOT NULL, "
         "hash INTEGER NOT NULL, text TEXT NOT NULL, PRIMARY KEY (key, idx)); COMMIT");
    Exec(db, "PRAGMA synchronous=FULL");
    CheckIntegrity();
    select = Prepare("SELECT kind, ivalue, svalue FROM entries WHERE key = ?1");
    upsert = Prepare("INSERT OR REPLACE INTO entries (key, ivalue, svalue, kind) VALUES (?1, ?2, ?3, ?4)");
    remove = Prepare("DELETE FROM entries WHERE key = ?1");
    removeAll = Prepare("DELETE FROM entries");
    selectAll = Prepare("SELECT key, kind, ivalue, svalue FROM entries ORDER BY key");
    selectPieces = Prepare("SELECT text FROM pieces WHERE key = ?1 ORDER BY idx");
    pieceHashes = Prepare("SELECT idx, size, hash FROM pieces WHERE key = ?1");
    upsertPiece = Prepare("INSERT OR REPLACE INTO pieces (key, idx, size, hash, text) VALUES (?1, ?2, ?3, ?4, ?5)");
    removePieces = Prepare("DELETE FROM pieces WHERE key = ?1");
    removePiecesFrom = Prepare("DELETE FROM pieces WHERE key = ?1 AND idx >= ?2");
    removeAllPieces = Prepare("DELETE FROM pieces");
  }

  std::unique_ptr<Statement> Prepare(const char* sql) const { return std::make_unique<Statement>(db, sql); }

  void CheckIntegrity() {
    Statement check(db, "PRAGMA quick_check");
    std::string verdict;
    if (check.Step()) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
      verdict = text ? text : "";
    }
    check.Reset();
    damaged = verdict != "ok";
    if (damaged) throw Error("key-value store: damaged database (" + verdict + ")");
  }

  void Write(const std::string& key, const Value& value) {
    ResetGuard guard(*upsert);
    upsert->BindText(1, key);
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      sqlite3_bind_int64(upsert->Get(), 2, *number);
      sqlite3_bind_null(upsert->Get(), 3);
      sqlite3_bind_int(upsert->Get(), 4, KindInt);
    } else {
      sqlite3_bind_null(upsert->Get(), 2);
      upsert->BindText(3, std::get<std::string>(value));
      sqlite3_bind_int(upsert->Get(), 4, KindText);
    }
    upsert->Step();
    RemovePieces(key);
  }

  void RemovePieces(const std::string& key) {
    ResetGuard guard(*removePieces);
    removePieces->BindText(1, key);
    removePieces->Step();
  }

  // The value of the row at stmt, whose kind is in column kindColumn (ivalue and svalue follow).
  Value Read(sqlite3_stmt* stmt, int kindColumn, const std::string& key) {
    const int kind = sqlite3_column_int(stmt, kindColumn);
    if (kind == KindInt) return static_cast<std::int64_t>(sqlite3_column_int64(stmt, kindColumn + 1));
    if (kind == KindPieces) return Assemble(key, static_cast<std::size_t>(sqlite3_column_int64(stmt, kindColumn + 1)));
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, kindColumn + 2));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, kindColumn + 2)));
  }

  std::string Assemble(const std::string& key, std::size_t size) {
    ResetGuard guard(*selectPieces);
    selectPieces->BindText(1, key);
    std::string out;
    out.reserve(size);
    while (selectPieces->Step()) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(selectPieces->Get(), 0));
      if (text) out.append(text, static_cast<std::size_t>(sqlite3_column_bytes(selectPieces->Get(), 0)));
    }
    return out;
  }
};

KeyValueStore::KeyValueStore(const std::string& path) : impl(std::make_unique<Impl>()) {
  CreateDirectories(ContainingFolder(path));
  std::string reason;
  try {
    impl->OpenDb(path);
    return;
  } catch (const Error& e) {
    bool unusable = impl->Unusable();
    impl->CloseDb();
    // Only a file SQLite cannot make sense of is set aside; a locked or unreadable one is the caller's problem.
    if (!unusable) throw;
    reason = e.what();
  }
  std::string aside = path + ".corrupt";
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    throw Error("key-value store: cannot move " + path + " aside: " + std::strerror(errno));
  }
  // A journal left beside the damaged file would be replayed into the fresh one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  Log::Error("Key-value store " + path + " is not usable (" + reason + "); moved it to " + aside +
             " and started a fresh store");
  impl->OpenDb(path);
}

KeyValueStore::~KeyValueStore() = default;

void KeyValueStore::Open(const std::string& path) {
  Current().reset();
  Current().reset(new KeyValueStore(path));
}

void KeyValueStore::Close() { Current().reset(); }

KeyValueStore& KeyValueStore::Instance() {
  if (!Current()) throw Error("key-value store is not open");
  return *Current();
}

bool KeyValueStore::HasKey(const std::string& key) const { return Get(key).has_value(); }

int KeyValueStore::GetInt(const std::string& key, int absent) const {
  auto value = Get(key);
  if (!value) return absent;
  const auto* number = std::get_if<std::int64_t>(&*value);
  return number ? static_cast<int>(*number) : absent;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& absent) const {
  auto value = Get(key);
  if (!value) return absent;
  const auto* text = std::get_if<std::string>(&*value);
  return text ? *text : absent;
}

std::optional<KeyValueStore::Value> KeyValueStore::Get(const std::string& key) const {
  Statement& select = *impl->select;
  ResetGuard guard(select);
  select.BindText(1, key);
  if (!select.Step()) return std::nullopt;
  return impl->Read(select.Get(), 0, key);
}

// A key that already holds the value is on disk as it is: no write, and no
// flush for the caller to wait for.
void KeyValueStore::SetInt(const std::string& key, int value) {
  const auto current = Get(key);
  const auto* number = current ? std::get_if<std::int64_t>(&*current) : nullptr;
  if (!number || *number != value) {
    Transaction transaction(impl->db);
    impl->Write(key, std::int64_t{value});
    transaction.Commit();
  }
  if (onChanged) onChanged(key);
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  const auto current = Get(key);
  const auto* text = current ? std::get_if<std::string>(&*current) : nullptr;
  if (!text || *text != value) {
    Transaction transaction(impl->db);
    impl->Write(key, value);
    transaction.Commit();
  }
  if (onChanged) onChanged(key);
}

void KeyValueStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  std::vector<const std::pair<std::string, int>*> changed;
  for (const auto& entry : values) {
    const auto current = Get(entry.first);
    const auto* number = current ? std::get_if<std::int64_t>(&*current) : nullptr;
    if (!number || *number != entry.second) changed.push_back(&entry);
  }
  if (!changed.empty()) {
    Transaction transaction(impl->db);
    for (const auto* entry : changed) impl->Write(entry->first, std::int64_t{entry->second});
    transaction.Commit();
  }
  if (onChanged) {
    for (const auto& entry : values) onChanged(entry.first);
  }
}

void KeyValueStore::SetStringInPieces(const std::string& key, const std::vector<std::string_view>& pieces) {
  struct Stored {
    std::int64_t size = -1;
    std::int64_t hash = 0;
  };
  Transaction transaction(impl->db);
  std::vector<Stored> stored;
  {
    Statement& hashes = *impl->pieceHashes;
    ResetGuard guard(hashes);
    hashes.BindText(1, key);
    while (hashes.Step()) {
      const auto index = sqlite3_column_int64(hashes.Get(), 0);
      if (index < 0) continue;
      if (static_cast<std::uint64_t>(index) >= stored.size()) stored.resize(static_cast<std::size_t>(index) + 1);
      stored[static_cast<std::size_t>(index)] = {sqlite3_column_int64(hashes.Get(), 1),
                                                 sqlite3_column_int64(hashes.Get(), 2)};
    }
  }
  bool changed = false;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    const auto size = static_cast<std::int64_t>(piece.size());
    const auto hash = static_cast<std::int64_t>(std::hash<std::string_view>{}(piece));
    total += size;
    if (i < stored.size() && stored[i].size == size && stored[i].hash == hash) continue;
    Statement& upsert = *impl->upsertPiece;
    ResetGuard guard(upsert);
    upsert.BindText(1, key);
    sqlite3_bind_int64(upsert.Get(), 2, static_cast<std::int64_t>(i));
    sqlite3_bind_int64(upsert.Get(), 3, size);
    sqlite3_bind_int64(upsert.Get(), 4, hash);
    sqlite3_bind_text(upsert.Get(), 5, piece.data(), static_cast<int>(piece.size()), SQLITE_STATIC);
    upsert.Step();
    changed = true;
  }
  if (stored.size() > pieces.size()) {
    Statement& remove = *impl->removePiecesFrom;
    ResetGuard guard(remove);
    remove.BindText(1, key);
    sqlite3_bind_int64(remove.Get(), 2, static_cast<std::int64_t>(pieces.size()));
    remove.Step();
    changed = true;
  }
  // The entry says the value lies in pieces, and how long it is.
  bool entryHolds = false;
  {
    Statement& select = *impl->select;
    ResetGuard guard(select);
    select.BindText(1, key);
    entryHolds = select.Step() && sqlite3_column_int(select.Get(), 0) == KindPieces &&
                 sqlite3_column_int64(select.Get(), 1) == total;
  }
  if (!entryHolds) {
    Statement& upsert = *impl->upsert;
    ResetGuard guard(upsert);
    upsert.BindText(1, key);
    sqlite3_bind_int64(upsert.Get(), 2, total);
    sqlite3_bind_null(upsert.Get(), 3);
    sqlite3_bind_int(upsert.Get(), 4, KindPieces);
    upsert.Step();
    changed = true;
  }
  // Unchanged, it ends without a commit: nothing to flush.
  if (changed) transaction.Commit();
  if (onChanged) onChanged(key);
}

void KeyValueStore::DeleteKey(const std::string& key) {
  {
    Transaction transaction(impl->db);
    Statement& remove = *impl->remove;
    ResetGuard guard(remove);
    remove.BindText(1, key);
    remove.Step();
    impl->RemovePieces(key);
    transaction.Commit();
  }
  if (onChanged) onChanged(key);
}

void KeyValueStore::DeleteAll() {
  {
    Transaction transaction(impl->db);
    {
      ResetGuard guard(*impl->removeAll);
      impl->removeAll->Step();
    }
    ResetGuard guard(*impl->removeAllPieces);
    impl->removeAllPieces->Step();
    transaction.Commit();
  }
  if (onChanged) onChanged("");
}

// Every statement runs in its own transaction with synchronous=FULL, so its
// log entry is on disk before the call returns; there is nothing left to force.
void KeyValueStore::Save() {}

std::map<std::string, KeyValueStore::Value> KeyValueStore::All() const {
  Statement& all = *impl->selectAll;
  ResetGuard guard(all);
  std::map<std::string, Value> out;
  while (all.Step()) {
    auto key = reinterpret_cast<const char*>(sqlite3_column_text(all.Get(), 0));
    std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all.Get(), 0)));
    Value value = impl->Read(all.Get(), 1, name);
    out.emplace(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace engine
