#pragma once

#include "app/content/content_records.h"
#include "engine/core/static_event.h"

namespace app {

// Raised by the path follower when the listening screen closes, always with
// no category; the music library stops the background music on it.
struct FollowingEvents {
  static inline engine::Event<const Category*> OnGamePlayClosed;
};

}  // namespace app
