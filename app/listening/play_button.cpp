#include "app/listening/play_button.h"

namespace app {

void PlayButton::Awake() {
  if (auto* button = GetComponent<engine::Button>()) button->AddListener([this] { HandleClick(); });
  UpdateTexts();
}

void PlayButton::setDefaultState(bool isPlayingState) {
  isPlaying = isPlayingState;
  UpdateTexts();
}

void PlayButton::HandleClick() {
  // Copied first: an action may set a new handler while it runs.
  auto action = isPlaying ? stopAction : playAction;
  if (action) action();
  UpdateTexts();
}

void PlayButton::UpdateTexts() {
  if (startText) startText->gameObject()->SetActive(!isPlaying);
  if (stopText) stopText->gameObject()->SetActive(isPlaying);
}

}  // namespace app
