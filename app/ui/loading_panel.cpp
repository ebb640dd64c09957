/*
 * Builds the overlay's object tree and then drives its parts. ShowLoading sets the mode, message
 * and cancel action before it starts the fade-in, so the panel never appears with old content.
 * SetProgress and SetText can then update it while it is shown. These methods check each part
 * pointer first, so a panel lacking a part still works with the rest.
 */
#include "app/ui/loading_panel.h"

#include <algorithm>

#include "app/content/translations.h"
#include "app/ui/load_bar.h"
#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "app/ui/translate.h"
#include "engine/ui/canvas_group.h"

namespace app {

void LoadingPanel::Start() {
  if (CancelButton) {
    // The action is read at the press, not at binding, so a later ShowLoading can replace it
    // without a new listener.
    CancelButton->AddListener([this] {
      if (OnCancelClickAction) OnCancelClickAction();
    });
  }
}

void LoadingPanel::OnDestroy() {
  if (CancelButton) CancelButton->RemoveAllListeners();
}

void LoadingPanel::ShowLoading(const std::string& mode, const std::optional<std::string>& text,
                               std::function<void()> action) {
  const std::string message =
      text && !text->empty() ? *text : Translations::GetFieldValue("loading_audio", "Loading audio").value_or("");
  SetMode(mode);
  SetText(message);
  OnCancelClickAction = std::move(action);
  // Tests the member because the parameter has just been moved from. Without an action the button
  // is hidden.
  if (CancelButton) CancelButton->gameObject()->SetActive(static_cast<bool>(OnCancelClickAction));
  Show();
}

void LoadingPanel::SetMode(const std::string& mode) {
  // Only an exact "bar" picks the spinner; the empty default of ShowLoading gives the progress
  // bar.
  const bool bar = mode == BarMode;
  if (LoadingBar) LoadingBar->SetActive(bar);
  if (LoadingProgress) LoadingProgress->SetActive(!bar);
}

void LoadingPanel::SetProgress(float progress) {
  // A report of 0 keeps the current mode, so a spinner stays until there is progress to show. At
  // 0.25 the bar replaces it, a quarter full; 1.3 is clamped to a full bar.
  if (progress > 0) SetMode(ProgressMode);
  if (Progress) Progress->fillAmount = std::clamp(progress, 0.0f, 1.0f);
}

void LoadingPanel::SetText(const std::string& text) {
  if (PanelText) PanelText->text = text;
}

engine::ObjectTemplate LoadingPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("LoadingPanel");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    // A download leaves the overlay through its cancel button or by ending, not
    // the back key.
    root->AddComponent<Fader>()->handleEscapeClick = false;
    // RequireFader finds the fader added above and reuses it, which keeps the back key switched
    // off for this panel.
    auto* panel = root->AddComponent<LoadingPanel>();

    // The scrim takes the taps meant for the screen below.
    ScreenParts::AddShape(root.get(), "Scrim", engine::RectTransform::Stretch(), theme::Scrim, 0);
    // Shared by the card and the spinner's hole, which must match for the arc to look like a ring.
    const engine::Color cardColour = ScreenParts::Opaque(theme::SurfaceRaised);
    auto* card = ScreenParts::AddShape(root.get(), "Card", engine::RectTransform::Centered({380, 300}), cardColour,
                                       theme::CornerRadius)
                     ->gameObject();
    ScreenParts::AddShape(card, "Accent", ScreenParts::TopCentered({56, 4}, 12), theme::Accent, 2);

    auto* message = card->AddChild("PanelText");
    // Spans the card's width less the margins, from 28 to 116 below its top edge.
    message->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {theme::Margin, -116}, {-theme::Margin, -28}};
    panel->PanelText = message->AddComponent<engine::Text>();
    panel->PanelText->fontSize = theme::BodySize;
    panel->PanelText->color = theme::TextPrimary;

    panel->LoadingBar = LoadBar::AddSpinner(card, "LoadingBar", 60, cardColour);

    panel->LoadingProgress = ScreenParts::AddShape(card, "LoadingProgress", engine::RectTransform::Centered({300, 12}),
                                                   ScreenParts::Opaque(theme::Surface), 6)
                                 ->gameObject();
    panel->Progress =
        ScreenParts::AddShape(panel->LoadingProgress, "Fill", engine::RectTransform::Stretch(), theme::Accent, 6);
    // In filled mode fillAmount cuts the image horizontally, so progress needs no resizing of the
    // rectangle.
    panel->Progress->filled = true;
    panel->Progress->fillMethod = engine::FillMethod::Horizontal;
    panel->Progress->fillAmount = 0;

    panel->CancelButton =
        ScreenParts::AddButton(card, "CancelButton", "Cancel", ScreenParts::BottomCentered({200, 48}, 24),
                               ScreenParts::Opaque(theme::Surface), theme::Accent);
    panel->CancelButton->gameObject()->FindChild("Text")->AddComponent<Translate>("cancel", "Cancel");

    // Both indicators exist by now; this leaves just the progress bar active.
    panel->SetMode(ProgressMode);
    return root;
  });
}

}  // namespace app
