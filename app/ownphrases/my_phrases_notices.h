#pragma once

#include "engine/core/object_template.h"

namespace app {

// The own-phrases screens' plain notices: the locked text and the tutorial.
class MyPhrasesNotices {
 public:
  // MyPhrasesNoEditPanel: a voiced phrase's text cannot change.
  static engine::ObjectTemplate NoEditPanel();
  // How own phrases work, shown when there is nothing to listen to.
  static engine::ObjectTemplate Tutorial();
};

}  // namespace app
