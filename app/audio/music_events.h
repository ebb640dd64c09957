#pragma once

#include "app/content/content_records.h"
#include "engine/core/static_event.h"

namespace app {

// Raised by the music pages above: a track icon tapped in the music panel
// (the library plays it and keeps it as the choice), and the panel opened
// (true) or closed (false), on which the library plays or stops the track.
struct MusicEvents {
  static inline engine::Event<const Music&> OnMusicIconClick;
  static inline engine::Event<bool> OnPanelOpenedState;
};

}  // namespace app
