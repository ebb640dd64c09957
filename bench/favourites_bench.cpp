// Whole-process figures of the favourites and the user record, each beside its
// floor in the same run: the real application under its automation driver
// against the real stand-in server, with records generated into data folders.
//   - warm start to the main page's first frames with 20,000 favourites,
//     beside the same start with a small record (target under 1.5 times);
//   - a favourite tap on the listening screen (adding, then removing, which
//     saves) and leaving the listening (the longest frame of the leave), with
//     20,000 favourites and with 14 months of progress in 1,000 categories
//     (an 18 MB record), beside the small record; targets under 100 ms;
//   - the save's floor: the key-value store's put of the same text.
// The content is the served sample content with ten more categories of 2,000
// phrases each, so that 20,000 favourites all name phrases that exist.
// Prints each figure with its target, "OVER TARGET" on a miss, and exits 1
// when any figure misses.
//
// usage: orvessa_favourites_bench CONTENT_DIR WORK_DIR [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/state/app_user_settings.h"
#include "engine/store/key_value_store.h"
#include "engine/util/json_record.h"
#include "support/app_process.h"
#include "support/server_process.h"
#include "support/zip_entry.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using testsupport::AppProcess;

constexpr int BenchCategories = 10;
constexpr int BenchPhrases = 2000;
constexpr const char* RecordKey = "AppUserSettings";
constexpr const char* FirstTile = "//CategoryBlock";
constexpr const char* InfoPanel = "//CategoryInfoPanel";

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string BenchCategoryId(int c) { return "en_bench_" + std::to_string(c); }

using testsupport::ReadZipEntry;
using testsupport::WriteZip;

// The served content with the bench categories appended to the English document.
void MakeContent(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  const fs::path archive = to / "data" / "700" / "en.zip";
  json document = json::parse(ReadZipEntry(archive, "en.json"));
  const json model = document.at("categories").at(0);
  for (int c = 0; c < BenchCategories; ++c) {
    json category = model;
    category["id"] = BenchCategoryId(c);
    category["name"] = "Bench " + std::to_string(c);
    category["default_category"] = false;
    json phrases = json::array();
    for (int p = 0; p < BenchPhrases; ++p) {
      phrases.push_back("I am the phrase " + std::to_string(p) + " of the bench category " + std::to_string(c));
    }
    category["phrases"] = std::move(phrases);
    document["categories"].push_back(std::move(category));
  }
  WriteZip(archive, "en.json", document.dump());
}

// Consecutive days from 1 January 2025, as the progress stores them.
std::string Date(int day) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{year{2025} / January / 1} + days{day}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()) % 100);
  return text;
}

void AddProgress(app::AppUserSettings& record, const std::string& prefix, int categories, int days) {
  for (int c = 0; c < categories; ++c) {
    app::ProgressCategory category;
    category.id = prefix + std::to_string(c);
    category.total = 40 + c % 10;
    for (int d = 0; d < days; ++d) category.dailyProgresses.push_back({Date(d), {}, 1 + (c * 7 + d * 3) % 45});
    record.progress.categories.push_back(std::move(category));
  }
}

// A record in use: some progress and 40 favourites among the sample
// categories, none in the first one, where the listening is opened: so the
// first tap on the listening screen adds a favourite and the second removes it.
app::AppUserSettings SmallRecord(const json& realCategories) {
  app::AppUserSettings record;
  record.inner_user_id = "5eed0000-4e2b-4c1a-9f3d-0000a11ce000";
  AddProgress(record, "en_history_", 10, 90);
  const std::size_t others = realCategories.size() - 1;
  for (std::size_t f = 0; f < 40; ++f) {
    const json& category = realCategories.at(1 + f % others);
    record.favorites.phrases.push_back(category.at("id").get<std::string>() + "." + std::to_string(f / others + 2) +
                                       "." + category.at("default_voice").get<std::string>());
  }
  return record;
}

app::AppUserSettings ManyFavourites(const json& realCategories, const std::string& voice) {
  app::AppUserSettings record = SmallRecord(realCategories);
  for (int c = 0; c < BenchCategories; ++c) {
    for (int p = 0; p < BenchPhrases; ++p) {
      record.favorites.phrases.push_back(BenchCategoryId(c) + "." + std::to_string(p) + "." + voice);
    }
  }
  return record;
}

app::AppUserSettings MonthsOfProgress(const json& realCategories) {
  app::AppUserSettings record = SmallRecord(realCategories);
  AddProgress(record, "en_year_", 1000, 425);
  return record;
}

struct Scenario {
  std::string name;
  app::AppUserSettings record;
  std::string recordText;
  fs::path dataDir;
};

struct Figures {
  std::vector<double> warmStart, tapAdd, tapRemove, leaveLongest, leaveTotal;
};

bool Landed(AppProcess& app) {
  const json answer = app.Call("listening");
  return answer.contains("follower") && answer.at("follower").is_object() &&
         answer.at("follower").value("isGameStarted", false);
}

void Expect(const json& answer, const std::string& what) {
  if (!answer.value("ok", false)) throw std::runtime_error(what + ": " + answer.dump());
}

double TimedMs(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return Ms(start, Clock::now());
}

// One process: the warm start, a listening of the first tile, three favourite
// taps (add, remove, add) and the leave.
void RunOnce(const std::string& executable, const testsupport::ServerProcess& server, const Scenario& scenario,
             const std::string& firstCategory, Figures& figures) {
  AppProcess app(executable);
  const auto start = Clock::now();
  app.Start({server.AppUrl(), server.CdnUrl(), scenario.dataDir.string(), {"--system-language", "en"}});
  Expect(app.WaitFor({{"scene", "MainScene"}}, 60), "the main scene");
  Expect(app.Send({{"cmd", "frames"}, {"n", 2}}), "the first frames");
  figures.warmStart.push_back(Ms(start, Clock::now()));

  app.Send({{"cmd", "advance"}, {"seconds", 1.5}});
  Expect(app.Send({{"cmd", "tap"}, {"path", FirstTile}}), "a tap on the first tile");
  Expect(app.WaitFor({{"object", InfoPanel}}), "the category sheet");
  app.Send({{"cmd", "advance"}, {"seconds", 0.8}});
  Expect(app.Send({{"cmd", "tap"}, {"text", "Start listening"}}), "the start button");
  for (int i = 0; i < 240 && !Landed(app); ++i) app.Send({{"cmd", "advance"}, {"seconds", 0.25}});
  if (!Landed(app)) throw std::runtime_error("the marker did not land");
  if (app.Call("listening").value("category", "") != firstCategory) {
    throw std::runtime_error("the first tile is not " + firstCategory);
  }
  if (app.WaitFor({{"object", "//GamePlayTutorial"}}, 0.2).value("ok", false)) {
    app.Send({{"cmd", "key"}, {"key", "back"}});
    Expect(app.WaitFor({{"gone", "//GamePlayTutorial"}}), "the tutorial put away");
  }
  app.Send({{"cmd", "advance"}, {"seconds", 0.5}});

  const json tap = {{"cmd", "tap"}, {"name", "FavoritesButton"}};
  figures.tapAdd.push_back(TimedMs([&] { Expect(app.Send(tap), "the favourite button"); }));
  app.Send({{"cmd", "advance"}, {"seconds", 0.3}});
  figures.tapRemove.push_back(TimedMs([&] { Expect(app.Send(tap), "the favourite button again"); }));
  app.Send({{"cmd", "advance"}, {"seconds", 0.3}});
  Expect(app.Send(tap), "the favourite button a third time");
  app.Send({{"cmd", "advance"}, {"seconds", 0.3}});

  // The back key's frame and the fly-out after it, frame by frame.
  double longest = TimedMs([&] { Expect(app.Send({{"cmd", "key"}, {"key", "back"}}), "the back key"); });
  double total = longest;
  for (int i = 0; i < 90; ++i) {
    const double frame = TimedMs([&] { app.Send({{"cmd", "frames"}, {"n", 1}}); });
    longest = std::max(longest, frame);
    total += frame;
  }
  figures.leaveLongest.push_back(longest);
  figures.leaveTotal.push_back(total);
  app.Stop();
}

// The floor of a save: the store's put of the same text, in the same folder.
double PutFloorMs(const fs::path& dataDir, int runs) {
  engine::KeyValueStore::Open((dataDir / "prefs.sqlite").string());
  const std::string text = engine::KeyValueStore::Instance().GetString(RecordKey);
  // The store holds the record before the change, as it does at a save: one
  // byte apart (the store writes nothing for a value it already holds).
  std::string before = text;
  if (!before.empty()) before[before.size() / 2] = before[before.size() / 2] == '1' ? '2' : '1';
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    engine::KeyValueStore::Instance().SetString(RecordKey, before);
    times.push_back(TimedMs([&] { engine::KeyValueStore::Instance().SetString(RecordKey, text); }));
  }
  engine::KeyValueStore::Close();
  return Median(times);
}

// The record as the application stores it after a save (in pieces), so a run's saves find it
// as they would on a device in use, not in the whole form of earlier versions.
void StoreRecord(const fs::path& dataDir, const app::AppUserSettings& record) {
  engine::KeyValueStore::Open((dataDir / "prefs.sqlite").string());
  const engine::JsonPieces pieces = engine::ToJsonPieces(record);
  engine::KeyValueStore::Instance().SetStringInPieces(RecordKey, pieces.Views());
  // The welcome questionnaire was put away on an earlier start.
  engine::KeyValueStore::Instance().SetString("welcomePollingState", "true");
  engine::KeyValueStore::Close();
}

bool verdictOk = true;

void Report(const std::string& what, double value, const std::string& beside, double limit, const std::string& target) {
  std::printf("%-62s %9.1f ms  %s  (target %s)%s\n", what.c_str(), value, beside.c_str(), target.c_str(),
              value < limit ? "" : "  OVER TARGET");
  if (value >= limit) verdictOk = false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR WORK_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  const fs::path servedContent = argv[1];
  const fs::path work = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string executable = AppProcess::DefaultExecutable();
  try {
    fs::create_directories(work);
    const fs::path content = work / "content";
    MakeContent(servedContent, content);
    const json realCategories =
        json::parse(ReadZipEntry(servedContent / "data" / "700" / "en.zip", "en.json")).at("categories");
    const std::string voice = realCategories.at(0).at("default_voice");

    testsupport::ServerProcess server;
    server.Start({"--content", content.string()});

    std::vector<Scenario> scenarios{
        {"small record", SmallRecord(realCategories), {}, work / "data-small"},
        {"20,000 favourites", ManyFavourites(realCategories, voice), {}, work / "data-favourites"},
        {"14 months of progress in 1,000 categories", MonthsOfProgress(realCategories), {}, work / "data-year"}};
    for (auto& scenario : scenarios) scenario.recordText = engine::ToJsonText(scenario.record);
    for (const auto& scenario : scenarios) {
      fs::remove_all(scenario.dataDir);
      // The first start fills the cache and chooses the language; every later one is a warm start.
      const std::string first = executable + " --headless --system-language en --server " + server.AppUrl() +
                                " --cdn " + server.CdnUrl() + " --data-dir " + scenario.dataDir.string() +
                                " >/dev/null 2>&1";
      if (std::system(first.c_str()) != 0) throw std::runtime_error("the first start failed: " + first);
      StoreRecord(scenario.dataDir, scenario.record);
    }

    std::vector<Figures> figures(scenarios.size());
    for (int run = 0; run < runs; ++run) {
      for (std::size_t s = 0; s < scenarios.size(); ++s) {
        // The record as generated: the taps of the run before changed it.
        StoreRecord(scenarios[s].dataDir, scenarios[s].record);
        RunOnce(executable, server, scenarios[s], realCategories.at(0).at("id"), figures[s]);
      }
    }
    // More warm starts alone, the small record's and the favourites' taking
    // turns, so a busy machine sways both alike.
    for (int run = 0; run < 2 * runs; ++run) {
      for (std::size_t s = 0; s < 2; ++s) {
        AppProcess app(executable);
        const auto start = Clock::now();
        app.Start({server.AppUrl(), server.CdnUrl(), scenarios[s].dataDir.string(), {"--system-language", "en"}});
        Expect(app.WaitFor({{"scene", "MainScene"}}, 60), "the main scene");
        Expect(app.Send({{"cmd", "frames"}, {"n", 2}}), "the first frames");
        figures[s].warmStart.push_back(Ms(start, Clock::now()));
        app.Stop();
      }
    }
    const double putFloor = PutFloorMs(scenarios[2].dataDir, runs);

    std::printf(
        "medians of %d runs (warm starts: of %d); record sizes: small %.0f kB, 20,000 favourites %.0f kB, 14 months "
        "%.1f MB\n",
        runs, 3 * runs, static_cast<double>(scenarios[0].recordText.size()) / 1024,
        static_cast<double>(scenarios[1].recordText.size()) / 1024,
        static_cast<double>(scenarios[2].recordText.size()) / 1048576);
    const Figures& small = figures[0];
    const Figures& many = figures[1];
    const Figures& year = figures[2];
    char beside[96];
    const double startRatio = Median(many.warmStart) / Median(small.warmStart);
    std::snprintf(beside, sizeof beside, "small record %.1f ms, ratio %.2f", Median(small.warmStart), startRatio);
    std::printf("%-62s %9.1f ms  %s  (target ratio < 1.5)%s\n",
                "warm start to the main page's first frames, 20,000 favourites", Median(many.warmStart), beside,
                startRatio < 1.5 ? "" : "  OVER TARGET");
    if (startRatio >= 1.5) verdictOk = false;

    for (const auto* f : {&many, &year}) {
      const std::string which = f == &many ? "20,000 favourites" : "18 MB record";
      std::snprintf(beside, sizeof beside, "small record %.1f ms", Median(small.tapAdd));
      Report("favourite tap, adding, " + which, Median(f->tapAdd), beside, 100, "< 100 ms");
      std::snprintf(beside, sizeof beside, "small record %.1f ms", Median(small.tapRemove));
      if (f == &year) std::snprintf(beside, sizeof beside, "store put of the same text %.1f ms", putFloor);
      Report("favourite tap, removing (one save), " + which, Median(f->tapRemove), beside, 100, "< 100 ms");
      std::snprintf(beside, sizeof beside, "small record %.1f ms, fly-out total %.1f ms", Median(small.leaveLongest),
                    Median(f->leaveTotal));
      if (f == &year) {
        std::snprintf(beside, sizeof beside, "store put of the same text %.1f ms, small record %.1f ms", putFloor,
                      Median(small.leaveLongest));
      }
      Report("leaving a listening, longest frame, " + which, Median(f->leaveLongest), beside, 100, "< 100 ms");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "favourites bench: %s\n", e.what());
    return 2;
  }
  return verdictOk ? 0 : 1;
}
