#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace app {

// A two-state button of the recording toolbar (record, play): idle or active,
// enabled or disabled. The edit panel changes the state; a click only shows
// the current state again.
class RecordButton : public engine::Component {
 public:
  engine::Button* button = nullptr;  // found at creation
  engine::Image* currentIcon = nullptr;
  std::string iconOne;  // picture of the idle state
  std::string iconTwo;  // picture of the active state
  engine::Color initialColor = engine::Color::Rgb(255, 255, 255, 255);
  engine::Color activeColor = engine::Color::Rgb(24, 202, 155, 255);
  engine::Color disabledColor = engine::Color::Rgb(255, 255, 255, 70);
  bool active = false;
  bool disabled = false;

  void ActivateButton();
  void DeactivateButton();
  void Enable();
  void Disable();
  void Toggle();

 protected:
  void Awake() override;

 private:
  void Show(const std::string& icon, engine::Color color);
};

}  // namespace app
