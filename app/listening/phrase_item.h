#pragma once

#include <string>

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// One phrase of the phrase list with its favourite and exclude buttons. The
// object holds a single child (the visible row) so the list can cull it.
class PhraseItem : public engine::Component {
 public:
  static constexpr float Height = 84;

  // A button's look: the glyph its image shows and its colour.
  struct Icon {
    std::string glyph;
    engine::Color color;
  };

  engine::Text* phrase = nullptr;
  // The list's category; it outlives its items.
  const Category* currentCategory = nullptr;
  int currentPhraseIndex = -1;
  engine::Button* FavoriteButton = nullptr;
  engine::Text* FavoriteImage = nullptr;
  engine::Button* BlackListButton = nullptr;
  engine::Text* BlackListImage = nullptr;
  Icon FavoriteIcon;
  Icon FavoriteActiveIcon;
  Icon BlackIcon;
  Icon BlackActiveIcon;

  void InitPhrase(const std::string& phraseText, int index, const Category& category);
  void UpdateButtonsStatus();

  bool IsFavoriteShown() const { return FavoriteImage && FavoriteImage->text == FavoriteActiveIcon.glyph; }
  bool IsExcludedShown() const { return BlackListImage && BlackListImage->color == BlackActiveIcon.color; }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  std::string PointCodeOf() const;
  void ToggleFavorite();
  void ToggleBlackList();
  static void Show(engine::Text* image, const Icon& icon);
};

}  // namespace app
