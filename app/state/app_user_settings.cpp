/*
 * Bookkeeping of the user record: the heard phrases, and the lookup of the questionnaire's
 * own-phrases category. Hearing a phrase appends its index to the day's list and to the
 * category's; ConvertCountsToTotal later shrinks these lists to plain counts. Lookups are linear
 * and take the first match.
 */
#include "app/state/app_user_settings.h"

#include <algorithm>
#include <set>

#include "app/prefs/prefs_service.h"

namespace app {
namespace {

// The number of distinct indices replaces total; an empty list keeps it.
void Condense(std::vector<std::int32_t>& heard, std::int32_t& total) {
  // Without this, a second pass over an already condensed list would set its total to 0.
  if (heard.empty()) return;
  // The set drops repeats: {3, 5, 3} gives a total of 2.
  total = static_cast<std::int32_t>(std::set<std::int32_t>(heard.begin(), heard.end()).size());
  heard.clear();
}

}  // namespace

void DailyProgress::RecalculateTotals() { Condense(phrases, total); }

void ProgressCategory::RecalculateTotals() { Condense(totalProgress, total); }

DailyProgress& ProgressCategory::GetDailyProgressByDate(const std::string& date) {
  auto day = std::find_if(dailyProgresses.begin(), dailyProgresses.end(),
                          [&](const DailyProgress& d) { return d.date == date; });
  if (day != dailyProgresses.end()) return *day;
  dailyProgresses.push_back(DailyProgress{date, {}, 0});
  return dailyProgresses.back();
}

void ProgressCategory::AddNewPhraseIndex(std::int32_t indexPhrase, const std::string& date) {
  // Repeats are stored as they come, in both lists; they drop out when the lists are condensed.
  GetDailyProgressByDate(date).phrases.push_back(indexPhrase);
  totalProgress.push_back(indexPhrase);
}

bool ProgressCollection::IsContains(const std::string& categoryId) const {
  return IndexOfProgressCategory(categoryId) >= 0;
}

int ProgressCollection::IndexOfProgressCategory(const std::string& categoryId) const {
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (categories[i].id == categoryId) return static_cast<int>(i);
  }
  return -1;
}

void ProgressCollection::ConvertCountsToTotal() {
  for (auto& category : categories) {
    category.RecalculateTotals();
    for (auto& day : category.dailyProgresses) day.RecalculateTotals();
  }
}

// The result points into user_phrases, so it holds only until the containers or their categories
// change.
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
