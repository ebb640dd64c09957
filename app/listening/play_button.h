#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// A two-state button: shows its start or its stop text and runs the matching
// action. The owner decides the state; a click does not change it.
class PlayButton : public engine::Component {
 public:
  engine::Text* startText = nullptr;
  engine::Text* stopText = nullptr;
  bool isPlaying = false;

  void SetPlayClickHandler(std::function<void()> handler) { playAction = std::move(handler); }
  void SetStopClickHandler(std::function<void()> handler) { stopAction = std::move(handler); }
  void setDefaultState(bool isPlayingState);
  // What a press does: the action of the current state, then the texts.
  void HandleClick();

 protected:
  void Awake() override;

 private:
  void UpdateTexts();

  std::function<void()> playAction = [] {};
  std::function<void()> stopAction = [] {};
};

}  // namespace app
