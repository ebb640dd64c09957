#include "app/scenes/scene_panels.h"

#include <string>

#include "app/ui/fader_panel.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

engine::ObjectTemplate Notice(const char* name, std::string titleKey, std::string titleFallback, std::string textKey,
                              std::string textFallback) {
  return engine::ObjectTemplate([=] {
    auto root = PanelFrame::Build<FaderPanel>(name, PanelFrame::Kind::Dialog, PanelFrame::Tr(titleKey, titleFallback));
    auto* text = PanelFrame::AddText(PanelFrame::Content(*root), "Text", PanelFrame::Tr(textKey, textFallback),
                                     engine::RectTransform::Stretch(), theme::BodySize, theme::TextSecondary);
    text->wrap = true;
    return root;
  });
}

}  // namespace

engine::ObjectTemplate ScenePanels::OfflineMode() {
  return Notice("OfflineModePanel", "attention", "Attention", "offline_mode_message",
                "You are offline. Only the content saved on this device is available.");
}

engine::ObjectTemplate ScenePanels::NewVersion() {
  return Notice("UpdatePanel", "update", "Update", "update_info",
                "A new version of Orvessa is available. Update the app to get the latest features and fixes.");
}

engine::ObjectTemplate ScenePanels::MyPhrasesInfoTutorial() {
  return Notice("MyPhrasesInfoTutorialPanel", "my_own_phrases", "My phrases", "my_phrases_tutorial_0",
                "Here you can write your own affirmations.");
}

engine::ObjectTemplate ScenePanels::CloseApp() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("CloseAppPanel");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    // The back key must reach the counter that quits, not close this notice.
    root->AddComponent<Fader>()->handleEscapeClick = false;
    root->AddComponent<FaderPanel>();
    // Over the bottom menu, whose buttons it may hide for a moment: over the pages it would hide the
    // title of whatever tile scrolled beneath it. Opaque, so the menu's labels do not show through.
    engine::Color plate = theme::SurfaceRaised;
    plate.a = 1;
    constexpr float Height = 56;
    constexpr float Bottom = (theme::BottomMenuHeight - Height) / 2;
    auto* toast = PanelFrame::AddImage(
        root.get(), "Toast",
        engine::RectTransform{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-150, Bottom}, {150, Bottom + Height}}, plate,
        Height / 2);
    PanelFrame::AddText(toast->gameObject(), "Text", PanelFrame::Tr("quit_app", "Quit the app"),
                        engine::RectTransform::Stretch(), theme::BodySize, theme::TextPrimary);
    return root;
  });
}

}  // namespace app
