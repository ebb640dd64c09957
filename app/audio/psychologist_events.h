#pragma once

#include "app/content/content_records.h"
#include "engine/core/static_event.h"

namespace app {

// Raised by the psychologist's listening panel when a talk opens (the talk)
// and when it closes (none); the music library starts and stops the
// background music on it.
struct PsychologistEvents {
  static inline engine::Event<const Category*> OnCategoryStarted;
};

}  // namespace app
