#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Literal placeholders such as "{{CDN_BASE}}" and their values, filled into a text in one pass.
class PlaceholderTable {
 public:
  // A name begins with "{{"; throws std::invalid_argument otherwise. A name set again takes the new value.
  void Set(const std::string& name, const std::string& value);

  // Every occurrence of a name, left to right, is replaced by its value; values are not searched
  // again, and anything that is no name (an unknown "{{X}}") stays as it is. Linear in the text.
  std::string Fill(std::string_view text) const;

 private:
  using Entry = std::pair<std::string, std::string>;
  static constexpr std::string_view Opening = "{{";

  // Calls `onName(position, entry)` for each name in the text, left to right.
  template <typename OnName>
  void ForEachName(std::string_view text, OnName onName) const;

  // Longest name first, so where one name begins another the longer one wins.
  std::vector<Entry> entries;
};

}  // namespace server
