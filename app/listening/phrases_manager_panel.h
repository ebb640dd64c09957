#pragma once

#include "app/startup/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The phrase list of a category: marks and play choice per phrase.
class PhrasesManagerPanel : public FaderPanel {
 public:
  Category currentCategory;

  void InitPanel(const Category& category);

  static engine::ObjectTemplate Template();
};

}  // namespace app
