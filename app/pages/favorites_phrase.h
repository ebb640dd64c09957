#pragma once

#include <string>

#include "app/state/favorite_card.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// A card of the favourites page: one favourite's phrase and category name
// with a remove button. It goes away whenever its favourite is removed,
// wherever that happens.
class FavoritesPhrase : public FavoriteCard {
 public:
  static constexpr float CardHeight = 128;
  static constexpr float CardSpacing = 12;

  engine::Text* PhraseText = nullptr;
  engine::Text* CategoryNameText = nullptr;
  std::string determinator;

  void SetPhraseText(const std::string& text) override;
  void SetCategoryName(const std::string& text) override;
  void SetDeterminator(const std::string& code) override { determinator = code; }
  void PlaceAt(int row) override;

  void handleRemovePhrase(const std::string& removed);

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;

 private:
  bool subscribed = false;
};

}  // namespace app
