#include "app/net/action_log_events.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/scenes.h"
#include "app/startup/data_service.h"
#include "app/startup/initial_scene_loading.h"
#include "app/startup/languages_selector_panel.h"
#include "app/ui/fader.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

namespace app {
namespace {

engine::Text* AddText(engine::GameObject* parent, const std::string& name, const std::string& text,
                      engine::RectTransform rect) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  return object->AddComponent<engine::Text>(text);
}

std::unique_ptr<engine::GameObject> NoInternetPanel() {
  auto panel = engine::GameObject::Create("NoInternetPanel");
  panel->rect = engine::RectTransform::Stretch();
  panel->AddComponent<engine::CanvasGroup>();
  auto* fader = panel->AddComponent<Fader>();
  // Closing it would leave the start with nothing to do; only "try again" leaves it.
  fader->handleEscapeClick = false;
  AddText(panel.get(), "Message", "No internet connection. Check your connection and try again.",
          engine::RectTransform::Centered({380, 120}, {0, 60}));
  auto* button = panel->AddChild("TryAgainButton");
  button->rect = engine::RectTransform::Centered({240, 56}, {0, -60});
  button->AddComponent<engine::Button>();
  AddText(button, "Text", "Try again", engine::RectTransform::Stretch());
  panel->SetActive(false);
  return panel;
}

void BuildStartScene(engine::Scene& scene) {
  scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<DataService>();
  scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<NotificationsManager>();
  scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<ActionLogEvents>();

  auto canvas = engine::GameObject::Create("Canvas");
  canvas->rect = engine::RectTransform::Stretch();
  auto* loading = canvas->AddChild("Loading");
  loading->rect = engine::RectTransform::Centered({64, 64});
  loading->AddComponent<engine::Text>("Loading…");
  auto* version = AddText(canvas.get(), "AppVersion", "", engine::RectTransform::Centered({200, 30}, {0, -440}));
  auto* panels = canvas->AddChild("Panels");
  panels->rect = engine::RectTransform::Stretch();
  auto* noInternet = canvas->AddChild(NoInternetPanel());

  auto* loader = canvas->AddComponent<InitialSceneLoading>();
  loader->loading = loading;
  loader->appVersion = version;
  loader->panelsParent = panels;
  loader->NoInternetPanel = noInternet->GetComponent<Fader>();
  loader->TryAgainButton = noInternet->FindChild("TryAgainButton")->GetComponent<engine::Button>();
  loader->LanguageSelectorTemplate = LanguagesSelectorPanel::Template();
  scene.AddRoot(std::move(canvas));
}

void BuildMainScene(engine::Scene& scene) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->rect = engine::RectTransform::Stretch();
  AddText(canvas.get(), "Status", "Main scene loaded", engine::RectTransform::Centered({400, 60}));
  scene.AddRoot(std::move(canvas));
}

}  // namespace

void RegisterScenes() {
  engine::SceneManager::Register(StartSceneName, BuildStartScene);
  engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

}  // namespace app
