#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/json_fields.h"

namespace app {

// The UI texts of one language: one text per key. The document is one JSON
// object whose keys are these names; keys it lacks stay absent.
class Translations {
 public:
  static constexpr std::size_t KeyCount = 263;
  static const std::array<std::string_view, KeyCount>& Keys();

  // The text of a key in the registry's current translations, or the fallback
  // when the key is unknown, no translations are loaded or the document lacks
  // it; none when the fallback is empty too. An empty text stays empty.
  static std::optional<std::string> GetFieldValue(std::string_view fieldName, std::string_view fallback = {});
  static std::vector<std::string> TranscriptionsList();
  static std::vector<std::string> GetFieldsNameAsArray() { return TranscriptionsList(); }
  static int GetKeyIndexByPhrase(std::string_view fieldName);

  const std::optional<std::string>& Value(std::size_t index) const { return values_[index]; }
  std::optional<std::string> Value(std::string_view key) const;
  void SetValue(std::string_view key, std::string text);

  friend void to_json(engine::Json& j, const Translations& t);
  friend void from_json(const engine::Json& j, Translations& t);

 private:
  std::array<std::optional<std::string>, KeyCount> values_;
};

}  // namespace app
