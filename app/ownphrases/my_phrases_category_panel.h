#pragma once

#include "app/state/app_user_settings.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// The own phrases of one own category: its rows, play, add a phrase, edit the category.
class MyPhrasesCategoryPanel : public FaderPanel {
 public:
  engine::Text* CategoryName = nullptr;
  engine::GameObject* Icon = nullptr;
  engine::GameObject* Parent = nullptr;
  engine::ObjectTemplate PhraseTemplate;
  engine::GameObject* NoPhrasesBlock = nullptr;
  engine::Button* PlayCategoryButton = nullptr;
  engine::Button* AddPhrase = nullptr;
  engine::Button* EditCategory = nullptr;
  MyPhraseCategoryItem category;

  void SetCategory(const MyPhraseCategoryItem& categoryItem);

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void ShowCategory(const MyPhraseCategoryItem& item);
  void HandlePlay();
};

}  // namespace app
