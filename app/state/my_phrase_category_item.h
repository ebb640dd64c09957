#pragma once

#include <cstdint>
#include <string>

#include "engine/util/json_fields.h"

namespace app {

// One category of the user's own phrases.
struct MyPhraseCategoryItem {
  std::string id;
  std::string name;
  // The phrases of an inactive category are not played.
  bool active = true;
  // Made from the welcome questionnaire's result.
  bool pollingCategory = false;
  std::int32_t icon = 0;
  JSON_FIELDS(id, name, active, pollingCategory, icon)

  void ToggleActive() { active = !active; }
};

}  // namespace app
