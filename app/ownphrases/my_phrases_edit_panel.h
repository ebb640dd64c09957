#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ownphrases/record_button.h"
#include "app/state/app_user_settings.h"
#include "app/ui/fader_panel.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/cancellation.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"

namespace app {

// Writes a new phrase or edits one: its text, its category, and its
// recording in the user's own voice (the "RecordingBlock" object holds those controls).
class MyPhrasesEditPanel : public FaderPanel {
 public:
  static inline engine::Event<MyPhraseItem> OnPhraseSubmit;
  static inline engine::Event<> OnPhraseEditCancel;

  engine::InputField* phraseInput = nullptr;
  engine::Button* SaveButton = nullptr;
  engine::Button* BackButton = nullptr;
  engine::Button* TutorialButton = nullptr;
  engine::Dropdown* CategorySelector = nullptr;
  engine::Button* NoEditBlockButton = nullptr;
  // The recording controls' place, under the text and category.

  // Recording in the user's own voice: a take of at most 15 s, mono, at 20480 samples a second.
  static constexpr int RecordingSeconds = 15;
  static constexpr int RecordingFrequency = 20480;
  // Plays the take or the stored recording; disabled without one.
  app::RecordButton* PlayButton = nullptr;
  app::RecordButton* RecordButton = nullptr;
  // The record and play buttons, shown while the microphone is permitted.
  engine::GameObject* RecordToolbar = nullptr;
  // Asks for the microphone, shown instead of the toolbar while it is not permitted.
  engine::GameObject* PermissionRequestPanel = nullptr;
  // Tells the user that a take held no sound at all and was not kept.
  engine::GameObject* NothingHeardNotice = nullptr;
  std::shared_ptr<engine::AudioClip> clip;
  std::optional<std::string> currentMike;
  std::optional<MyPhraseItem> phrase;

  static bool IsMicrophonePermitted();
  // None when not permitted; on iOS with several inputs the second, else the first, or none without any.
  static std::optional<std::string> GetCurrentMike();
  bool IsRecording() const;
  void HandleRecordingStart();
  void HandleListeningStart();
  void EndOfRecording();
  void UpdateRecords();

  void InitiateCategoriesList();
  void SetCategory(const std::string& categoryId);
  void SetPhrase(const MyPhraseItem& item);
  void HandleSave();
  bool IsTextLocked() const;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnPanelClose() override;
  void OnDestroy() override;

 private:
  void SetTextLocked(bool locked);
  engine::Routine StartRecording();
  engine::Routine UpdateMyVoiceClip();
  // Takes what the microphone held as the clip; a take without any sound is not kept.
  void KeepTake(std::shared_ptr<engine::AudioClip> take);
  void StopPlayback();

  std::vector<std::string> categoryIds;
  std::optional<engine::CancellationTokenSource> _currentLoadCts;
  engine::Subscription permissionGranted;
  // The clip is a take of this opening, not the stored recording loaded again.
  bool clipIsTake = false;
  // A take runs: started here and not yet ended by a button or by filling its length.
  bool capturing = false;
};

}  // namespace app
