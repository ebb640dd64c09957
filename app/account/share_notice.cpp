/*
 * Shows a line of text on a card above the bottom menu and hides it again after a few seconds.
 * ShowNotice sets the text and opens the panel; OnPanelShown then starts the routine that waits
 * and closes it.
 */
#include "app/account/share_notice.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"

namespace app {

void ShareNotice::ShowNotice(const std::string& notice) {
  if (text) text->text = notice;
  Show();
}

// The wait of ShownSeconds begins here, not in ShowNotice.
void ShareNotice::OnPanelShown() { StartRoutine(HideLater()); }

engine::Routine ShareNotice::HideLater() {
  co_await engine::WaitSeconds(ShownSeconds);
  HidePanel();
}

engine::ObjectTemplate ShareNotice::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("ShareNotice");
    root->rect = engine::RectTransform::Stretch();
    // The notice blocks no raycasts, so the page under it can still be used while it shows.
    root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    root->AddComponent<Fader>()->handleEscapeClick = false;
    auto* notice = root->AddComponent<ShareNotice>();
    // Stretched across the screen between the margins, 16 above the bottom menu and 112 - 16 = 96
    // high.
    auto* card = PanelFrame::AddImage(root.get(), "Card",
                                      {{0, 0},
                                       {1, 0},
                                       {0.5f, 0},
                                       {theme::Margin, theme::BottomMenuHeight + 16},
                                       {-theme::Margin, theme::BottomMenuHeight + 112}},
                                      theme::SurfaceRaised, theme::CornerRadius);
    card->raycastTarget = false;
    // Opaque: the words under it would show through its own.
    card->color.a = 1;
    notice->text =
        PanelFrame::AddText(card->gameObject(), "Text", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {14, 8}, {-14, -8}},
                            theme::CaptionSize + 1, theme::TextPrimary);
    notice->text->raycastTarget = false;
    return root;
  });
}

}  // namespace app
