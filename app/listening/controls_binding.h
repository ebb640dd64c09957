#pragma once

#include <functional>
#include <vector>

#include "engine/core/static_event.h"

namespace app {

class GamePlayPanel;

// Ties the listening controls' clicks to what the follower does with them.
// The controls are built anew for each listening (they go when hidden), so
// the binding is given where they come from once, at setup, and takes a
// panel from it on each landing.
class ControlsBinding {
 public:
  // Builds or returns the controls; set once by whoever builds the panels.
  std::function<GamePlayPanel*()> source;
  std::function<void()> onBlackList;
  std::function<void()> onFavorite;
  std::function<void()> onPlay;
  std::function<void()> onStop;

  // Takes the controls from the source and routes their clicks; none without a source.
  GamePlayPanel* Bind();
  // Routes the clicks of these controls (as Bind does with the source's).
  void Bind(GamePlayPanel* controls);
  // Stops routing; the panel itself is left as it is.
  void Release();
  GamePlayPanel* Panel() const { return panel; }

 private:
  GamePlayPanel* panel = nullptr;
  std::vector<engine::Subscription> subscriptions;
};

}  // namespace app
