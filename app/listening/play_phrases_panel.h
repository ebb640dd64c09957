#pragma once

#include <functional>

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

// The choice, when autoplay starts in a category with favourites, between all
// its phrases and its favourites only.
class PlayPhrasesPanel : public FaderPanel {
 public:
  engine::Button* PlayAllButton = nullptr;
  engine::Button* PlayFavoriteButton = nullptr;

  void SetPlayingHandler(std::function<void()> handler) { startPlayingHandler = std::move(handler); }
  void SetFavoritesHandler(std::function<void()> handler) { startFavoritesHandler = std::move(handler); }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  void PlayAll();
  void PlayFavorites();

  std::function<void()> startPlayingHandler = [] {};
  std::function<void()> startFavoritesHandler = [] {};
};

}  // namespace app
