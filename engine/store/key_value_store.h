#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Text and integer values under text keys, on SQLite in one file. Every write
// is durable when the call returns. A key of the other type reads as absent:
// the absent value given (0 or empty text by default), never an error.
class KeyValueStore {
 public:
  using Value = std::variant<std::int64_t, std::string>;

  // Opens (creating when needed) the store file. A file that is not a usable
  // store is moved aside to "<path>.corrupt" and a fresh store is started, with an error logged.
  static void Open(const std::string& path);
  static void Close();
  static KeyValueStore& Instance();  // throws engine::Error when not open

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int absent = 0) const;
  std::string GetString(const std::string& key, const std::string& absent = "") const;
  std::optional<Value> Get(const std::string& key) const;
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  // Several integers in one transaction: all of them are on disk when the call
  // returns (one flush for all), or none is written and it throws.
  void SetInts(const std::vector<std::pair<std::string, int>>& values);
  // A text kept in consecutive pieces, the value being their concatenation
  // (as Get and All return it): only the pieces that differ from the stored
  // ones are written, in one transaction, so a large value that changed in one
  // place costs a write of that piece. A piece of the same size and 64-bit hash
  // as the stored one counts as unchanged. Set, SetString or SetInt on the key
  // later replace the pieces.
  void SetStringInPieces(const std::string& key, const std::vector<std::string_view>& pieces);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Forces everything written so far to disk (writes already are; kept so callers can say "flush").
  void Save();
  std::map<std::string, Value> All() const;

  // Called with the key (empty for DeleteAll) once a change is on disk; lets
  // a test stop a run between two changes, where a kill could fall.
  std::function<void(const std::string& key)> onChanged;

  ~KeyValueStore();

 private:
  explicit KeyValueStore(const std::string& path);
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace engine
