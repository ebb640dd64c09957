// Saving the user record after a change and loading it at start, each beside
// its floor in the same run: the store's put of the same text (so the save's
// own cost is its serialising), or the text read from the store and parsed
// once. The store is a real SQLite
// file in a temporary folder, so a save includes its flush to disk. Manager
// and floor are timed alternately in every iteration, so both see the same
// disk and caches. "ms" and "floor_ms" are their medians (the Time column is
// the manager's mean; CPU time covers both), "ratio" is ms / floor_ms (target
// at most 1.5). The history runs vary only the days of progress;
// "ns_per_entry" is ms over the number of daily entries, so it stays flat, or
// falls as the fixed part is spread, while the cost grows linearly.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/files/files.h"
#include "engine/store/key_value_store.h"
#include "engine/util/json_record.h"

namespace {

using app::AppUserSettings;
using Clock = std::chrono::steady_clock;

const std::string RecordKey = "AppUserSettings";

struct Shape {
  int categories;
  int days;
  int favourites;
  int ownPhrases;
};

constexpr Shape Typical{10, 90, 40, 20};
constexpr Shape Heavy{50, 1095, 500, 300};
// A year and two months of progress in 1,000 categories: 18 MB.
constexpr Shape Huge{1000, 425, 500, 300};

std::string CategoryId(int i) { return "en_category_" + std::to_string(i); }

// Consecutive days from 1 January 2022, as the progress stores them.
std::string Date(int day) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{year{2022} / January / 1} + days{day}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()) % 100);
  return text;
}

std::string Guid(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-4e2b-4c1a-9f3d-%012x", 0x5eed0000u + static_cast<unsigned>(i),
                0xa11ce000u + static_cast<unsigned>(i));
  return text;
}

// A record as the store holds it after a save: totals only, no heard lists.
AppUserSettings MakeRecord(const Shape& shape) {
  AppUserSettings record;
  record.inner_user_id = Guid(0);
  record.pinned_categories = {CategoryId(0), CategoryId(1), CategoryId(2)};
  for (const char* id : {"question_gender", "question_age", "question_improvement", "question_goals",
                         "question_obstacles", "question_development"}) {
    record.polling_result.push_back({id, std::string("answer_of_") + id});
  }
  record.settings.gender = "female";
  record.settings.selectedPictureUrl = "https://cdn.example.org/pictures/forest_morning.jpg";

  for (int c = 0; c < shape.categories; ++c) {
    app::ProgressCategory category;
    category.id = CategoryId(c);
    category.total = 40 + c % 10;
    category.dailyProgresses.reserve(static_cast<std::size_t>(shape.days));
    for (int d = 0; d < shape.days; ++d) {
      app::DailyProgress day;
      day.date = Date(d);
      day.total = 1 + (c * 7 + d * 3) % 45;
      category.dailyProgresses.push_back(std::move(day));
    }
    record.progress.categories.push_back(std::move(category));
  }

  for (int f = 0; f < shape.favourites; ++f) {
    record.favorites.phrases.push_back(CategoryId(f % shape.categories) + "." + std::to_string(f / shape.categories) +
                                       ".en_allison");
  }
  for (int c = 0; c < std::min(shape.categories, 5); ++c) {
    record.black_list.categories.push_back({CategoryId(c), {3, 8, 13, 21}});
  }

  app::MyPhrasesContainer own;
  own.language = "en";
  for (int c = 0; c < 3; ++c) {
    own.categories.push_back({Guid(1000 + c), "My category " + std::to_string(c), true, c == 0, c});
  }
  for (int p = 0; p < shape.ownPhrases; ++p) {
    own.phraseItems.push_back({Guid(2000 + p),
                               "I am calm, focused and kind to myself, today and every day " + std::to_string(p),
                               own.categories[static_cast<std::size_t>(p % 3)].id, p % 7 != 0});
  }
  record.user_phrases.push_back(std::move(own));
  return record;
}

std::size_t Entries(const AppUserSettings& record) {
  std::size_t n = 0;
  for (const auto& category : record.progress.categories) n += category.dailyProgresses.size();
  return n;
}

// The store file and the data folder the manager reads, for the whole run.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-user-record-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    engine::SetPersistentDataPath(path_);
    engine::KeyValueStore::Open(path_ + "/prefs.db");
  }
  ~Folder() {
    engine::KeyValueStore::Close();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Times op and floor alternately (which runs first swaps every iteration);
// the benchmark's own time is op's. `untimed` runs before each of the two.
void Paired(benchmark::State& state, const std::function<void()>& op, const std::function<void()>& floor,
            std::size_t entries, std::size_t bytes, const std::function<void()>& untimed = {}) {
  std::vector<double> opTimes, floorTimes;
  bool opFirst = true;
  for (auto _ : state) {
    double opTime = 0, floorTime = 0;
    auto timed = [&untimed](const std::function<void()>& f) {
      if (untimed) untimed();
      const auto start = Clock::now();
      f();
      return Seconds(start, Clock::now());
    };
    if (opFirst) {
      opTime = timed(op);
      floorTime = timed(floor);
    } else {
      floorTime = timed(floor);
      opTime = timed(op);
    }
    opFirst = !opFirst;
    opTimes.push_back(opTime);
    floorTimes.push_back(floorTime);
    state.SetIterationTime(opTime);
  }
  const double opMedian = Median(opTimes);
  const double floorMedian = Median(floorTimes);
  state.counters["ms"] = opMedian * 1e3;
  state.counters["floor_ms"] = floorMedian * 1e3;
  state.counters["ratio"] = floorMedian > 0 ? opMedian / floorMedian : 0;
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["kB"] = static_cast<double>(bytes) / 1024;
  if (entries > 0) {
    state.counters["ns_per_entry"] = opMedian * 1e9 / static_cast<double>(entries);
    state.counters["floor_ns_per_entry"] = floorMedian * 1e9 / static_cast<double>(entries);
  }
}

void Save(benchmark::State& state, const Shape& shape) {
  Folder folder;
  app::AppUserSettingsManager manager;
  manager.data = MakeRecord(shape);
  const std::string text = engine::ToJsonText(manager.data);
  Paired(
      state, [&] { manager.SaveUserData(false); },
      [&] { engine::KeyValueStore::Instance().SetString(RecordKey, text); }, Entries(manager.data), text.size(),
      // The store skips writing a value it already holds: each save writes the record anew.
      [] { engine::KeyValueStore::Instance().DeleteKey(RecordKey); });
}

// A save after one change (a day's count in one category), the record stored as the
// save before left it; beside the store's put of the whole text over the text before.
void SaveOneChange(benchmark::State& state, const Shape& shape) {
  Folder folder;
  app::AppUserSettingsManager manager;
  manager.data = MakeRecord(shape);
  manager.SaveUserData(false);
  auto& day = manager.data.progress.categories[manager.data.progress.categories.size() / 2].dailyProgresses[0];
  std::string text = engine::ToJsonText(manager.data);
  engine::KeyValueStore::Instance().SetString("floor", text);
  std::int32_t count = 0;
  Paired(
      state, [&] { manager.SaveUserData(false); }, [&] { engine::KeyValueStore::Instance().SetString("floor", text); },
      Entries(manager.data), text.size(),
      // A new count each time, so both write a change.
      [&] {
        day.total = 100 + ++count;
        text = engine::ToJsonText(manager.data);
      });
}

void Load(benchmark::State& state, const Shape& shape) {
  Folder folder;
  const AppUserSettings record = MakeRecord(shape);
  const std::string text = engine::ToJsonText(record);
  engine::KeyValueStore::Instance().SetString(RecordKey, text);
  app::AppUserSettingsManager manager;
  Paired(
      state, [&] { manager.Initiate(); },
      [&] {
        const auto parsed =
            engine::FromJsonText<AppUserSettings>(engine::KeyValueStore::Instance().GetString(RecordKey));
        benchmark::DoNotOptimize(parsed.progress.categories.data());
      },
      Entries(record), text.size());
}

Shape WithHistory(int days) {
  Shape shape = Heavy;
  shape.days = days;
  return shape;
}

void BM_SaveUserData_Typical(benchmark::State& state) { Save(state, Typical); }
void BM_SaveUserData_Heavy(benchmark::State& state) { Save(state, Heavy); }
void BM_SaveUserData_18MB(benchmark::State& state) { Save(state, Huge); }
void BM_SaveUserData_18MB_OneChange(benchmark::State& state) { SaveOneChange(state, Huge); }
void BM_LoadAtStart_Typical(benchmark::State& state) { Load(state, Typical); }
void BM_LoadAtStart_Heavy(benchmark::State& state) { Load(state, Heavy); }
void BM_SaveUserData_History(benchmark::State& state) { Save(state, WithHistory(static_cast<int>(state.range(0)))); }
void BM_LoadAtStart_History(benchmark::State& state) { Load(state, WithHistory(static_cast<int>(state.range(0)))); }

BENCHMARK(BM_SaveUserData_Typical)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUserData_Heavy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUserData_18MB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUserData_18MB_OneChange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAtStart_Typical)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAtStart_Heavy)->UseManualTime()->Unit(benchmark::kMillisecond);
// Days of history in each of 50 categories, the rest of the record as the heavy one.
BENCHMARK(BM_SaveUserData_History)->Arg(90)->Arg(365)->Arg(1095)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAtStart_History)->Arg(90)->Arg(365)->Arg(1095)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
