#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace app {

// A quote and its author, as two texts.
class Quote : public engine::Component {
 public:
  engine::Text* TextPart = nullptr;
  engine::Text* AuthorPart = nullptr;

  void SetParams(const std::string& quote, const std::string& author);
};

}  // namespace app
