#include "app/app_settings.h"
#include "app/net/action_log_events.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/scenes.h"
#include "app/startup/data_service.h"
#include "app/startup/initial_scene_loading.h"
#include "app/startup/languages_selector_panel.h"
#include "app/startup/load_bar.h"
#include "app/startup/screen_parts.h"
#include "app/startup/translate.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/fader.h"
#include "app/ui/theme.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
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
  ScreenParts::AddShape(panel.get(), "Scrim", engine::RectTransform::Stretch(), theme::Scrim, 0);
  ScreenParts::AddShape(panel.get(), "Card", engine::RectTransform::Centered({388, 300}), theme::SurfaceRaised,
                        theme::CornerRadius);
  ScreenParts::AddDisc(panel.get(), "Signal", 44, ScreenParts::WithAlpha(theme::DangerSoft, 0.85f), {0, 100});
  auto* message = AddText(panel.get(), "Message", "No internet connection. Check your connection and try again.",
                          engine::RectTransform::Centered({330, 100}, {0, 20}));
  message->fontSize = theme::BodySize;
  message->color = theme::TextPrimary;
  ScreenParts::AddButton(panel.get(), "TryAgainButton", "Try again",
                         engine::RectTransform::Centered({240, theme::ButtonHeight}, {0, -90}), theme::Accent,
                         theme::TextOnAccent);
  panel->SetActive(false);
  return panel;
}

// A night sky with a few stars, the glowing emblem, the name and a turning
// loading indicator; the version at the bottom; panels above everything.
void BuildStartScene(engine::Scene& scene) {
  scene.AddRoot(engine::GameObject::Create("DataService"))->AddComponent<DataService>();
  scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<AppUserSettingsManager>();
  scene.AddRoot(engine::GameObject::Create("NotificationsManager"))->AddComponent<NotificationsManager>();
  scene.AddRoot(engine::GameObject::Create("ActionLogEvents"))->AddComponent<ActionLogEvents>();

  auto canvas = engine::GameObject::Create("Canvas");
  canvas->rect = engine::RectTransform::Stretch();
  canvas->AddComponent<engine::Canvas>();

  ScreenParts::AddShape(canvas.get(), "Background", engine::RectTransform::Stretch(), theme::SkyTop, 0);
  auto* dusk = ScreenParts::AddDisc(canvas.get(), "Dusk", 900, ScreenParts::WithAlpha(theme::SkyBottom, 0.9f));
  dusk->gameObject()->rect = ScreenParts::BottomCentered({900, 900}, -660);
  auto* stars = canvas->AddChild("Stars");
  stars->rect = engine::RectTransform::Stretch();
  // Fixed places, so every start looks the same.
  static constexpr struct {
    float x, y, size, alpha;
  } Stars[] = {{0.08f, 0.93f, 3, 0.8f}, {0.21f, 0.85f, 2, 0.5f}, {0.33f, 0.96f, 2, 0.6f}, {0.47f, 0.89f, 3, 0.4f},
               {0.62f, 0.94f, 2, 0.7f}, {0.78f, 0.87f, 4, 0.9f}, {0.91f, 0.95f, 2, 0.5f}, {0.12f, 0.74f, 2, 0.6f},
               {0.86f, 0.72f, 3, 0.6f}, {0.05f, 0.58f, 2, 0.4f}, {0.94f, 0.55f, 2, 0.7f}, {0.17f, 0.44f, 3, 0.5f},
               {0.82f, 0.41f, 2, 0.5f}, {0.69f, 0.79f, 2, 0.4f}, {0.28f, 0.66f, 2, 0.3f}, {0.73f, 0.6f, 2, 0.3f}};
  for (const auto& star : Stars) {
    auto* dot = ScreenParts::AddDisc(stars, "Star", star.size, ScreenParts::WithAlpha(theme::TextPrimary, star.alpha));
    dot->gameObject()->rect->anchorMin = dot->gameObject()->rect->anchorMax = {star.x, star.y};
  }

  auto* emblem = canvas->AddChild("Emblem");
  emblem->rect = engine::RectTransform::Centered({180, 180}, {0, 190});
  ScreenParts::AddDisc(emblem, "OuterGlow", 180, ScreenParts::WithAlpha(theme::Glow, 0.07f));
  ScreenParts::AddDisc(emblem, "InnerGlow", 124, ScreenParts::WithAlpha(theme::Glow, 0.15f));
  ScreenParts::AddDisc(emblem, "Star", 72, theme::Accent);
  ScreenParts::AddLabel(canvas.get(), "Title", "Orvessa", engine::RectTransform::Centered({400, 60}, {0, 50}), 46,
                        theme::TextPrimary);
  auto* tagline =
      ScreenParts::AddLabel(canvas.get(), "Tagline", "on your path through the universe",
                            engine::RectTransform::Centered({400, 30}, {0, 8}), theme::BodySize, theme::TextSecondary);
  tagline->gameObject()->AddComponent<Translate>("the_path_of_the_universe", "on your path through the universe");

  auto* loading = LoadBar::AddSpinner(canvas.get(), "Loading", 48, theme::SkyTop);
  loading->rect->SetAnchoredPosition({0, -150});
  auto* wait =
      ScreenParts::AddLabel(loading, "Caption", "Please wait", engine::RectTransform::Centered({300, 24}, {0, -54}),
                            theme::CaptionSize, theme::TextSecondary);
  wait->gameObject()->AddComponent<Translate>("please_wait", "Please wait");

  // The configuration completes it with the published version: "v{installed}/{published}".
  auto* version =
      ScreenParts::AddLabel(canvas.get(), "AppVersion", std::string("v") + settings::AppVersion,
                            ScreenParts::BottomCentered({300, 24}, 20), theme::CaptionSize, theme::TextSecondary);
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

}  // namespace

void RegisterScenes() {
  engine::SceneManager::Register(StartSceneName, BuildStartScene);
  engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

}  // namespace app
