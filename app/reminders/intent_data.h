#pragma once

#include <string>

#include "engine/util/json_fields.h"

namespace app {

// What a tapped reminder carries into the application: a title and a text.
struct IntentData {
  std::string title;
  std::string data;
  JSON_FIELDS(title, data)
};

}  // namespace app
