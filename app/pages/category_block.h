#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class CategoryIcons;

// A category tile of the catalogue. The tile's object is the list item that
// keeps its place; its single child holds everything drawn, so culling can
// switch the drawing off while the search (through the catalogue) hides the whole tile. The parts
// inside are made the first time that child is shown: a long catalogue makes
// only those of the tiles culling has shown, and the fields below stay empty
// until then.
class CategoryBlock : public engine::Component {
 public:
  static constexpr float Height = 92;

  // Raised when a tile is tapped; the panel manager opens the category's information.
  static inline engine::Event<Category> OnCategoryOpen;

  // The registry's entry, not a copy: the registry outlives the main scene and its tiles, and a
  // catalogue of a thousand categories would otherwise copy every phrase list.
  const Category* currentCategory = nullptr;
  engine::Text* Name = nullptr;
  // Holds the audience pictures; the one shown is active.
  engine::GameObject* CategoryIcon = nullptr;
  // [0] for everyone, [1] for "male", [2] for "female"; a sign is drawn the first time it is shown.
  std::array<engine::GameObject*, 3> Icons{};
  CategoryIcons* categoryIcons = nullptr;
  engine::GameObject* NewCategoryMarker = nullptr;
  engine::GameObject* PinnedImage = nullptr;
  engine::Text* FavoriteCounterText = nullptr;
  engine::Button* Button = nullptr;

  // Shows the category, which must outlive the tile (a registry entry).
  void InitCategoryBlockData(const Category& category);
  void UpdateFavoriteCounts();
  // The index into Icons of the audience picture shown.
  int ShownAudienceIcon() const { return shownAudience; }

  static bool IsPinned(const std::string& categoryId);
  static engine::ObjectTemplate Template();
  // Before a built tile is attached: its drawing waits until culling shows it.
  void HideUntilShown();
  // Makes the parts inside the drawn child, once, and shows the category on them.
  void Draw();

 protected:
  void OnEnable() override;

 private:
  void ShowAudienceIcon(int index);
  void ShowCategory();
  void UpdatePinnedMark();

  engine::GameObject* bodyObject = nullptr;
  bool drawn = false;
  bool bound = false;
  int shownAudience = 0;
};

}  // namespace app
