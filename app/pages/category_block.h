#pragma once

#include "app/startup/content_records.h"
#include "engine/core/component.h"
#include "engine/core/static_event.h"

namespace app {

// A category tile of the catalogue.
class CategoryBlock : public engine::Component {
 public:
  // Raised when a tile is tapped; the panel manager opens the category's information.
  static inline engine::Event<Category> OnCategoryOpen;
};

}  // namespace app
