#pragma once

#include <vector>

#include "app/content/content_records.h"
#include "app/listening/phrase_item.h"
#include "app/pages/scroll_view_controller.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

// The phrase list of a category, where phrases are marked as favourites or
// excluded, or all marks are cleared. The marks are saved when it closes.
class PhrasesManagerPanel : public FaderPanel {
 public:
  static constexpr float ItemSpacing = 10;

  Category currentCategory;
  std::vector<PhraseItem*> phraseItems;
  engine::ObjectTemplate PhraseItemTemplate;
  engine::GameObject* ParentObject = nullptr;
  ScrollViewController* ScrollView = nullptr;
  engine::GameObject* ContentBlock = nullptr;
  engine::Button* ClearStatesButton = nullptr;

  void InitPanel(const Category& category);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  void ClearStates();
  void LayOutItems();
};

}  // namespace app
