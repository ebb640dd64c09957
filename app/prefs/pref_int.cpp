/*
 * Reads and writes single preference keys through the shared key-value store. The objects hold
 * just the key, and for integers a default, so each call goes to the store and nothing is cached
 * here.
 */
#include "app/prefs/pref_int.h"

#include "engine/store/key_value_store.h"

namespace app {
namespace {
engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }
}  // namespace

// The default stands only for an absent key; a key of another type gives 0, whatever the default
// is.
int PrefInt::Get() const {
  auto value = Store().Get(key);
  if (!value) return defaultValue;
  // A key holding text reads as the store's absent integer.
  if (auto* i = std::get_if<std::int64_t>(&*value)) return static_cast<int>(*i);
  return 0;
}

void PrefInt::Set(int data) const {
  Store().SetInt(key, data);
  Store().Save();
}

// The pointers are dereferenced unchecked, so none may be null.
void PrefInt::SetTogether(const std::vector<std::pair<const PrefInt*, int>>& values) {
  std::vector<std::pair<std::string, int>> entries;
  entries.reserve(values.size());
  for (const auto& [pref, data] : values) entries.emplace_back(pref->key, data);
  Store().SetInts(entries);
}

bool PrefInt::IsAvailable() const { return Store().HasKey(key); }

// Calls no Save itself, unlike Set.
void PrefInt::Erase() const { Store().DeleteKey(key); }

std::optional<std::string> PrefString::Get() const {
  auto value = Store().Get(key);
  if (!value) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&*value)) return *s;
  // A key that holds something other than text reads as empty text, which keeps it distinct from
  // an absent one.
  return std::string();
}

void PrefString::Set(const std::string& data) const {
  Store().SetString(key, data);
  Store().Save();
}

void PrefString::SetInPieces(const std::vector<std::string_view>& pieces) const {
  Store().SetStringInPieces(key, pieces);
}

bool PrefString::IsAvailable() const { return Store().HasKey(key); }

void PrefString::Erase() const { Store().DeleteKey(key); }

}  // namespace app
