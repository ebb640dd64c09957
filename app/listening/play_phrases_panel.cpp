/*
 * Asks whether autoplay runs through all phrases or only the favourites, and passes the answer on.
 * The answer travels in the static flag FavoriteManager::isOnlyFavoritePlayed, while the two
 * handlers set by the owner do the actual starting. Each choice writes the flag first, then hides
 * the panel, then runs the handlers.
 */
#include "app/listening/play_phrases_panel.h"

#include "app/state/favorite_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

void Run(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

void PlayPhrasesPanel::Start() {
  PlayAllButton->AddListener([this] { PlayAll(); });
  PlayFavoriteButton->AddListener([this] { PlayFavorites(); });
}

void PlayPhrasesPanel::PlayAll() {
  // The flag is static and outlives this panel, so it must be cleared here or an earlier
  // favourites choice would still apply.
  FavoriteManager::isOnlyFavoritePlayed = false;
  HidePanel();
  Run(startPlayingHandler);
}

void PlayPhrasesPanel::PlayFavorites() {
  FavoriteManager::isOnlyFavoritePlayed = true;
  HidePanel();
  // The current phrase moves to the next favourite first, so autoplay starts on one.
  Run(startFavoritesHandler);
  Run(startPlayingHandler);
}

engine::ObjectTemplate PlayPhrasesPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<PlayPhrasesPanel>("PlayPhrasesPanel", PanelFrame::Kind::Dialog,
                                                    PanelFrame::Tr("play", "Play"));
    auto* panel = root->GetComponent<PlayPhrasesPanel>();
    root->FindChild("Card")->rect->SetSize({400, 260});
    auto* content = PanelFrame::Content(*root);
    constexpr float Gap = 16;
    // Starts one button height plus Gap above the bottom, which leaves 16 units clear over the
    // button for all phrases.
    panel->PlayFavoriteButton = PanelFrame::AddButton(
        content, "PlayFavoriteButton", "\u2665 " + PanelFrame::Tr("favorite_only", "Favourites only"),
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, theme::ButtonHeight + Gap}, {0, 2 * theme::ButtonHeight + Gap}});
    panel->PlayAllButton = PanelFrame::AddButton(content, "PlayAllButton", PanelFrame::Tr("all_phrases", "All phrases"),
                                                 {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, theme::ButtonHeight}}, false);
    return root;
  });
}

}  // namespace app
