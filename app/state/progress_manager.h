#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"

namespace app {

// Which phrases of which category were heard on which day, and the category
// percentages made of it. The record is the current user's, so it travels with
// the user record; heard phrases count towards a percentage after the next Save.
class ProgressManager : public engine::Component, public engine::SingleInstance<ProgressManager> {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // The current user's progress record.
  ProgressCollection& container();

  // One phrase of the category was heard now (by the local wall clock). Kept in memory only.
  void UpdateProgress(const std::string& categoryId, std::int32_t phraseId);
  // Condenses the heard lists into totals and saves the user record, also to the server.
  void Save();

  // Both create and append the entry when it is missing. The reference holds
  // until the next entry is added.
  ProgressCategory& GetProgressByCategory(const std::string& categoryId);
  DailyProgress& GetDailyProgressByCategory(const std::string& categoryId, TimePoint date);

  float getPhrasesCategoryPercent(const std::string& categoryId, std::int32_t phrasesCount);
  float getThreeDaysCategoryPercent(const std::string& categoryId, std::int32_t phrasesCount);
  int getTotalProgressPercentage(const std::string& categoryId, std::int32_t phrasesCount);

  std::int32_t GetProgressCountTotal(const std::string& categoryId);
  std::int32_t GetProgressCountToday(const std::string& categoryId);

  // The local calendar day of the moment as "dd-MM-yy".
  static std::string FormatDate(TimePoint date);
  // The same time of day `days` calendar days earlier; calendar days, so a
  // daylight-saving change never skips or repeats a day.
  static TimePoint DaysBefore(TimePoint date, int days);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Stands in when no user record exists, so callers never reach a dangling record.
  ProgressCollection detached_;
};

}  // namespace app
