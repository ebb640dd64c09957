// A background picture chosen from its archive, on one core: the sample
// content's archive unpacked into the pictures folder as the preview does when
// it arrives, the full picture chosen as its button does (read back through the
// HTTP client, checked to decode, put behind the screens and faded in), and
// frames run and drawn until the first that shows it. Beside it, the floor:
// unpacking the same archive and decoding the same JPEG alone. "ratio" is the
// first over the second; the target is at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/listening/settings_properties_service.h"
#include "app/pages/background_image_loading_service.h"
#include "app/ui/fader.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"
#include "engine/net/http_client.h"
#include "engine/render/bitmap.h"
#include "engine/render/cairo_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string Served = ORVESSA_CONTENT_DIR;
constexpr const char* Name = "mountain_dawn";

fs::path Root() { return fs::temp_directory_path() / "orvessa-background-picture-bench"; }
std::string Archive() { return Served + "/assets/pictures/" + Name + ".zip"; }

// The drawn sky and, over it, the picture holder of the main scene with the
// settings service that shows pictures in it.
GameObject* BuildScene() {
  Time::SetMode(Time::Mode::Virtual);
  Screen::Set(460, 959, 160);
  SceneManager::Register("Bench", [](Scene& scene) {
    auto canvas = GameObject::Create("Canvas");
    canvas->rect = RectTransform::Stretch();
    canvas->AddComponent<Canvas>();
    auto* sky = canvas->AddChild("Background");
    sky->rect = RectTransform::Stretch();
    sky->AddComponent<Image>()->color = app::theme::SkyBottom;
    auto* landscape = canvas->AddChild("Landscape");
    landscape->rect = RectTransform::Stretch();
    landscape->AddComponent<Image>()->raycastTarget = false;
    landscape->AddComponent<CanvasGroup>();
    auto* fader = landscape->AddComponent<app::Fader>();
    fader->handleEscapeClick = false;
    landscape->SetActive(false);
    scene.AddRoot(std::move(canvas));
    auto* service =
        scene.AddRoot(GameObject::Create("SettingsPropertiesService"))->AddComponent<app::SettingsPropertiesService>();
    service->BackgroundPanel = fader;
  });
  SceneManager::LoadSceneAsync("Bench");
  for (int i = 0; i < 3; ++i) Engine::Instance().Frame();
  return SceneManager::Find("Canvas/Landscape");
}

// A data folder of its own per round, so no decoded copy of an earlier round is at hand.
void FreshDataFolder(int round) {
  const fs::path folder = Root() / std::to_string(round);
  fs::remove_all(folder);
  fs::create_directories(folder);
  SetPersistentDataPath(folder.string());
}

void BM_ChooseBackgroundFromItsArchive(benchmark::State& state) {
  if (!fs::exists(Archive())) {
    state.SkipWithError("the sample content's pictures are not built");
    return;
  }
  auto* landscape = BuildScene();
  auto* group = landscape->GetComponent<CanvasGroup>();
  const std::string url = "https://cdn.example/assets/pictures/" + std::string(Name);
  double spent = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshDataFolder(round++);
    landscape->GetComponent<app::Fader>()->HideForce();
    auto renderer = std::make_unique<CairoRenderer>();
    renderer->Render();
    state.ResumeTiming();

    const auto start = Clock::now();
    const std::string folder = app::BackgroundImageLoadingService::GetPicturesPathDestination(
        app::BackgroundImageLoadingService::PicturesFolder);
    CreateDirectories(folder);
    ExtractZip(Archive(), folder);
    bool chosen = false;
    SceneManager::Find("SettingsPropertiesService")
        ->GetComponent<app::SettingsPropertiesService>()
        ->StartRoutine(app::BackgroundImageLoadingService::LoadLocalBgImage(
            url, ".jpg",
            [&](const app::Sprite& picture, const std::string&, const std::string&) {
              app::BackgroundHolder::Current->ShowPicture(picture);
              chosen = true;
            },
            0));
    // The first frame drawn with the picture on screen ends it.
    while (true) {
      Engine::Instance().Frame();
      HttpClient::Instance().Poll(0);
      const bool drawn = chosen && landscape->ActiveInHierarchy() && group->alpha > 0;
      benchmark::DoNotOptimize(renderer->Render().pixels.data());
      if (drawn) break;
    }
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["ms"] = spent * 1000 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  Engine::Instance().Reset();
}

void BM_UnzipAndDecodeAlone(benchmark::State& state) {
  if (!fs::exists(Archive())) {
    state.SkipWithError("the sample content's pictures are not built");
    return;
  }
  double spent = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = Root() / ("floor-" + std::to_string(round++));
    fs::remove_all(folder);
    state.ResumeTiming();
    const auto start = Clock::now();
    ExtractZip(Archive(), folder.string());
    const Bitmap picture = Bitmap::Decode((folder / (std::string(Name) + ".jpg")).string());
    benchmark::DoNotOptimize(picture.pixels.data());
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["ms"] = spent * 1000 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_ChooseBackgroundFromItsArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_UnzipAndDecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
