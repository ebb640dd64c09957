#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace app {

// Keeps the text of its object inside the object's rectangle: the label of a button whose words run
// longer in another language gets smaller type rather than spilling over the button's edges. Fitted at
// the end of its first frame; code that changes the text later calls Refit.
class TextFit : public engine::Component {
 public:
  // How much smaller one line may get before the text is wrapped instead.
  float oneLineShrink = 0.25f;

  // Fits the text again at the end of this frame.
  void Refit();

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Text* text = nullptr;
  std::string fitted;
  float baseSize = 0;
};

}  // namespace app
