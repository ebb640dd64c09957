#include "app/listening/controls_binding.h"

#include "app/listening/game_play_panel.h"

namespace app {
namespace {

engine::Subscription Route(engine::Event<>& event, const std::function<void()>* handler) {
  return event.Subscribe([handler] {
    if (*handler) (*handler)();
  });
}

}  // namespace

GamePlayPanel* ControlsBinding::Bind() {
  Bind(source ? source() : nullptr);
  return panel_;
}

void ControlsBinding::Bind(GamePlayPanel* panel) {
  Release();
  panel_ = panel;
  if (!panel_) return;
  subscriptions.push_back(Route(panel_->OnBlackListButtonClick, &onBlackList));
  subscriptions.push_back(Route(panel_->OnFavoriteButtonClick, &onFavorite));
  subscriptions.push_back(Route(panel_->OnPlayButtonClick, &onPlay));
  subscriptions.push_back(Route(panel_->OnStopButtonClick, &onStop));
}

void ControlsBinding::Release() {
  subscriptions.clear();
  panel_ = nullptr;
}

}  // namespace app
