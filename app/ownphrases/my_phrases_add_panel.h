#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

// What to add: advice, a category or a phrase.
class MyPhrasesAddPanel : public FaderPanel {
 public:
  engine::Button* Ai = nullptr;
  engine::Button* Category = nullptr;
  engine::Button* Phrase = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
};

}  // namespace app
