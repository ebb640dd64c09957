#pragma once

#include <string>

#include "app/reminders/intent_data.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// The controls that lie over a listening: play and stop, marks, timer, share, remind, settings, rating.
// It only reports the clicks; the path follower acts on them and tells it what to show.
class GamePlayPanel : public FaderPanel {
 public:
  // Raised by the share button with the phrase to share; the panel manager opens the share panel.
  static inline engine::Event<IntentData> OnShareButtonClick;

  engine::Button* playStopButton = nullptr;
  engine::GameObject* playStopButtonPlayState = nullptr;
  engine::GameObject* playStopButtonStopState = nullptr;
  engine::Button* favoritesButton = nullptr;
  engine::GameObject* favoriteIcon = nullptr;
  engine::GameObject* favoriteIconActive = nullptr;
  engine::Button* blackListButton = nullptr;
  engine::GameObject* blackListIcon = nullptr;
  engine::GameObject* blackListIconActive = nullptr;
  engine::Button* timerButton = nullptr;
  engine::GameObject* timerLabel = nullptr;
  engine::Text* timerCountText = nullptr;
  engine::Button* RemindPhraseButton = nullptr;
  engine::Button* SharePhraseButton = nullptr;
  engine::Button* settingsButton = nullptr;
  engine::Button* rateUsButton = nullptr;

  // Autoplay is shown as running: the button wears its stop look.
  bool isPlayButtonPlayed = false;
  // The phrase on screen, for share and remind; set by the path follower on every phrase.
  std::string currentPhrase;

  engine::Event<> OnPlayButtonClick;
  engine::Event<> OnStopButtonClick;
  engine::Event<> OnFavoriteButtonClick;
  engine::Event<> OnBlackListButtonClick;

  void SetPlayButtonPlayedState(bool state);
  void SetPlayButtonActive(bool state);
  void SetFavoriteActiveState(bool state);
  void SetBlackListActiveState(bool state);
  void SetIsBlackListVisible(bool isVisible);
  // Own phrases carry no marks: true hides the favourite and exclude buttons.
  void SetMyPhrasesPanel(bool state);
  void SetTimerCount(const std::string& time);
  void HideTimerCount();

  static engine::ObjectTemplate Template();
  // Announces the controls' icons and labels to the renderer, so the frame the
  // marker lands in does not lay them out.
  static void ExpectTexts();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnPanelClose() override { closing = true; }

 private:
  void HandlePlayStopClick();
  void HandleShareClick();

  bool closing = false;
};

}  // namespace app
