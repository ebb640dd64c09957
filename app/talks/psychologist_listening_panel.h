#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/audio/psychologist_events.h"
#include "app/content/content_records.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class FlowerVoiceProgress;
class TalkImpulse;
class ToggleButton;
class VoiceBlock;

// A talk being heard: its passages played one after another with a pause of
// two seconds between them, the current passage's text fading in, the ring
// filling a step per passage, play/pause, next, previous and the settings.
// Lies in the page area; closing it counts as leaving a listening.
class PsychologistListeningPanel : public FaderPanel {
 public:
  static constexpr int VoiceTimeDistanceMs = 2000;
  static constexpr double PauseSeconds = 2;
  // How long a passage may take to report its length before it counts as silent.
  static constexpr double LengthWaitSeconds = 5;

  // A talk opened (the talk) or closed (none); the music library listens.
  static inline engine::Event<const Category*>& OnCategoryStarted = PsychologistEvents::OnCategoryStarted;

  engine::Text* categoryName = nullptr;
  engine::Text* phraseText = nullptr;
  VoiceBlock* VoiceImage = nullptr;
  FlowerVoiceProgress* voiceProgress = nullptr;
  ToggleButton* PlayButton = nullptr;
  engine::Button* NextButton = nullptr;
  engine::Button* PrevButton = nullptr;
  engine::Button* SettingsButton = nullptr;
  TalkImpulse* Impulse = nullptr;

  Category currentCategory;
  std::map<int, std::string> phrases;
  int currentPhraseIndex = 0;
  bool isPlay = false;
  float clipLength = 0;

  void SetCategory(const Category& category);
  void HandleVoiceDownloaded();
  void StartPlayProcess();
  void StopAudio();
  void HandleNext();
  void HandlePrev();
  void HandleStopButton();

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;
  void OnDestroy() override;
  void OnPanelShown() override;
  void OnPanelClose() override;

 private:
  engine::Routine PlaySequence();
  void TellSoundsTheTalk();
  void ShowPassage(const std::string& text);
  void HandleWakeUp(int phraseIndex);
  void StopDownloadListening();
  std::vector<std::string> PassagePaths() const;

  engine::RoutineRef currentSequence;
  bool sequenceStarted = false;
  std::vector<engine::Subscription> downloadListeners;
};

}  // namespace app
