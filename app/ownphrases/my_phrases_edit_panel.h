#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/app_user_settings.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"

namespace app {

// Writes a new phrase or edits one: its text, its category, and its
// recording in the user's own voice (RecordingBlock holds those controls).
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
  engine::GameObject* RecordingBlock = nullptr;
  // Plays the phrase's stored own-voice recording; not clickable without one.
  engine::Button* PlayButton = nullptr;
  std::optional<MyPhraseItem> phrase;

  void InitiateCategoriesList();
  void SetCategory(const std::string& categoryId);
  void SetPhrase(const MyPhraseItem& item);
  void HandleSave();
  bool IsTextLocked() const;

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void OnPanelClose() override;

 private:
  void SetTextLocked(bool locked);
  void UpdatePlayButton();

  std::vector<std::string> categoryIds_;
};

}  // namespace app
