/*
 * Builds the object tree of the first scene and registers both scenes by name. The builder first
 * adds the service objects as roots of their own, then a canvas with the backdrop, the loading
 * indicator, the version label and the panels. It ends by wiring those parts into
 * InitialSceneLoading, which drives the start from there. The wiring has to be complete before
 * that component starts, as it attaches its button listener then.
 */
#include "app/account/sign_in_session.h"
#include "app/app_settings.h"
#include "app/content/data_service.h"
#include "app/net/action_log_events.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/scenes.h"
#include "app/startup/initial_scene_loading.h"
#include "app/startup/languages_selector_panel.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/fader.h"
#include "app/ui/load_bar.h"
#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {
namespace {

// The parent keeps the new object; the pointer returned is only for setting size and color.
engine::Text* AddText(engine::GameObject* parent, const std::string& name, const std::string& text,
                      engine::RectTransform rect) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  return object->AddComponent<engine::Text>(text);
}

// The caller receives ownership and passes it to the canvas through AddChild.
std::unique_ptr<engine::GameObject> NoInternetPanel() {
  auto panel = engine::GameObject::Create("NoInternetPanel");
  panel->rect = engine::RectTransform::Stretch();
  panel->AddComponent<engine::CanvasGroup>();
  auto* fader = panel->AddComponent<Fader>();
  // Closing it would leave the start with nothing to do; only "try again" leaves it.
  fader->handleEscapeClick = false;
  ScreenParts::AddShape(panel.get(), "Scrim", engine::RectTransform::Stretch(), theme::Scrim, 0);
  ScreenParts::AddShape(panel.get(), "Card", engine::RectTransform::Centered({388, 300}), theme::SurfaceRaised,
                        theme::CornerRadius);
  ScreenParts::AddDisc(panel.get(), "Signal", 44, ScreenParts::WithAlpha(theme::DangerSoft, 0.85f), {0, 100});
  auto* message = AddText(panel.get(), "Message", "No internet connection. Check your connection and try again.",
                          engine::RectTransform::Centered({330, 100}, {0, 20}));
  message->fontSize = theme::BodySize;
  message->color = theme::TextPrimary;
  // The name is part of a contract: BuildStartScene looks the button up as "TryAgainButton" and
  // uses the result without a test.
  ScreenParts::AddButton(panel.get(), "TryAgainButton", "Try again",
                         engine::RectTransform::Centered({240, theme::ButtonHeight}, {0, -90}), theme::Accent,
                         theme::TextOnAccent);
  // Stays inactive until InitialSceneLoading fades it in after a failure.
  panel->SetActive(false);
  return panel;
}

// A night sky with a few stars, the glowing emblem, the name and a turning
// loading indicator; the version at the bottom; panels above everything.
void BuildStartScene(engine::Scene& scene) {
  // InitialSceneLoading uses DataService::Instance without testing it, so this root must be part
  // of any scene that holds the loader.
  scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<DataService>();
  scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
  scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<NotificationsManager>();
  scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<ActionLogEvents>();
  scene.AddRoot(engine::GameObject::Create("SignInSession"))->AddComponent<SignInSession>();

  auto canvas = engine::GameObject::Create("Canvas");
  canvas->rect = engine::RectTransform::Stretch();
  canvas->AddComponent<engine::Canvas>();

  ScreenParts::AddStartBackdrop(canvas.get());

  auto* loading = LoadBar::AddSpinner(canvas.get(), "Loading", 48, theme::SkyTop);
  loading->rect->SetAnchoredPosition({0, -150});
  auto* wait =
      ScreenParts::AddLabel(loading, "Caption", "Please wait", engine::RectTransform::Centered({300, 24}, {0, -54}),
                            theme::CaptionSize, theme::TextSecondary);
  // Translate receives the same text as its fallback, so the caption can follow the translations
  // without starting empty.
  wait->gameObject()->AddComponent<Translate>("please_wait", "Please wait");

  // The configuration completes it with the published version: "v{installed}/{published}".
  auto* version =
      ScreenParts::AddLabel(canvas.get(), "AppVersion", std::string("v") + settings::AppVersion,
                            ScreenParts::BottomCentered({300, 24}, 20), theme::CaptionSize, theme::TextSecondary);
  // The order of the children is the order of drawing. The language selector opens under Panels,
  // and the connection notice is added after it so that it covers the selector as well.
  auto* panels = canvas->AddChild("Panels");
  panels->rect = engine::RectTransform::Stretch();
  auto* noInternet = canvas->AddChild(NoInternetPanel());

  // The loader receives plain pointers into the canvas it belongs to, so they live as long as it
  // does.
  auto* loader = canvas->AddComponent<InitialSceneLoading>();
  loader->loading = loading;
  loader->appVersion = version;
  loader->panelsParent = panels;
  loader->NoInternetPanel = noInternet->GetComponent<Fader>();
  loader->TryAgainButton = noInternet->FindChild("TryAgainButton")->GetComponent<engine::Button>();
  loader->LanguageSelectorTemplate = LanguagesSelectorPanel::Template();
  // Moving the owner into the scene does not move the objects, so the pointers stored in the
  // loader remain valid.
  scene.AddRoot(std::move(canvas));
}

}  // namespace

// Only the builders are registered; a scene is built when it is loaded. InitialSceneLoading asks
// for "MainScene" as a literal, which has to match MainSceneName.
void RegisterScenes() {
  engine::SceneManager::Register(StartSceneName, BuildStartScene);
  engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

}  // namespace app
