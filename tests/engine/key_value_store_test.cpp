/*
 * Tests the key-value store against a real SQLite file in a temporary folder. The store is reached
 * through static Open, Close and Instance, so tests close and reopen it whenever a value has to
 * come from the file and not from memory. Some tests go behind its back with their own SQLite
 * connection, to build a file in another journal mode or to look at row numbers. FileSizeLimit
 * makes writes fail for the length of a scope, which shows both that failures leave old values
 * intact and that some calls write nothing.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "file_size_limit.h"
#include "temp_folder.h"

namespace {

using engine::KeyValueStore;
using namespace std::string_literals;

// Each test starts with an open, empty store and may close it midway, but must open it again
// before calling Store(), because Instance throws while no store is open.
class KeyValueStoreTest : public testing::Test {
 protected:
  void SetUp() override { KeyValueStore::Open(path_); }
  void TearDown() override { KeyValueStore::Close(); }
  // Asks for the instance on each call instead of keeping a reference, so it stays right after a
  // Close and Open within one test.
  KeyValueStore& Store() { return KeyValueStore::Instance(); }

  // Must stay declared before path_, which is built from it. TearDown closes the store before
  // either member is destroyed.
  TempFolder dir_;
  std::string path_ = dir_ / "prefs/store.db";  // the folder does not exist yet
};

TEST_F(KeyValueStoreTest, AbsentAndWrongTypeReadsYieldTheAbsentValue) {
  Store().SetInt("count", 7);
  Store().SetString("name", "Ada");
  EXPECT_FALSE(Store().HasKey("never"));
  EXPECT_EQ(Store().Get("never"), std::nullopt);
  EXPECT_EQ(Store().GetInt("never"), 0);
  EXPECT_EQ(Store().GetInt("never", -1), -1);
  EXPECT_EQ(Store().GetString("never", "none"), "none");
  // A value of the other type counts as absent: "Ada" read as an integer gives 0, or the caller's
  // -1, and no error. The last two lines of the test show that such reads leave the stored values
  // alone.
  EXPECT_EQ(Store().GetInt("name"), 0) << "text read as integer";
  EXPECT_EQ(Store().GetInt("name", -1), -1) << "text read as integer, with an absent value";
  EXPECT_EQ(Store().GetString("count"), "") << "integer read as text";
  EXPECT_EQ(Store().GetInt("count"), 7);
  EXPECT_EQ(Store().GetString("name"), "Ada");
}

TEST_F(KeyValueStoreTest, AKeyTakesTheTypeOfItsLastWrite) {
  Store().SetString("k", "text");
  Store().SetInt("k", -5);
  // Comparing whole Values checks the type as well as the content, so the integer is spelled as
  // std::int64_t to pick the right alternative.
  EXPECT_EQ(Store().Get("k"), KeyValueStore::Value(std::int64_t{-5}));
  Store().SetString("k", "");
  EXPECT_EQ(Store().Get("k"), KeyValueStore::Value(""s)) << "empty text is a value, not absence";
  EXPECT_TRUE(Store().HasKey("k"));
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
  Store().SetInt("a", 1);
  Store().SetInt("b", 2);
  Store().DeleteKey("a");
  // Deleting a key that was never stored is not an error and leaves the other keys alone.
  Store().DeleteKey("not there");
  EXPECT_EQ(Store().All(), (std::map<std::string, KeyValueStore::Value>{{"b", std::int64_t{2}}}));
  Store().DeleteAll();
  EXPECT_TRUE(Store().All().empty());
}

TEST_F(KeyValueStoreTest, HostileKeysAndValuesAreStoredVerbatim) {
  // The s suffix keeps all 8 characters of the key with the NUL; as a plain literal it would end
  // after "nul". The empty key and the pattern characters %_* must be ordinary keys too.
  const std::string keys[] = {"it's", "a\"b", "x'; DROP TABLE entries; --", "", "nul\0byte"s, "ключ", "%_*"};
  for (const auto& key : keys) Store().SetString(key, key + "'); --");
  KeyValueStore::Close();
  KeyValueStore::Open(path_);
  auto all = Store().All();
  // The seven keys are distinct, so a smaller count would mean that two of them had been merged.
  EXPECT_EQ(all.size(), std::size(keys));
  for (const auto& key : keys) EXPECT_EQ(Store().GetString(key), key + "'); --") << key;
  EXPECT_FALSE(Store().HasKey("nul")) << "a key is not cut at a NUL byte";
}

TEST_F(KeyValueStoreTest, EveryWriteIsOnDiskWhenTheCallReturns) {
  // Closed before the fork because an SQLite connection must not be carried into a child process.
  KeyValueStore::Close();
  // The child dies without closing anything, as a killed application would.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore::Open(path_);
    KeyValueStore::Instance().SetString("language", "fr");
    KeyValueStore::Instance().SetInt("version", 3);
    // "version" already holds 3 and stands between two new keys, so an unchanged entry must not
    // keep its neighbours from being written.
    KeyValueStore::Instance().SetInts({{"music", 4}, {"version", 3}, {"pictures", 5}});
    // Leaves without running destructors or exit handlers, so the store is not closed and the
    // child does not tear down the fixture whose folder the parent still uses.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Nothing was copied back into the store file: the values are read from its write-ahead log.
  EXPECT_TRUE(engine::FileExists(path_ + "-wal"));
  KeyValueStore::Open(path_);
  EXPECT_EQ(Store().GetString("language"), "fr");
  EXPECT_EQ(Store().GetInt("version"), 3);
  EXPECT_EQ(Store().GetInt("music"), 4);
  EXPECT_EQ(Store().GetInt("pictures"), 5);
}

// Stores written before the write-ahead log kept a rollback journal; such a file opens with its values.
TEST_F(KeyValueStoreTest, AStoreWrittenWithARollbackJournalKeepsItsValues) {
  KeyValueStore::Close();
  // SetUp has already made a store here. The log and shared-memory files go with it, so that
  // nothing of it is applied to the file built below.
  for (const char* suffix : {"", "-wal", "-shm"}) engine::RemoveFile(path_ + suffix);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // An integer row has kind 0 and fills ivalue, a text row has kind 1 and fills svalue; the other
  // column is NULL. There is no pieces table, so the store must also open a file without one.
  const char* sql =
      "PRAGMA journal_mode=DELETE;"
      "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, ivalue INTEGER, svalue TEXT, kind INTEGER NOT NULL);"
      "INSERT INTO entries VALUES ('language', NULL, 'de', 1), ('v7_startAppCount', 12, NULL, 0);";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  KeyValueStore::Open(path_);
  EXPECT_EQ(Store().GetString("language"), "de");
  EXPECT_EQ(Store().GetInt("v7_startAppCount"), 12);
  // Writing and reopening shows that the older file can be changed as well as read.
  Store().SetInt("v7_startAppCount", 13);
  KeyValueStore::Close();
  KeyValueStore::Open(path_);
  EXPECT_EQ(Store().GetInt("v7_startAppCount"), 13);
  EXPECT_EQ(Store().GetString("language"), "de");
}

TEST_F(KeyValueStoreTest, AGarbageFileIsMovedAsideAndAFreshStoreStarts) {
  KeyValueStore::Close();
  // Every byte is 0x5a, so the file lacks the header an SQLite database starts with.
  std::string garbage(4096, '\x5a');
  engine::WriteFileAtomic(path_, garbage);
  KeyValueStore::Open(path_);
  EXPECT_TRUE(Store().All().empty());
  Store().SetInt("fresh", 1);
  EXPECT_EQ(engine::ReadFile(path_ + ".corrupt"), garbage);
  EXPECT_TRUE(engine::Log::Contains(path_ + ".corrupt"));
  // The second opening must accept the fresh file; if it were set aside again, the value would be
  // gone.
  KeyValueStore::Close();
  KeyValueStore::Open(path_);
  EXPECT_EQ(Store().GetInt("fresh"), 1);
}

TEST_F(KeyValueStoreTest, AFailedWriteThrowsAndKeepsEarlierValues) {
  Store().SetString("kept", "yes");
  {
    // The limit is 65536 bytes and the value 1048576, so the write cannot fit. The limit ends with
    // the scope, and the write of "after" then shows that the store still works.
    FileSizeLimit limit(64 * 1024);
    EXPECT_THROW(Store().SetString("huge", std::string(1 << 20, 'h')), engine::Error);
  }
  EXPECT_FALSE(Store().HasKey("huge"));
  EXPECT_EQ(Store().GetString("kept"), "yes");
  Store().SetInt("after", 1);
  EXPECT_EQ(Store().GetInt("after"), 1);
}

// A value already stored is on disk as it is: writing it again writes and flushes nothing, so a screen that
// stores what it stored before does not wait for the disk.
TEST_F(KeyValueStoreTest, WritingTheValueAKeyHoldsTouchesNoFile) {
  Store().SetString("music", "calm.mp3");
  Store().SetInt("count", 3);
  int notified = 0;
  // Counts notifications over the four writes below: the two unchanged ones are told, the two that
  // throw are not, which gives 2.
  Store().onChanged = [&](const std::string&) { ++notified; };
  {
    FileSizeLimit limit(1);  // any write to a file fails now
    EXPECT_NO_THROW(Store().SetString("music", "calm.mp3"));
    EXPECT_NO_THROW(Store().SetInt("count", 3));
    EXPECT_THROW(Store().SetString("music", "rain.mp3"), engine::Error) << "a new value is written";
    EXPECT_THROW(Store().SetString("count", "3"), engine::Error) << "the same digits as text are a new value";
  }
  // The callback refers to a local of this test, while the store stays open until TearDown, so it
  // is removed first.
  Store().onChanged = nullptr;
  EXPECT_EQ(notified, 2) << "an unchanged write is still told";
  EXPECT_EQ(Store().GetString("music"), "calm.mp3");
  EXPECT_EQ(Store().GetInt("count"), 3);
}

// The row of each stored piece of a key, in order: a piece written again gets a new row.
std::vector<std::int64_t> PieceRows(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::vector<std::int64_t> rows;
  // A separate read-only connection looks at the table without going through the store or changing
  // anything. If the file cannot be opened, the list stays empty.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM pieces WHERE key = ?1 ORDER BY idx", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
  }
  // Called even after a failed open, since SQLite usually hands out a handle then too.
  sqlite3_close(db);
  return rows;
}

TEST_F(KeyValueStoreTest, ATextInPiecesReadsWholeAndRewritesOnlyThePiecesThatChanged) {
  const std::string big(300000, 'x');
  Store().SetString("record", "the whole text as an earlier version stored it");
  Store().SetStringInPieces("record", {"{head}", big, "[fav]", "{tail}"});
  EXPECT_EQ(Store().GetString("record"), "{head}" + big + "[fav]{tail}") << "what was stored whole is replaced";
  const auto rows = PieceRows(path_, "record");
  ASSERT_EQ(rows.size(), 4u);

  Store().SetStringInPieces("record", {"{head}", big, "[fav,new]", "{tail}"});
  const auto after = PieceRows(path_, "record");
  ASSERT_EQ(after.size(), 4u);
  // Equal row numbers mean a piece was left where it was. Only the third text changed, from
  // "[fav]" to "[fav,new]", so the 300000 characters beside it must not be written again.
  EXPECT_EQ((std::vector<bool>{after[0] == rows[0], after[1] == rows[1], after[2] == rows[2], after[3] == rows[3]}),
            (std::vector<bool>{true, true, false, true}))
      << "only the changed piece is written";
  {
    FileSizeLimit limit(1);  // any write to a file fails now
    EXPECT_NO_THROW(Store().SetStringInPieces("record", {"{head}", big, "[fav,new]", "{tail}"}))
        << "the same pieces write nothing";
  }

  // The two surplus pieces must go; left behind, they would make the value read
  // "{head}[][fav,new]{tail}".
  Store().SetStringInPieces("record", {"{head}", "[]"});
  EXPECT_EQ(Store().GetString("record"), "{head}[]") << "fewer pieces than before";
  EXPECT_EQ(PieceRows(path_, "record").size(), 2u);
  KeyValueStore::Close();
  KeyValueStore::Open(path_);
  EXPECT_EQ(Store().GetString("record"), "{head}[]") << "read back after reopening";
  EXPECT_EQ(Store().All().at("record"), KeyValueStore::Value("{head}[]"s));

  Store().SetString("record", "whole again");
  EXPECT_EQ(Store().GetString("record"), "whole again");
  EXPECT_TRUE(PieceRows(path_, "record").empty()) << "a plain write drops the pieces";
  Store().SetStringInPieces("record", {"a", "b"});
  Store().DeleteKey("record");
  EXPECT_FALSE(Store().HasKey("record"));
  EXPECT_TRUE(PieceRows(path_, "record").empty());
}

TEST_F(KeyValueStoreTest, AFailedWriteOfPiecesKeepsTheValueBefore) {
  Store().SetStringInPieces("record", {"a", "b"});
  {
    FileSizeLimit limit(64 * 1024);
    // The first piece is unchanged and the second is too large. Reading "ab" afterwards shows that
    // the old second piece was not lost in the attempt.
    EXPECT_THROW(Store().SetStringInPieces("record", {"a", std::string(1 << 20, 'h')}), engine::Error);
  }
  EXPECT_EQ(Store().GetString("record"), "ab");
  // Writes to the same key after the failure, so what the store takes to be stored must still
  // match the file.
  Store().SetStringInPieces("record", {"a", "c"});
  EXPECT_EQ(Store().GetString("record"), "ac");
}

// Does without the fixture, whose SetUp would open a store. Close must therefore accept that
// nothing is open.
TEST(KeyValueStore, InstanceThrowsWhenNotOpen) {
  KeyValueStore::Close();
  EXPECT_THROW(KeyValueStore::Instance(), engine::Error);
}

}  // namespace
