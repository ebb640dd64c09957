#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/my_phrase_category_item.h"
#include "app/state/settings_properties.h"
#include "engine/util/json_fields.h"

namespace app {

// One questionnaire answer; the first one answers the gender question.
struct PollingAnswer {
  std::string id;
  std::string value;
  JSON_FIELDS(id, value)
};

struct MyPhraseItem {
  std::string id;
  std::string phrase;
  std::string categoryId;
  bool active = true;
  JSON_FIELDS(id, phrase, categoryId, active)
};

// The own phrases of one UI language.
struct MyPhrasesContainer {
  std::string language;
  std::vector<MyPhraseItem> phraseItems;
  std::vector<MyPhraseCategoryItem> categories;
  JSON_FIELDS(language, phraseItems, categories)
};

struct DailyProgress {
  std::string date;  // "dd-MM-yy"
  std::vector<std::int32_t> phrases;
  std::int32_t total = 0;
  JSON_FIELDS(date, phrases, total)

  // A non-empty list of heard indices becomes its number of distinct indices
  // (replacing the earlier total) and is emptied; an empty list changes nothing.
  void RecalculateTotals();
};

struct ProgressCategory {
  std::string id;
  std::vector<DailyProgress> dailyProgresses;
  std::vector<std::int32_t> totalProgress;
  std::int32_t total = 0;
  JSON_FIELDS(id, dailyProgresses, totalProgress, total)
  // Stored apart: a year of days in a thousand categories makes a long record
  // of which one listening changes one category.
  JSON_PIECE()

  // Records one heard phrase in the category and in the day (created when missing).
  void AddNewPhraseIndex(std::int32_t indexPhrase, const std::string& date);
  // The entry of the day ("dd-MM-yy"), appended with total 0 when missing. The
  // reference holds until the next entry is added.
  DailyProgress& GetDailyProgressByDate(const std::string& date);
  // As DailyProgress::RecalculateTotals, for the category's own list.
  void RecalculateTotals();
};

struct ProgressCollection {
  std::vector<ProgressCategory> categories;
  bool IsContains(const std::string& categoryId) const;
  // First index whose id equals, or -1.
  int IndexOfProgressCategory(const std::string& categoryId) const;
  // Condenses every category and then each of its days, so the stored record
  // holds totals and empty lists.
  void ConvertCountsToTotal();
  JSON_FIELDS(categories)
};

// Favourite phrases as point codes, in the order they were added.
struct FavoriteContainer {
  std::vector<std::string> phrases;
  JSON_FIELDS(phrases)
  // Stored apart from the progress before it: a tap changes only this piece (and what follows).
  JSON_PIECE()
};

struct BlackListCategory {
  std::string category_id;
  std::vector<std::int32_t> phrases;
  JSON_FIELDS(category_id, phrases)
};

struct BlackListContainer {
  std::vector<BlackListCategory> categories;
  JSON_FIELDS(categories)
};

// Reminder choices; 1 means on.
struct NotificationSettings {
  int isDailyReminder = 1;
  std::string dailyReminderTime = "14:00";
  int isMorning = 1;
  std::string morningTime = "09:00";
  int isEvening = 1;
  std::string eveningTime = "20:00";
  JSON_FIELDS(isDailyReminder, dailyReminderTime, isMorning, morningTime, isEvening, eveningTime)
};

// Everything the user builds up, stored whole on the device and, for a
// signed-in user, on the server.
struct AppUserSettings {
  std::string id;  // profile id from the server; empty while signed out
  std::string inner_user_id;
  std::string apple_user_id;
  std::string google_user_id;
  std::string vk_user_id;
  std::string yandex_user_id;
  std::string name;
  std::string email;
  std::vector<std::string> pinned_categories;
  std::vector<PollingAnswer> polling_result;
  std::vector<MyPhrasesContainer> user_phrases;
  SettingsProperties settings;
  ProgressCollection progress;
  FavoriteContainer favorites;
  BlackListContainer black_list;
  NotificationSettings notifications;
  JSON_FIELDS(id, inner_user_id, apple_user_id, google_user_id, vk_user_id, yandex_user_id, name, email,
              pinned_categories, polling_result, user_phrases, settings, progress, favorites, black_list, notifications)

  // The questionnaire's own-phrases category in the container of the stored
  // language; none when either is missing.
  const MyPhraseCategoryItem* pollingUserPhrasesCategory() const;
};

}  // namespace app
