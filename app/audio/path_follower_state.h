#pragma once

#include "engine/core/static_event.h"

namespace app {

// What the audio needs of the listening screen. The path follower owns these
// and keeps them current; the sounds controller and the sleep timer read and
// set them without depending on the screen itself.
struct PathFollowerState {
  // The marker has landed and a listening runs.
  static inline bool isGameStarted = false;
  // Index of the current phrase (and point).
  static inline int id = 0;
  // Whole seconds the marker rests on a point between two phrases.
  static inline int phrasesBetweenInterval = 4;
  static void SetPhrasesBetweenInterval(int interval) { phrasesBetweenInterval = interval; }
  // The sleep timer ran out: the path follower stops autoplay (StopCategoryPlay).
  static inline engine::Event<> OnStopCategoryPlayRequest;
};

}  // namespace app
