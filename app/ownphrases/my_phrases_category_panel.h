#pragma once

#include "app/state/my_phrase_category_item.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The own phrases of one own category.
class MyPhrasesCategoryPanel : public FaderPanel {
 public:
  MyPhraseCategoryItem category;

  void SetCategory(const MyPhraseCategoryItem& categoryItem);

  static engine::ObjectTemplate Template();
};

}  // namespace app
