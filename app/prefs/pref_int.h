#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// One integer key of the preference store with its default.
class PrefInt {
 public:
  PrefInt(std::string key, int defaultValue) : key(std::move(key)), defaultValue(defaultValue) {}

  int Get() const;
  void Set(int data) const;
  // Sets several keys with one flush of the store; each is on disk when it returns.
  static void SetTogether(const std::vector<std::pair<const PrefInt*, int>>& values);
  bool IsAvailable() const;
  void Erase() const;

  const std::string key;
  const int defaultValue;
};

// One text key of the preference store; absent reads as none.
class PrefString {
 public:
  explicit PrefString(std::string key) : key(std::move(key)) {}

  std::optional<std::string> Get() const;
  void Set(const std::string& data) const;
  // The text that is the pieces one after another, stored in them: a piece
  // that is as stored costs no write (KeyValueStore::SetStringInPieces).
  void SetInPieces(const std::vector<std::string_view>& pieces) const;
  bool IsAvailable() const;
  void Erase() const;

  const std::string key;
};

}  // namespace app
