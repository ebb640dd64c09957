#pragma once

#include "app/startup/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"

namespace app {

// A category's information, voice and start button.
class CategoryInfoPanel : public FaderPanel {
 public:
  // Raised to open the phrase list of a category; the panel manager listens.
  static inline engine::Event<Category> OnPhrasesManagerOpen;
  // Raised by the start button; the listening setup starts the category.
  static inline engine::Event<Category> OnFullCategoryClick;

  Category currentCategory;

  void InitPanel(const Category& category);

  static engine::ObjectTemplate Template();
};

}  // namespace app
