#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace app {

// A button that flips between two looks: defaultImage while off, activeImage while on.
class ToggleButton : public engine::Component {
 public:
  engine::GameObject* defaultImage = nullptr;
  engine::GameObject* activeImage = nullptr;
  bool active = false;
  engine::Button* button = nullptr;
  // Called with the new state after a click, never after SetActive.
  std::function<void(bool)> OnClick = [](bool) {};

  void SetActive(bool state);
  void SetIsDisabled(bool state);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Click();
  void UpdateImages();
};

}  // namespace app
