// One scheduling pass over the nine reminder slots on the SQLite schedule, as
// every start runs it: the first (nothing known yet: eight inserts) and a later
// one (eight updates and a cancel), each a batch with one flush to disk.
// Target: under 2 ms, a small share of the start.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/reminders/notifications_manager.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/store/key_value_store.h"
#include "platform/local_notifications.h"

namespace {

// A start scene's three long-lived components in a data folder of their own,
// with a few texts for every slot.
app::NotificationsManager& Manager() {
  static app::NotificationsManager* manager = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-notifications-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    engine::SetPersistentDataPath(pattern);
    engine::KeyValueStore::Open(pattern + "/prefs.sqlite");
    engine::SceneManager::Register("Bench", [](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<app::DataService>();
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<app::NotificationsManager>();
    });
    engine::SceneManager::LoadSceneAsync("Bench");
    engine::Engine::Instance().Frame();
    std::vector<app::Notification> texts;
    int id = 0;
    for (const char* code : {"reminder_3", "reminder_7", "reminder_14", "reminder_day_1", "reminder_day_2", "morning",
                             "evening", "quote"}) {
      for (int i = 0; i < 3; ++i) {
        app::Notification n;
        n.id = ++id;
        n.title = std::string("A title for ") + code;
        n.text = "A text of about the length the content has, to be shown as a reminder " + std::to_string(id);
        n.notification_type.code = code;
        texts.push_back(n);
      }
    }
    app::DataService::Instance->set_notifications(texts);
    engine::WallClock::SetLocal("2026-06-10T10:00:00");
    return app::NotificationsManager::Instance;
  }();
  return *manager;
}

void BM_SchedulingPassFirst(benchmark::State& state) {
  auto& manager = Manager();
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& n : platform::LocalNotifications::All()) platform::LocalNotifications::Cancel(n.id);
    state.ResumeTiming();
    manager.ScheduleAllNotifications();
  }
}
BENCHMARK(BM_SchedulingPassFirst)->Unit(benchmark::kMillisecond);

void BM_SchedulingPassAgain(benchmark::State& state) {
  auto& manager = Manager();
  manager.ScheduleAllNotifications();
  for (auto _ : state) manager.ScheduleAllNotifications();
}
BENCHMARK(BM_SchedulingPassAgain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
