#pragma once

#include "app/content/content_records.h"
#include "engine/core/static_event.h"

namespace app {

// Raised by the listening setup when a category's listening begins; the music
// library starts the background music on it.
struct ReceiverEvents {
  static inline engine::Event<const Category*> OnCategoryListeningStarted;
  // Raised by the user settings sync after sign-in; the main page refreshes its progress.
  static inline engine::Event<> OnMainPageProgressNeedToUpdate;
};

}  // namespace app
