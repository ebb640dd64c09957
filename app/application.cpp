#include "app/application.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/app_settings.h"
#include "app/audio/sounds_controller.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/listening/listening_screen.h"
#include "app/net/requester.h"
#include "app/prefs/prefs_service.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/scenes.h"
#include "app/startup/initial_scene_loading.h"
#include "app/startup/languages_selector_panel.h"
#include "app/ui/fader.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/driver/automation_driver.h"
#include "engine/files/files.h"
#include "engine/host/headless_host.h"
#include "engine/host/window_host.h"
#include "engine/loader/load_ahead.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/util/json_record.h"
#include "platform/application_presence.h"
#include "platform/authorization_browser.h"
#include "platform/compose_cache.h"
#include "platform/device_identifier.h"
#include "platform/local_notifications.h"
#include "platform/native_player.h"
#include "platform/permissions.h"
#include "platform/screen_awake.h"
#include "platform/session_bus.h"
#include "platform/share_sheet.h"
#include "platform/simulated_native_player.h"
#include "platform/system_browser.h"
#include "platform/system_language.h"

namespace app {
namespace {

// How long `--deliver-notifications` stays for a click on what it showed.
constexpr double DeliveryLingerSeconds = 600;

std::string LocalTimeText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string StatusName(platform::NotificationStatus status) {
  switch (status) {
    case platform::NotificationStatus::Scheduled: return "scheduled";
    case platform::NotificationStatus::Delivered: return "delivered";
    case platform::NotificationStatus::Unknown: break;
  }
  return "unknown";
}

// The local notification service as the driver sees it: the schedule with
// statuses, the channels, and on Android the host's status and settings page.
engine::Json NotificationsAnswer() {
  engine::Json list = engine::Json::array();
  for (const auto& n : platform::LocalNotifications::All()) {
    list.push_back({{"id", n.id},
                    {"channel", n.channel},
                    {"title", n.title},
                    {"text", n.text},
                    {"intentData", n.intentData},
                    {"fireTime", LocalTimeText(n.fireTime)},
                    {"status", StatusName(n.status)}});
  }
  engine::Json channels = engine::Json::array();
  for (const auto& c : platform::LocalNotifications::Channels()) {
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  }
  engine::Json answer = {{"notifications", list}, {"channels", channels}};
  if (platform::CurrentPlatform() == platform::RuntimePlatform::Android) {
    answer["permissionStatus"] = platform::Android().checkNotificationPermission();
    answer["settingsOpened"] = platform::SimulatedNativePlayer::Shared().notificationSettingsOpened;
  }
  return answer;
}

// The program itself, started again for a click on a notification it showed.
std::string SelfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("orvessa");
}

void RegisterCalls(engine::AutomationDriver& driver) {
  ListeningScreen::AddDriverHooks(driver);
  // Away from the foreground only the phone's player goes on.
  driver.backgroundStep = [](double seconds) {
    if (platform::CurrentPlatform() != platform::RuntimePlatform::Other) {
      platform::SimulatedNativePlayer::Shared().Advance(seconds);
    }
    // The phone's notification service goes on too: once a second of the wall clock.
    static std::int64_t lastSecond = 0;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now().time_since_epoch()).count();
    if (now == lastSecond) return;
    lastSecond = now;
    try {
      platform::LocalNotifications::Poll(now);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Notifications: ") + e.what());
    }
  };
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
  // What is heard: the sounds controller's two channels, and the phone's player with the list it was handed.
  driver.RegisterCall("sounds", [](const engine::Json&) -> engine::Json {
    engine::Json answer = engine::Json::object();
    if (const auto* sounds = SoundsController::Instance; sounds && sounds->voiceSource) {
      const auto& voice = *sounds->voiceSource;
      answer["phrase"] = {{"playing", voice.isPlaying()}, {"length", voice.clip ? voice.clip->length() : 0.0}};
    }
    if (auto* sounds = SoundsController::Instance) {
      answer["music"] = {{"playing", sounds->IsBackgroundPlaying()},
                         {"time", sounds->GetBackgroundMusicCurrentTime()},
                         {"length", sounds->GetBackgroundMusicDuration()}};
    }
    const auto& player = platform::SimulatedNativePlayer::Shared();
    const auto& walk = player.Walk();
    answer["player"] = {{"phrase", player.PlayingPhrase()}, {"paths", walk.Paths()},
                        {"category", walk.CategoryName()},  {"excluded", walk.Excluded()},
                        {"favourites", walk.Favourites()},  {"current", walk.CurrentIndex()},
                        {"available", walk.Available()},    {"inBackground", walk.InBackground()},
                        {"played", walk.Played()}};
    return answer;
  });
  driver.RegisterCall("baseUrls", [](const engine::Json&) -> engine::Json {
    return {{"baseUrl", BaseUrls::baseUrl}, {"voicesBaseUrl", BaseUrls::voicesBaseUrl}};
  });
  // The addresses handed to the system browser or mail program, in order.
  driver.RegisterCall("browser", [](const engine::Json&) -> engine::Json {
    return {{"opened", platform::SystemBrowser::Opened()}};
  });
  driver.RegisterCommand("notifications", [](const engine::Json&) { return NotificationsAnswer(); });
  // As the user's tap on a posted notification.
  driver.RegisterCommand("open-notification", [](const engine::Json& command) -> engine::Json {
    const int id = command.at("id").get<int>();
    if (!platform::LocalNotifications::OpenedFrom(id)) throw engine::Error("no notification " + std::to_string(id));
    platform::LocalNotifications::OnOpened.Invoke();
    return {{"id", id}};
  });
  // The host's notification status on Android until the user grants notifications (then 2).
  driver.RegisterCall("notificationStatus", [](const engine::Json& command) -> engine::Json {
    auto& host = platform::SimulatedNativePlayer::Shared();
    if (command.contains("status")) host.notificationPermission = command.at("status").get<int>();
    return {{"status", host.notificationPermission}};
  });
  // Every share handed to the share sheet, the desktop's clipboard text and the phone's rating requests.
  driver.RegisterCall("shares", [](const engine::Json&) -> engine::Json {
    engine::Json shares = engine::Json::array();
    for (const auto& share : platform::ShareSheet::Shared()) {
      shares.push_back({{"link", share.link},
                        {"subject", share.subject},
                        {"title", share.title},
                        {"text", share.text},
                        {"files", share.files}});
    }
    return {{"shares", shares},
            {"clipboard", platform::ShareSheet::ClipboardText()},
            {"saveFolder", platform::ShareSheet::SaveFolder()},
            {"ratingRequests", platform::SimulatedNativePlayer::Shared().feedbackDialogsShown}};
  });
  // A person's answer on the sign-in page the application opened last for the provider, given
  // the way a browser gives it: the page, its form, and the redirect to the application.
  driver.RegisterCommand("signin", [](const engine::Json& command) -> engine::Json {
    const auto provider = command.value("provider", std::string("google"));
    const std::string page = "/oauth/" + provider + "/authorize?";
    const auto& opened = platform::SystemBrowser::Opened();
    const auto found = std::find_if(opened.rbegin(), opened.rend(),
                                    [&page](const std::string& url) { return url.find(page) != std::string::npos; });
    if (found == opened.rend()) throw engine::Error("no sign-in page of " + provider + " has been opened");
    platform::AuthorizationBrowser::Answer answer;
    answer.answer = command.value("answer", std::string("allow"));
    answer.email = command.value("email", std::string());
    answer.name = command.value("name", std::string());
    return {{"redirect", platform::AuthorizationBrowser::Complete(*found, answer)}};
  });
  // Whether the screen is held awake now, and how often that changed in this run.
  driver.RegisterCall("screenAwake", [](const engine::Json&) -> engine::Json {
    return {{"awake", platform::ScreenAwake::IsKeptAwake()}, {"changes", platform::ScreenAwake::Changes()}};
  });
  // The user's answer to the phone's question for a permission ("grant"), or, without one, its state.
  driver.RegisterCommand("permission", [](const engine::Json& command) -> engine::Json {
    const auto name = command.at("name").get<std::string>();
    if (command.contains("grant")) {
      if (command.at("grant").get<bool>()) {
        platform::Permissions::Grant(name);
      } else {
        platform::Permissions::Deny(name);
      }
    }
    const auto& requests = platform::Permissions::Requests();
    return {{"name", name},
            {"state", platform::Permissions::StateName(platform::Permissions::State(name))},
            {"requests", std::count(requests.begin(), requests.end(), name)}};
  });
}

// Pictures of the screens an unattended run passes, through the same renderer
// as the window: one for each scene and each set of visible panels, taken
// once it has had the time to fade in, or just before it gives way when it
// does not last that long.
class ScreenRecorder {
 public:
  explicit ScreenRecorder(std::string folder) : folder_(std::move(folder)) { engine::CreateDirectories(folder_); }

  void AfterFrame() {
    const std::string key = ScreenKey();
    if (key != key_) {
      Write();
      key_ = key;
      since_ = engine::Time::time();
      pending_ = true;
    }
    if (!pending_) return;
    last_ = host_.Capture();
    if (engine::Time::time() - since_ >= SettleSeconds) Write();
  }
  bool Pending() const { return pending_; }
  // The run ends: the screen shown now is kept too.
  void Finish() { Write(); }

 private:
  static constexpr double SettleSeconds = 0.6;

  // The active scene and its visible fading panels, e.g. "StartScene-LanguagesSelectorPanel".
  static std::string ScreenKey() {
    auto* scene = engine::SceneManager::ActiveScene();
    std::string key = scene ? scene->Name() : "NoScene";
    std::vector<Fader*> faders;
    for (engine::Scene* loaded : engine::SceneManager::LoadedScenes()) {
      for (const auto& root : loaded->Roots()) root->GetComponentsInChildren(faders);
    }
    for (Fader* fader : faders) {
      if (fader->IsActiveAndEnabled() && engine::CanvasGroup::EffectiveAlpha(fader->gameObject()) > 0) {
        key += "-" + fader->gameObject()->Name();
      }
    }
    return key;
  }

  void Write() {
    if (!pending_ || !last_) return;
    pending_ = false;
    std::string name;
    for (char c : key_) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    std::string index = std::to_string(++count_);
    if (index.size() < 2) index.insert(0, "0");
    const std::string path = engine::JoinPath(folder_, index + "-" + name + ".png");
    try {
      last_->WritePng(path);
      engine::Log::Info("Screenshot " + path);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The screenshot cannot be written: ") + e.what());
    }
  }

  std::string folder_;
  engine::HeadlessHost host_;
  std::string key_;
  double since_ = 0;
  bool pending_ = false;
  std::optional<engine::Bitmap> last_;
  int count_ = 0;
};

// Without a window: run until the main scene is loaded, printing the steps of
// the start; choose the proposed language when asked; give up when the start
// ends on the no-internet panel. With a recorder, screens are pictured on the way.
int RunUnattended(ScreenRecorder* recorder) {
  auto& engine = engine::Engine::Instance();
  engine.networkWaitMs = 2;
  const auto start = std::chrono::steady_clock::now();
  int framesOnNoInternet = 0;
  // The selector already answered; it stays on the screen while it fades out.
  std::weak_ptr<const void> answered;
  while (!engine.QuitRequested()) {
    engine.Frame();
    if (recorder) recorder->AfterFrame();
    auto* scene = engine::SceneManager::ActiveScene();
    if (scene && scene->Name() == MainSceneName && !engine::SceneManager::LoadPending()) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      engine::Log::Info("Main scene loaded in " + std::to_string(static_cast<int>(seconds * 1000)) + " ms");
      // Let the main scene fade in for its picture.
      for (int i = 0; recorder && recorder->Pending() && i < 120 && !engine.QuitRequested(); ++i) {
        engine.Frame();
        recorder->AfterFrame();
      }
      if (recorder) recorder->Finish();
      return 0;
    }
    if (auto* panel = engine::SceneManager::Find("//LanguagesSelectorPanel")) {
      auto* selector = panel->GetComponent<LanguagesSelectorPanel>();
      // A recorded run lets the selector fade in for its picture first.
      const bool shown = !recorder || !recorder->Pending();
      const bool answeredAlready = selector && answered.lock() == selector->LifeToken().lock();
      if (selector && !answeredAlready && selector->IsActiveAndEnabled() &&
          !selector->currentLanguage.lang_code.empty() && shown) {
        engine::Log::Info("Choosing the proposed language: " + selector->currentLanguage.name);
        answered = selector->LifeToken();
        selector->onLanguageProceed(selector->currentLanguage.lang_code);
      }
    }
    if (auto* panel = engine::SceneManager::Find("Canvas/NoInternetPanel"); panel && panel->ActiveInHierarchy()) {
      // Let the start finish what it still does, then report.
      if (++framesOnNoInternet > 120) {
        engine::Log::Error("The start ended on the no-internet panel: is the server running?");
        if (recorder) recorder->Finish();
        return 1;
      }
    }
  }
  return engine.ExitCode();
}

// The window's frames back to back, as a start runs them, until the first one
// of the main scene has been shown (the one Open showed, when the main scene
// was whole by then); says how long after `start` it was.
int RunToMainFrame(engine::WindowHost& window, bool mainShown, std::chrono::steady_clock::time_point start) {
  auto& engine = engine::Engine::Instance();
  // Frames shown before the main scene was whole; the next one shown is its first.
  long shownBefore = -1;
  while (!mainShown) {
    auto* scene = engine::SceneManager::ActiveScene();
    if (shownBefore < 0 && scene && scene->Name() == MainSceneName && !engine::SceneManager::LoadPending())
      shownBefore = window.FramesShown();
    if (!window.RunFor(0)) return engine.ExitCode();
    mainShown = shownBefore >= 0 && window.FramesShown() != shownBefore;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine::Log::Info("Main scene shown in " + std::to_string(static_cast<int>(seconds * 1000)) + " ms");
  engine.Quit(0);
  return engine.ExitCode();
}

// The start's first frames run, in real time and unseen, while the display
// opens on its threads; once the main page is whole it is drawn and the run
// waits for the display, so that the window maps with that very frame. False
// when there is no window to be had: the run goes on headless. `mainShown`
// tells whether the window's first frame was the main page's.
bool OpenWindow(engine::WindowHost& window, bool& mainShown) {
  auto& engine = engine::Engine::Instance();
  engine::Time::SetMode(engine::Time::Mode::Real);
  const int networkWait = engine.networkWaitMs;
  engine.networkWaitMs = 2;
  bool drawn = false;
  while (!drawn && !window.OpeningDone() && !engine.QuitRequested()) {
    engine.Frame();
    auto* scene = engine::SceneManager::ActiveScene();
    if (scene && scene->Name() == MainSceneName && !engine::SceneManager::LoadPending()) {
      window.DrawAhead();
      drawn = true;
    }
  }
  engine.networkWaitMs = networkWait;
  mainShown = false;
  try {
    window.Open("Orvessa");
    mainShown = drawn && window.FramesShown() > 0;
    platform::SystemBrowser::SetDesktopOpening(true);
    platform::ShareSheet::SetDesktopClipboard(true);
    platform::ScreenAwake::SetDesktopControl(true);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + ": running headless");
    engine::Time::SetMode(engine::Time::Mode::Virtual);
    return false;
  }
}

}  // namespace

int Run(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  // Before any thread starts: they set the environment.
  platform::KeepSessionBusFromAutolaunching();
  platform::KeepComposeTableCached(geteuid() == 0);
  engine::SetPersistentDataPath(options.dataDir.empty() ? engine::DefaultPersistentDataPath("orvessa")
                                                        : options.dataDir);
  if (!options.logFile.empty()) engine::Log::SetFile(options.logFile);
  if (!options.systemLanguage.empty()) platform::SetSystemLanguage(options.systemLanguage);
  platform::SetCurrentPlatform(options.runtimePlatform);
  platform::LocalNotifications::requireRegisteredChannels =
      options.runtimePlatform == platform::RuntimePlatform::Android;
  if (options.deliverNotifications) {
    return platform::LocalNotifications::RunDeliveryCommand(SelfPath(), DeliveryLingerSeconds);
  }
  if (options.openNotification && platform::ApplicationPresence::Running(engine::PersistentDataPath())) {
    try {
      platform::LocalNotifications::RequestOpen(engine::PersistentDataPath(), options.openNotification);
      engine::Log::Info("Notification " + std::to_string(options.openNotification) +
                        " handed to the running application");
      return 0;
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The running application cannot be told of the notification: ") + e.what());
      return 1;
    }
  }
  // The display opens beside the start (SDL's libraries and video, the X connection, the fonts)
  // rather than before it; its thread is made first, as no thread can be made while a library loads.
  std::unique_ptr<engine::WindowHost> window;
  if (!options.headless && !options.drive) {
    if (getenv("DISPLAY")) {
      window = std::make_unique<engine::WindowHost>();
      window->OpenAhead("Orvessa");
    } else {
      engine::Log::Info("No display: running headless");
    }
  }
  if (options.stallTimeout > 0) InitialSceneLoading::requestLimits = {options.stallTimeout, options.stallTimeout};
  BaseUrls::Configure(options.server.empty() ? settings::ServerUrl : options.server,
                      options.cdn.empty() ? settings::CdnUrl : options.cdn, settings::ApiToken);
  Requester::apiProdBaseUrl = BaseUrls::mainBaseUrl;
  try {
    engine::CreateDirectories(engine::PersistentDataPath());
    // Neither depends on what the start downloads: they are made on threads of their own meanwhile,
    // their flushes beside the start's instead of after them.
    platform::LocalNotifications::OpenAhead();
    platform::PrepareDeviceIdentifier(engine::PersistentDataPath());
    // The network's libraries load beside the data folder's opening, for the start's first request.
    // After the threads above: no thread can be made while a library loads.
    engine::LoadLibrariesAhead({"libcurl.so.4", "libzip.so.4"});
    engine::KeyValueStore::Open(engine::JoinPath(engine::PersistentDataPath(), "prefs.sqlite"));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The data folder cannot be used: ") + e.what());
    return 1;
  }
  if (!platform::ApplicationPresence::Hold()) {
    engine::Log::Info("Another run uses this data folder: openings from notifications go to it");
  }
  if (options.openNotification) {
    try {
      platform::LocalNotifications::OpenedFrom(options.openNotification);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The notification schedule cannot be read: ") + e.what());
    }
  }

  engine::Time::SetMode(engine::Time::Mode::Virtual);
  engine::Log::Info(std::string("Orvessa ") + settings::AppVersion + ", data in " + engine::PersistentDataPath());

  RegisterScenes();
  platform::LocalNotifications::EnsureHost();
  engine::SceneManager::LoadSceneAsync(StartSceneName);
  bool mainShown = false;
  if (window && !OpenWindow(*window, mainShown)) window.reset();
  engine::Subscription raiseOnOpening;
  if (window) raiseOnOpening = platform::LocalNotifications::OnOpened.Subscribe([&window] { window->Raise(); });

  int code = 0;
  if (options.drive) {
    engine::Log::SetEchoToStderr(true);
    engine::AutomationDriver driver;
    RegisterCalls(driver);
    code = driver.Run(std::cin, std::cout);
  } else if (window) {
    if (!options.screenshotsDir.empty()) engine::Log::Info("Screenshots are taken by headless runs only");
    code = options.exitOnMainFrame ? RunToMainFrame(*window, mainShown, started) : window->Run();
    platform::ScreenAwake::SetDesktopControl(false);
    // Off the screen at once; what is left of the run is saving.
    window->Hide();
  } else {
    std::optional<ScreenRecorder> recorder;
    if (!options.screenshotsDir.empty()) {
      try {
        recorder.emplace(options.screenshotsDir);
        engine::Log::Info("Screenshots of each screen go to " + options.screenshotsDir);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("No screenshots: ") + e.what());
      }
    }
    code = RunUnattended(recorder ? &*recorder : nullptr);
  }
  raiseOnOpening.Release();
  engine::Engine::Instance().Reset();
  {
    // Each store copies its log back into its file as it closes: side by side, the file system
    // joins their flushes, where one after the other each waits for its own.
    std::thread closingPrefs([] { engine::KeyValueStore::Close(); });
    platform::LocalNotifications::Reset();
    closingPrefs.join();
  }
  platform::ApplicationPresence::Release();
  // The run ends with the process: its display needs no closing (the system takes the window, the
  // connection and the memory back as the process ends, sooner than SDL's video, the renderer and
  // the fonts are torn down), so the window host is left as it is.
  if (window) (void)window.release();
  return code;
}

}  // namespace app
