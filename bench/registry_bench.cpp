// Filling the content registry from the cached sample content, as every start does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/content/data_service.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"
#include "engine/util/json_record.h"

namespace {

// Times how long the registry takes to read the content documents. Content() unpacks or reads the
// eight documents once and keeps their text in memory, and ManyCategories() builds its long list
// from that text, also once. The benchmarks fetch the text before their loops start, so disk work
// and unzipping stay out of the timings. Each reports bytes processed as well, so runs over texts
// of different length can be compared by rate.
struct CachedContent {
  std::string categories, psychology, notifications, articles, music, pictures, translations, voices;
};

// The documents as they lie in the cache after a start in English.
const CachedContent& Content() {
  static const CachedContent content = [] {
    const std::string served = std::string(ORVESSA_CONTENT_DIR) + "/data/700/";
    const auto cache = std::filesystem::temp_directory_path() / "orvessa-registry-bench";
    // Clears what an interrupted run may have left, so the texts come from the archives unpacked
    // now.
    std::filesystem::remove_all(cache);
    auto unpack = [&](const std::string& archive, const std::string& folder) {
      engine::ExtractZip(served + archive, (cache / folder).string());
      return engine::ReadFile((cache / folder / "en.json").string());
    };
    CachedContent c;
    c.categories = unpack("en.zip", "");
    c.psychology = unpack("psychology/en.zip", "psychology");
    c.notifications = unpack("notifications/en.zip", "notifications");
    c.articles = unpack("articles/en.zip", "articles");
    c.music = engine::ReadFile(served + "music.json");
    c.pictures = engine::ReadFile(served + "pictures.json");
    c.translations = engine::ReadFile(served + "translations/en.json");
    c.voices = engine::ReadFile(served + "voices/en.json");
    // The strings hold the full text by now, so the unpacked files are no longer needed.
    std::filesystem::remove_all(cache);
    return c;
  }();
  return content;
}

void BM_FillRegistry(benchmark::State& state) {
  const auto& c = Content();
  for (auto _ : state) {
    // A new registry for each pass, so every pass fills an empty one; its construction and
    // destruction are timed too.
    app::DataService registry;
    registry.SetArticlesObject(c.articles);
    registry.SetMusicObject(c.music);
    registry.SetNotificationsObject(c.notifications);
    registry.SetPictureObject(c.pictures);
    registry.SetPsychologyObject(c.psychology);
    registry.SetCategoriesObject(c.categories);
    registry.SetTranslationsObject(c.translations);
    registry.SetVoicesObject(c.voices);
    benchmark::DoNotOptimize(registry.categories().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(c.categories.size() + c.psychology.size() + c.notifications.size() +
                                               c.articles.size() + c.music.size() + c.pictures.size() +
                                               c.translations.size() + c.voices.size()));
}
BENCHMARK(BM_FillRegistry)->Unit(benchmark::kMicrosecond);

void BM_ParseCategories(benchmark::State& state) {
  const auto& c = Content();
  // One registry serves every pass, so unlike in BM_FillRegistry its construction is not timed.
  app::DataService registry;
  for (auto _ : state) registry.SetCategoriesObject(c.categories);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.categories.size()));
}
BENCHMARK(BM_ParseCategories)->Unit(benchmark::kMicrosecond);

// The sample's categories repeated under new ids until there are 1,000 (1.3 MB), as
// scripts/bench-process serves them for a long catalogue.
const std::string& ManyCategories() {
  static const std::string text = [] {
    // The list must hold at least one category, because its size is the divisor that picks the
    // next one to copy.
    const auto sample = engine::Json::parse(Content().categories).at("categories");
    engine::Json document;
    auto& categories = document["categories"];
    for (std::size_t i = 0; i < 1000; ++i) {
      // A copy, so the sample stays as it was for later rounds. With a sample of 30, i = 31 takes
      // category 1 and appends "_31" to its id; the running number keeps the repeated ids apart.
      auto category = sample[i % sample.size()];
      category["id"] = category["id"].get<std::string>() + "_" + std::to_string(i);
      category["name"] = category["name"].get<std::string>() + " " + std::to_string(i);
      categories.push_back(std::move(category));
    }
    return document.dump();
  }();
  return text;
}

// The registry's reader, which fills the records straight from the text.
void BM_ParseManyCategories(benchmark::State& state) {
  const auto& text = ManyCategories();
  for (auto _ : state) benchmark::DoNotOptimize(app::DataService::ParseCategories(text).data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseManyCategories)->Unit(benchmark::kMicrosecond);

// The same text through the JSON library's tree, beside it.
void BM_ParseManyCategoriesThroughTree(benchmark::State& state) {
  // The same text and the same byte count as in BM_ParseManyCategories, so the two rates compare
  // directly.
  const auto& text = ManyCategories();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::FromJsonText<app::CategoriesObject>(text).categories.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseManyCategoriesThroughTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
