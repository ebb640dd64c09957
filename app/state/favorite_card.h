#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// A favourites-page card as the favourites fill it in; the page's card
// (FavoritesPhrase) is one.
class FavoriteCard : public engine::Component {
 public:
  engine::Button* RemoveButton = nullptr;

  virtual void SetPhraseText(const std::string& text) = 0;
  virtual void SetCategoryName(const std::string& text) = 0;
  virtual void SetDeterminator(const std::string& code) = 0;
  // Puts the card at a row of a top-down list.
  virtual void PlaceAt(int row) = 0;
};

}  // namespace app
