#pragma once

namespace app {

// Which kind of listening runs; exactly one is true once a listening has been chosen.
struct GamePlayPanelState {
  bool categories = true;
  bool favorites = false;
  bool myPhrases = false;

  void UseCategories() { categories = true, favorites = false, myPhrases = false; }
  void UseFavorites() { categories = false, favorites = true, myPhrases = false; }
  void UseMyPhrases() { categories = false, favorites = false, myPhrases = true; }
};

}  // namespace app
