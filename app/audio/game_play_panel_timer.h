#pragma once

#include <string>

#include "engine/core/static_event.h"

namespace app {

// The sleep timer's requests to the listening controls, which connect to them
// when they are shown: show or hide the remaining time, and give the play
// button its not-playing look when the timer stops autoplay.
struct GamePlayPanelTimer {
  static inline engine::Event<std::string> OnSetTimerCount;
  static inline engine::Event<> OnHideTimerCount;
  static inline engine::Event<> OnPlayButtonNotPlaying;
};

}  // namespace app
