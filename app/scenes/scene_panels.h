#pragma once

#include "engine/core/object_template.h"

namespace app {

// Templates of the panels that have no behaviour of their own: plain fading
// panels whose content is only what is drawn.
class ScenePanels {
 public:
  static engine::ObjectTemplate OfflineMode();
  static engine::ObjectTemplate NewVersion();
  static engine::ObjectTemplate MyPhrasesInfoTutorial();
  // The notice of the first back press: a second press within two seconds quits.
  static engine::ObjectTemplate CloseApp();
};

}  // namespace app
