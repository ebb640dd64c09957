#pragma once

#include <string>

#include "engine/core/component.h"

namespace app {

// Keeps the text of its object inside the object's rectangle: the label of a button whose words run
// longer in another language gets smaller type rather than spilling over the button's edges. Fitted
// again whenever the text changes.
class TextFit : public engine::Component {
 public:
  // How much smaller one line may get before the text is wrapped instead.
  float oneLineShrink = 0.25f;

 protected:
  void LateUpdate() override;

 private:
  std::string fitted;
  float baseSize = 0;
};

}  // namespace app
