// A talk on the screen: the main scene with the psychologist's listening
// panel open over the Mentor page, a passage shown, the ring part filled and
// its flower turning. Each iteration is one frame of the engine and its
// drawing; "budget" is the share of the 16.7 ms frame (60 frames per second).
// Whole frames are drawn as when everything changed, repainted ones as the
// window draws them (only what changed: the turning flower, a fading text).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/content/data_service.h"
#include "app/listening/flower_voice_progress.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/talks/psychologist_listening_panel.h"
#include "app/ui/page_panels_wrapper.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/files/files.h"
#include "engine/render/cairo_renderer.h"
#include "engine/store/key_value_store.h"

namespace {

using namespace engine;

constexpr double FrameBudgetSeconds = 1.0 / 60;

app::Category Talk() {
  app::Category talk;
  talk.id = "en_talk_bench";
  talk.name = "When anxiety rises";
  talk.default_voice = "en_talk_bench_laura";
  talk.voices = {{.id = "en_talk_bench_laura", .name = "Laura", .imageType = "laura"}};
  for (int i = 0; i < 10; ++i) {
    talk.phrases.push_back(
        "Breathe in through your nose for a count of four. Hold it gently for a moment. Now breathe out slowly "
        "through your mouth for a count of six.");
  }
  return talk;
}

app::DataService& Registry() {
  static app::DataService registry;
  return registry;
}

// The main scene with the talk's panel faded in over the Mentor page, its ring at the fifth passage.
void OpenTalk() {
  static const bool storeOpen = [] {
    const auto folder = std::filesystem::temp_directory_path() / "orvessa-talk-bench";
    std::filesystem::create_directories(folder);
    SetPersistentDataPath(folder.string());
    KeyValueStore::Open((folder / "prefs.db").string());
    return true;
  }();
  (void)storeOpen;
  Time::SetMode(Time::Mode::Virtual);
  Screen::Set(460, 959, 160);
  Screen::SetSafeArea({0, 0, 460, 959});
  auto& registry = Registry();
  registry.set_psychology({Talk()});
  // Offline, the panel plays what is on the device: here nothing, so no sound is decoded.
  registry.SetOfflineMode();
  app::DataService::Instance = &registry;
  SceneManager::Register("Bench", [](Scene& scene) {
    scene.AddRoot(GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
    app::BuildMainScene(scene);
  });
  SceneManager::LoadSceneAsync("Bench");
  for (int i = 0; i < 2; ++i) Engine::Instance().Frame();
  app::PanelsWrapper::Instance->ShowVirtualMentorPage();
  auto* panel = app::PsychologistListeningPanel::Template().Instantiate<app::PsychologistListeningPanel>(
      app::PagePanelsWrapper::Instance->gameObject());
  panel->SetCategory(registry.psychology().front());
  panel->Show();
  // Past the fade-in and the two seconds after which the page's cards are made under the panel.
  for (int i = 0; i < 150; ++i) Engine::Instance().Frame();
  panel->voiceProgress->PlayOneShot(4, 10);
}

void RunTalkFrames(benchmark::State& state, bool whole) {
  OpenTalk();
  CairoRenderer renderer;
  renderer.SetIncremental(!whole);
  // The first frame decodes pictures and lays out texts; every later one is the steady state.
  renderer.Render();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Engine::Instance().Frame();
    benchmark::DoNotOptimize(renderer.Render().pixels.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["budget"] =
      seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / FrameBudgetSeconds;
  Engine::Instance().Reset();
  app::DataService::Instance = nullptr;
}

void BM_TalkFrame(benchmark::State& state) { RunTalkFrames(state, true); }
void BM_TalkFrameRepainted(benchmark::State& state) { RunTalkFrames(state, false); }

BENCHMARK(BM_TalkFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TalkFrameRepainted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
