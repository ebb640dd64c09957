/*
 * Keeps the names sorted by length and fills a text by copying the stretches between names and
 * putting values in their place. Set keeps that order, which Fill relies on when it takes the
 * first entry that matches.
 */
#include "placeholder_table.h"

#include <algorithm>
#include <stdexcept>

namespace server {

void PlaceholderTable::Set(const std::string& name, const std::string& value) {
  if (!name.starts_with(Opening)) {
    throw std::invalid_argument("A placeholder name begins with \"{{\": " + name);
  }
  const auto same =
      std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; });
  if (same != entries.end()) {
    // The name and its length stay the same, so no new sort is needed.
    same->second = value;
    return;
  }
  entries.emplace_back(name, value);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string PlaceholderTable::Fill(std::string_view text) const {
  std::string filled;
  filled.reserve(text.size());
  std::size_t copied = 0;
  // Only where "{{" begins can a name begin; the few names are tried there.
  for (auto at = text.find(Opening); at != std::string_view::npos;) {
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& candidate) {
      return text.substr(at).starts_with(candidate.first);
    });
    if (entry == entries.end()) {
      // One step, not two, because openings can overlap: in "{{{A}}" the name "{{A}}" fails at 0
      // and matches at 1, which leaves one "{" in front of the value.
      at = text.find(Opening, at + 1);
      continue;
    }
    filled.append(text.substr(copied, at - copied));
    filled.append(entry->second);
    // Everything before `copied` is already in `filled` or replaced; the search goes on in the
    // source text, behind the name.
    copied = at + entry->first.size();
    at = text.find(Opening, copied);
  }
  filled.append(text.substr(copied));
  return filled;
}

}  // namespace server
