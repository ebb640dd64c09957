/*
 * Connects the four click events of a listening panel to the handlers held here, dropping the
 * earlier subscriptions whenever another panel is bound.
 */
#include "app/listening/controls_binding.h"

#include "app/listening/game_play_panel.h"

namespace app {
namespace {

// The handler is looked up at each click, so it may be set or replaced after binding; an empty one
// is skipped.
engine::Subscription Route(engine::Event<>& event, const std::function<void()>* handler) {
  return event.Subscribe([handler] {
    if (*handler) (*handler)();
  });
}

}  // namespace

GamePlayPanel* ControlsBinding::Bind() {
  Bind(source ? source() : nullptr);
  return panel;
}

void ControlsBinding::Bind(GamePlayPanel* controls) {
  Release();
  panel = controls;
  if (!panel) return;
  subscriptions.push_back(Route(panel->OnBlackListButtonClick, &onBlackList));
  subscriptions.push_back(Route(panel->OnFavoriteButtonClick, &onFavorite));
  subscriptions.push_back(Route(panel->OnPlayButtonClick, &onPlay));
  subscriptions.push_back(Route(panel->OnStopButtonClick, &onStop));
}

void ControlsBinding::Release() {
  subscriptions.clear();
  panel = nullptr;
}

}  // namespace app
