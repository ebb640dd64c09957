#pragma once

#include "engine/core/component.h"
#include "engine/core/static_event.h"

namespace app {

// The main scene's first translation pass, and the event raised after it for
// those that show texts computed from translations (the title page).
class InitialTranslation {
 public:
  static inline engine::Event<> OnInitialTranslationDone;

  // Translates every element carrying a Translate in the loaded scenes,
  // hidden ones included, then raises OnInitialTranslationDone.
  static void TranslateScene();
};

// Runs the first translation pass once the main scene has started, so every
// element shows the chosen language.
class InitialTranslationPass : public engine::Component {
 protected:
  void Start() override { InitialTranslation::TranslateScene(); }
};

}  // namespace app
