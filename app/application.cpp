#include "app/application.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "app/app_settings.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/scenes.h"
#include "app/startup/base_urls.h"
#include "app/startup/data_service.h"
#include "app/startup/languages_selector_panel.h"
#include "app/state/prefs_service.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/driver/automation_driver.h"
#include "engine/files/files.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "platform/system_language.h"

namespace app {
namespace {

void RegisterCalls(engine::AutomationDriver& driver) {
  driver.RegisterCall("selectLanguage", [](const engine::Json& command) -> engine::Json {
    auto* panel = engine::SceneManager::Find("//LanguagesSelectorPanel");
    auto* selector = panel ? panel->GetComponent<LanguagesSelectorPanel>() : nullptr;
    if (!selector || !selector->onLanguageProceed) throw engine::Error("the language selector is not shown");
    selector->onLanguageProceed(command.at("code").get<std::string>());
    return engine::Json::object();
  });
  driver.RegisterCall("registry", [](const engine::Json&) -> engine::Json {
    const DataService* data = DataService::Instance;
    if (!data) throw engine::Error("no registry");
    return {{"offline", data->isOfflineMode()},
            {"categories", data->categories().size()},
            {"psychology", data->psychology().size()},
            {"music", data->music().size()},
            {"pictures", data->pictures().size()},
            {"notifications", data->notifications().size()},
            {"articles", data->articles().size()},
            {"voices", data->voices().size()},
            {"translations", data->translations.has_value()},
            {"appVersion", data->config.appVersion}};
  });
  driver.RegisterCall("reminders", [](const engine::Json&) -> engine::Json {
    const auto* manager = NotificationsManager::Instance;
    return {{"schedulingPasses", manager ? manager->schedulingPasses : 0}};
  });
  driver.RegisterCall("baseUrls", [](const engine::Json&) -> engine::Json {
    return {{"baseUrl", BaseUrls::baseUrl}, {"voicesBaseUrl", BaseUrls::voicesBaseUrl}};
  });
}

// Without a window: run until the main scene is loaded, printing the steps of
// the start; choose the proposed language when asked; give up when the start
// ends on the no-internet panel.
int RunUnattended() {
  auto& engine = engine::Engine::Instance();
  engine.networkWaitMs = 2;
  const auto start = std::chrono::steady_clock::now();
  int framesOnNoInternet = 0;
  while (!engine.QuitRequested()) {
    engine.Frame();
    auto* scene = engine::SceneManager::ActiveScene();
    if (scene && scene->Name() == MainSceneName && !engine::SceneManager::LoadPending()) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      engine::Log::Info("Main scene loaded in " + std::to_string(static_cast<int>(seconds * 1000)) + " ms");
      return 0;
    }
    if (auto* panel = engine::SceneManager::Find("//LanguagesSelectorPanel")) {
      auto* selector = panel->GetComponent<LanguagesSelectorPanel>();
      if (selector && selector->IsActiveAndEnabled() && !selector->currentLanguage.lang_code.empty()) {
        engine::Log::Info("Choosing the proposed language: " + selector->currentLanguage.name);
        selector->onLanguageProceed(selector->currentLanguage.lang_code);
      }
    }
    if (auto* panel = engine::SceneManager::Find("Canvas/NoInternetPanel"); panel && panel->ActiveInHierarchy()) {
      // Let the start finish what it still does, then report.
      if (++framesOnNoInternet > 120) {
        engine::Log::Error("The start ended on the no-internet panel: is the server running?");
        return 1;
      }
    }
  }
  return engine.ExitCode();
}

}  // namespace

int Run(const Options& options) {
  engine::SetPersistentDataPath(options.dataDir.empty() ? engine::DefaultPersistentDataPath("orvessa")
                                                        : options.dataDir);
  if (!options.logFile.empty()) engine::Log::SetFile(options.logFile);
  if (!options.systemLanguage.empty()) platform::SetSystemLanguage(options.systemLanguage);
  BaseUrls::Configure(options.server.empty() ? settings::ServerUrl : options.server,
                      options.cdn.empty() ? settings::CdnUrl : options.cdn, settings::ApiToken);
  try {
    engine::CreateDirectories(engine::PersistentDataPath());
    engine::KeyValueStore::Open(engine::JoinPath(engine::PersistentDataPath(), "prefs.sqlite"));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The data folder cannot be used: ") + e.what());
    return 1;
  }

  const bool headless = options.headless || options.drive || !getenv("DISPLAY");
  if (!options.headless && !options.drive) {
    engine::Log::Info(getenv("DISPLAY") ? "This build has no window yet: running headless"
                                        : "No display: running headless");
  }
  (void)headless;
  engine::Time::SetMode(engine::Time::Mode::Virtual);
  engine::Log::Info(std::string("Orvessa ") + settings::AppVersion + ", data in " + engine::PersistentDataPath());

  RegisterScenes();
  engine::SceneManager::LoadSceneAsync(StartSceneName);

  int code = 0;
  if (options.drive) {
    engine::Log::SetEchoToStderr(true);
    engine::AutomationDriver driver;
    RegisterCalls(driver);
    code = driver.Run(std::cin, std::cout);
  } else {
    code = RunUnattended();
  }
  engine::Engine::Instance().Reset();
  engine::KeyValueStore::Close();
  return code;
}

}  // namespace app
