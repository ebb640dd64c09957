#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// A category's percentage as a bar and a number. Above 100 the bar stays full
// while the number goes on.
class ProgressBar : public engine::Component {
 public:
  engine::Text* percentText = nullptr;
  // Drawn filled horizontally to the fraction.
  engine::Image* filled = nullptr;

  void SetCurrentPercent(int percent);
  void Deactivate();

  // A bar with its track, fill and number under parent.
  static ProgressBar* Create(engine::GameObject* parent, engine::RectTransform rect,
                             const std::string& name = "ProgressBar");
};

}  // namespace app
