/*
 * Declares one dialog for both adding and editing; which of the two applies depends on whether
 * category holds a value when the user saves.
 */
#pragma once

#include <optional>

#include "app/state/my_phrase_category_item.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"

namespace app {

// Names a new own category or renames one, and picks its icon.
class MyPhrasesCategoryEditPanel : public FaderPanel {
 public:
  engine::InputField* inputField = nullptr;
  engine::GameObject* icon = nullptr;
  engine::Button* PrevButton = nullptr;
  engine::Button* NextButton = nullptr;
  engine::Button* SaveButton = nullptr;
  // Saving takes the id and pollingCategory from here, but the name and icon from the inputs.
  std::optional<MyPhraseCategoryItem> category;
  int currentIcon = 0;

  void SetCategory(const MyPhraseCategoryItem& item);
  void ChangeIcon(int delta);
  void HandleSave();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
};

}  // namespace app
