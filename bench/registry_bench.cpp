// Filling the content registry from the cached sample content, as every start does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/content/data_service.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"

namespace {

struct CachedContent {
  std::string categories, psychology, notifications, articles, music, pictures, translations, voices;
};

// The documents as they lie in the cache after a start in English.
const CachedContent& Content() {
  static const CachedContent content = [] {
    const std::string served = std::string(ORVESSA_CONTENT_DIR) + "/data/700/";
    const auto cache = std::filesystem::temp_directory_path() / "orvessa-registry-bench";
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
    std::filesystem::remove_all(cache);
    return c;
  }();
  return content;
}

void BM_FillRegistry(benchmark::State& state) {
  const auto& c = Content();
  for (auto _ : state) {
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
  app::DataService registry;
  for (auto _ : state) registry.SetCategoriesObject(c.categories);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.categories.size()));
}
BENCHMARK(BM_ParseCategories)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
