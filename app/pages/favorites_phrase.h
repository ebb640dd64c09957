#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// A card of the favourites page: one favourite's phrase and category name
// with a remove button. It goes away whenever its favourite is removed,
// wherever that happens.
class FavoritesPhrase : public engine::Component {
 public:
  static constexpr float CardHeight = 128;
  static constexpr float CardSpacing = 12;

  engine::Text* PhraseText = nullptr;
  engine::Text* CategoryNameText = nullptr;
  engine::Button* RemoveButton = nullptr;
  std::string determinator;

  void SetPhraseText(const std::string& text);
  void SetCategoryName(const std::string& text);
  void SetDeterminator(const std::string& code) { determinator = code; }
  // Puts the card at a row of a top-down list.
  void PlaceAt(int row);

  void handleRemovePhrase(const std::string& removed);

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};

}  // namespace app
