/*
 * Records which phrases were heard per category and local calendar day, and turns the totals into
 * percentages. The data lives in the user settings record; a detached collection takes its place
 * while there is none, so callers always get a reference to work on. Days are identified by their
 * formatted date, which recording and reading must build alike through FormatDate. Categories are
 * created when first asked for, by the percentage queries too.
 */
#include "app/state/progress_manager.h"

#include <algorithm>
#include <ctime>

#include "app/state/app_user_settings_manager.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace app {
namespace {

// The previous days counted as recent besides today.
constexpr int RecentPreviousDays = 3;

// What one counted phrase is worth, 100 / N, in single precision. A category
// size of 0 or less would divide by zero, so it is worth nothing.
float PhraseWorth(std::int32_t phrasesCount) {
  if (phrasesCount <= 0) return 0.0f;
  // With 20 phrases, each counted one is worth 5 percent.
  return 100.0f / static_cast<float>(phrasesCount);
}

std::tm LocalTime(ProgressManager::TimePoint date) {
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  // The reentrant form fills the caller's own struct, so calls on other threads can't overwrite
  // the result.
  localtime_r(&t, &local);
  return local;
}

}  // namespace

void ProgressManager::Awake() { ClaimInstance(false); }

void ProgressManager::OnDestroy() { ReleaseInstance(); }

ProgressCollection& ProgressManager::container() {
  // Progress kept here is not moved into a record that appears later, and Save refuses to store
  // it.
  if (!AppUserSettingsManager::Instance) return detached_;
  return AppUserSettingsManager::Instance->data.progress;
}

std::string ProgressManager::FormatDate(TimePoint date) {
  const std::tm local = LocalTime(date);
  char text[16];
  // The date takes eight characters and a terminator, as in "05-03-24", so it fits the buffer. It
  // serves as the key of a day's entry: a changed format would no longer match days already
  // stored.
  std::strftime(text, sizeof text, "%d-%m-%y", &local);
  return text;
}

ProgressManager::TimePoint ProgressManager::DaysBefore(TimePoint date, int days) {
  std::tm local = LocalTime(date);
  // Noon of the earlier day: far from any daylight-saving change at night.
  local.tm_mday -= days;
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime decide whether daylight saving applies on the earlier day, which can differ from
  // the starting date.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

ProgressCategory& ProgressManager::GetProgressByCategory(const std::string& categoryId) {
  auto& progress = container();
  const int index = progress.IndexOfProgressCategory(categoryId);
  if (index >= 0) return progress.categories[static_cast<std::size_t>(index)];
  ProgressCategory category;
  category.id = categoryId;
  progress.categories.push_back(std::move(category));
  // The reference points into the category vector, so it is good only until another category is
  // added.
  return progress.categories.back();
}

DailyProgress& ProgressManager::GetDailyProgressByCategory(const std::string& categoryId, TimePoint date) {
  return GetProgressByCategory(categoryId).GetDailyProgressByDate(FormatDate(date));
}

void ProgressManager::UpdateProgress(const std::string& categoryId, std::int32_t phraseId) {
  GetProgressByCategory(categoryId).AddNewPhraseIndex(phraseId, FormatDate(engine::WallClock::Now()));
}

void ProgressManager::Save() {
  // Runs before the write, so that the saved record holds the totals converted from the counts.
  container().ConvertCountsToTotal();
  if (!AppUserSettingsManager::Instance) {
    engine::Log::Error("The progress cannot be saved: there is no user settings record");
    return;
  }
  AppUserSettingsManager::Instance->SaveUserData(true);
}

float ProgressManager::getPhrasesCategoryPercent(const std::string& categoryId, std::int32_t phrasesCount) {
  return PhraseWorth(phrasesCount) * static_cast<float>(GetProgressByCategory(categoryId).total);
}

float ProgressManager::getThreeDaysCategoryPercent(const std::string& categoryId, std::int32_t phrasesCount) {
  // Read once, so that all the days are counted back from the same moment even if midnight passes
  // during the loop.
  const TimePoint now = engine::WallClock::Now();
  float sum = 0.0f;
  for (int days = 0; days <= RecentPreviousDays; ++days) {
    const TimePoint day = days == 0 ? now : DaysBefore(now, days);
    // For 20 phrases with 6 counted on each of the four days, every day adds 30, the sum is 120
    // and the result is 40.
    sum += PhraseWorth(phrasesCount) * static_cast<float>(GetDailyProgressByCategory(categoryId, day).total);
  }
  // Four days summed over three on purpose: the numbers users have seen so far are made so.
  return std::min(sum / 3.0f, 100.0f);
}

int ProgressManager::getTotalProgressPercentage(const std::string& categoryId, std::int32_t phrasesCount) {
  const float recent = getThreeDaysCategoryPercent(categoryId, phrasesCount);
  const float phrases = getPhrasesCategoryPercent(categoryId, phrasesCount);
  // Both halves weigh the same and the cast drops the fraction: 40 recent and 25 overall make
  // 32.5, shown as 32.
  return static_cast<int>(0.5f * recent + 0.5f * phrases);
}

std::int32_t ProgressManager::GetProgressCountTotal(const std::string& categoryId) {
  return GetProgressByCategory(categoryId).total;
}

std::int32_t ProgressManager::GetProgressCountToday(const std::string& categoryId) {
  // Today means the device's local date, so the count starts again at local midnight.
  return GetDailyProgressByCategory(categoryId, engine::WallClock::Now()).total;
}

}  // namespace app
