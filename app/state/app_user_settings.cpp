#include "app/state/app_user_settings.h"

#include <algorithm>
#include <set>

#include "app/state/prefs_service.h"

namespace app {
namespace {

template <class Entry>
void RecalculateTotals(Entry& entry, std::vector<std::int32_t>& heard) {
  if (heard.empty()) return;
  entry.total = static_cast<std::int32_t>(std::set<std::int32_t>(heard.begin(), heard.end()).size());
  heard.clear();
}

}  // namespace

void ProgressCollection::ConvertCountsToTotal() {
  for (auto& category : categories) {
    RecalculateTotals(category, category.totalProgress);
    for (auto& day : category.dailyProgresses) RecalculateTotals(day, day.phrases);
  }
}

const MyPhraseCategoryItem* AppUserSettings::pollingUserPhrasesCategory() const {
  const auto language = PrefsService::GetLanguage();
  if (!language) return nullptr;
  auto container = std::find_if(user_phrases.begin(), user_phrases.end(),
                                [&](const MyPhrasesContainer& c) { return c.language == *language; });
  if (container == user_phrases.end()) return nullptr;
  auto category = std::find_if(container->categories.begin(), container->categories.end(),
                               [](const MyPhraseCategoryItem& c) { return c.pollingCategory; });
  return category == container->categories.end() ? nullptr : &*category;
}

}  // namespace app
