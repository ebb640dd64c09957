// The listening screen: one frame of its logic with 100 and 10,000 points,
// laying out 10,000 points, finding the touched point among 10,000, and one
// rendered frame with 200 points in view. "budget" is the share of the
// 16.7 ms frame (60 frames per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/listening/following.h"
#include "app/listening/listening_screen.h"
#include "app/listening/receiver.h"
#include "app/ui/theme.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/files/files.h"
#include "engine/render/cairo_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/world/camera.h"
#include "engine/world/glow_settings.h"

namespace {

using namespace engine;

constexpr double FrameBudgetSeconds = 1.0 / 60;

void Report(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["budget"] =
      seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / FrameBudgetSeconds;
}

// The world of the listening screen: camera, glow, the field's node, the marker and the setup.
void BuildWorld(Scene& scene) {
  auto* cameraObject = scene.AddRoot(GameObject::Create("Main Camera"));
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->orthographicSize = app::ListeningScreen::ViewHalfHeight;
  camera->backgroundColor = app::theme::SkyTop;
  cameraObject->AddComponent<GlowSettings>();
  auto* points = scene.AddRoot(GameObject::Create("Points"));
  auto* marker = scene.AddRoot(GameObject::Create("Following"));
  marker->AddChild("FlyInIndicator")->SetActive(false);
  auto* following = marker->AddComponent<app::Following>();
  following->parentPoint = points;
  following->playerTemplate = app::ListeningScreen::PlayerTemplate();
  auto* receiver = scene.AddRoot(GameObject::Create("Receiver"))->AddComponent<app::Receiver>();
  receiver->pointParent = points;
  receiver->pointTemplate = app::ListeningScreen::PointTemplate();
  receiver->Seed(1);
}

void Load() {
  static const bool storeOpen = [] {
    const auto folder = std::filesystem::temp_directory_path() / "orvessa-listening-bench";
    std::filesystem::create_directories(folder);
    SetPersistentDataPath(folder.string());
    KeyValueStore::Open((folder / "prefs.db").string());
    return true;
  }();
  (void)storeOpen;
  Time::SetMode(Time::Mode::Virtual);
  Screen::Set(460, 959, 160);
  SceneManager::Register("Bench", BuildWorld);
  SceneManager::LoadSceneAsync("Bench");
  Engine::Instance().Frame();
}

// A running listening over n points, the marker trailing the player between two hops.
void StartListening(int n) {
  Load();
  auto* receiver = app::Receiver::Instance;
  std::vector<std::string> phrases(n, "I am calm."), paths(n), names(n);
  for (int i = 0; i < n; ++i) names[i] = "en_calm." + std::to_string(i) + ".en_calm_ana";
  receiver->StartListening(phrases, paths, names);
  for (int i = 0; i < 121; ++i) Engine::Instance().Frame();
}

void BM_ListeningLogicFrame(benchmark::State& state) {
  StartListening(static_cast<int>(state.range(0)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) Engine::Instance().Frame();
  Report(state, start);
  Engine::Instance().Reset();
}

void BM_LayoutOf10000Points(benchmark::State& state) {
  Load();
  auto* receiver = app::Receiver::Instance;
  auto start = std::chrono::steady_clock::now();
  double spent = 0;
  for (auto _ : state) {
    start = std::chrono::steady_clock::now();
    receiver->GeneratePhraseDots(10000);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    Engine::Instance().Reset();
    Load();
    receiver = app::Receiver::Instance;
    state.ResumeTiming();
  }
  state.counters["budget"] =
      spent / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / FrameBudgetSeconds;
  Engine::Instance().Reset();
}

void BM_TouchDetectionAmong10000Points(benchmark::State& state) {
  StartListening(10000);
  auto* following = app::Following::Instance;
  auto* camera = Camera::Main();
  const Vec2 at =
      camera->WorldToScreenPoint(app::Receiver::Instance->pointParent->Children()[5000]->transform.position);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(following->Detect(at));
  Report(state, start);
  Engine::Instance().Reset();
}

void BM_ListeningRenderedFrame200InView(benchmark::State& state) {
  StartListening(200);
  // The whole field of 200 points (14 rows, 42 units high) in view at once.
  auto* camera = Camera::Main();
  camera->orthographicSize = 28;
  camera->gameObject()->transform.position = {0, 21, 0};
  CairoRenderer renderer;
  // Whole frames: a listening's field glows and moves, so most of its frames change.
  renderer.SetIncremental(false);
  renderer.Render();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(renderer.Render().pixels.data());
  Report(state, start);
  Engine::Instance().Reset();
}

BENCHMARK(BM_ListeningLogicFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Thirty layouts, each from a freshly loaded world: with five, one preempted layout weighed a fifth.
BENCHMARK(BM_LayoutOf10000Points)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_TouchDetectionAmong10000Points)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ListeningRenderedFrame200InView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
