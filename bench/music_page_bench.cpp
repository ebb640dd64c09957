// The music page at 460 x 959 on one core: one frame drawn whole with every
// track of the sample content listed and every track picture shown (from the
// picture cache, as after the first visit), and one frame of a track's player
// with its progress ring and its pulse. "budget" is the frame's share of
// 16.7 ms (60 frames per second); the target is under 0.25.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/content/content_records.h"
#include "app/content/data_service.h"
#include "app/pages/music_item.h"
#include "app/pages/music_listening_panel.h"
#include "app/pages/music_page.h"
#include "app/pages/pulse_rings.h"
#include "app/pages/remote_image.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"
#include "engine/render/cairo_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/util/json_record.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr double FrameBudgetSeconds = 1.0 / 60;
const std::string Served = ORVESSA_CONTENT_DIR;

void Report(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["budget"] =
      seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / FrameBudgetSeconds;
}

// The sample content's tracks, with their pictures already in the cache folder.
app::DataService& Registry() {
  static const std::unique_ptr<app::DataService> registry = [] {
    const auto folder = fs::temp_directory_path() / "orvessa-music-page-bench";
    fs::remove_all(folder);
    fs::create_directories(folder / app::RemoteImage::DefaultInnerPath);
    SetPersistentDataPath(folder.string());
    KeyValueStore::Open((folder / "prefs.db").string());
    std::string text = ReadFile(Served + "/data/700/music.json");
    const std::string placeholder = "{{CDN_BASE}}";
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
      text.replace(at, placeholder.size(), "http://127.0.0.1:1");
    }
    auto service = std::make_unique<app::DataService>();
    service->set_music(FromJsonText<app::MusicObject>(text).musics);
    for (const auto& music : service->music()) {
      const std::string name = music.image.substr(music.image.rfind('/') + 1);
      fs::copy_file(Served + "/assets/music/" + name, folder / app::RemoteImage::DefaultInnerPath / name);
    }
    return service;
  }();
  return *registry;
}

// The sky behind every page, the page area and the page, run until its list and pictures are shown.
app::MusicPage* ShowMusicPage() {
  app::DataService::Instance = &Registry();
  Time::SetMode(Time::Mode::Virtual);
  Screen::Set(460, 959, 160);
  SceneManager::Register("Bench", [](Scene& scene) {
    auto canvas = GameObject::Create("Canvas");
    canvas->rect = RectTransform::Stretch();
    canvas->AddComponent<Canvas>();
    auto* sky = canvas->AddChild("Background");
    sky->rect = RectTransform::Stretch();
    sky->AddComponent<Image>()->color = app::theme::SkyBottom;
    auto* pages = canvas->AddChild("PagesContainer");
    pages->rect = RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, app::theme::BottomMenuHeight}, {0, 0}};
    app::MusicPage::Template().Instantiate(pages);
    auto* area = canvas->AddChild("PagePanelsWrapper");
    area->rect = RectTransform::Stretch();
    area->AddComponent<app::PagePanelsWrapper>();
    scene.AddRoot(std::move(canvas));
  });
  SceneManager::LoadSceneAsync("Bench");
  Engine::Instance().Frame();
  auto* page = SceneManager::Find("Canvas/PagesContainer/MusicPage")->GetComponent<app::MusicPage>();
  page->Show();
  // The list waits 2 s, its pictures 1 s more; the cache answers through the HTTP client.
  for (int i = 0; i < 60 * 5; ++i) {
    Engine::Instance().Frame();
    engine::HttpClient::Instance().Poll(1);
  }
  return page;
}

int ShownPictures(const GameObject& root) {
  std::vector<app::RemoteImage*> images;
  root.GetComponentsInChildren(images, true);
  return static_cast<int>(std::count_if(images.begin(), images.end(), [](const app::RemoteImage* image) {
    return image->image && image->image->gameObject()->ActiveSelf() && !image->image->source.empty();
  }));
}

void BM_MusicPageFrameWithEveryPicture(benchmark::State& state) {
  auto* page = ShowMusicPage();
  const int shown = ShownPictures(*page->gameObject());
  if (shown != static_cast<int>(Registry().music().size())) {
    state.SkipWithError(("only " + std::to_string(shown) + " pictures shown").c_str());
    Engine::Instance().Reset();
    return;
  }
  CairoRenderer renderer;
  // Whole frames, as while the list scrolls: every item's picture is drawn each time.
  renderer.SetIncremental(false);
  renderer.Render();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Render().pixels.data());
  Report(state, start);
  state.counters["pictures"] = shown;
  Engine::Instance().Reset();
}

// The player over the page: its ring, its picture and the pulse, which moves every frame.
void BM_MusicPlayerFrame(benchmark::State& state) {
  auto* page = ShowMusicPage();
  std::vector<app::MusicItem*> items;
  page->gameObject()->GetComponentsInChildren(items, true);
  auto* player = items.front()->OpenPlayer();
  for (int i = 0; i < 120; ++i) {
    Engine::Instance().Frame();
    engine::HttpClient::Instance().Poll(1);
  }
  // As while the track plays: no spinner, the ring part way round, the pulse going.
  player->LoadingBar->SetActive(false);
  player->ProgressImage->fillAmount = 0.4f;
  player->Impulse->Play();
  CairoRenderer renderer;
  renderer.Render();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Engine::Instance().Frame();
    benchmark::DoNotOptimize(renderer.Render().pixels.data());
  }
  Report(state, start);
  Engine::Instance().Reset();
}

BENCHMARK(BM_MusicPageFrameWithEveryPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MusicPlayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
