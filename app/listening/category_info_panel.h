#pragma once

#include <string>
#include <string_view>

#include "app/content/content_records.h"
#include "app/ui/fader_panel.h"
#include "app/ui/panel_frame.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class CategoryIcons;
class ProgressBar;
class VoiceBlock;
class VoiceSelector;

// A category before it is listened to: a phrase of it, its size, the user's
// progress and the voice, with the start, phrase list, voice, settings and
// pin buttons.
class CategoryInfoPanel : public FaderPanel {
 public:
  // The start button stays deaf this long after a tap, so a double tap starts one listening.
  static constexpr double StartGuardSeconds = 0.5;
  static constexpr float PinnedAlpha = 1;
  static constexpr float UnpinnedAlpha = 100.0f / 255.0f;

  // Raised to open the phrase list of a category; the panel manager listens.
  static inline engine::Event<Category> OnPhrasesManagerOpen;
  // Raised by the start button; the listening setup starts the category.
  static inline engine::Event<Category> OnFullCategoryClick;

  Category currentCategory;
  engine::Text* categoryName = nullptr;
  engine::Text* phrase = nullptr;
  engine::Text* phrasesCountText = nullptr;
  engine::Text* progressText = nullptr;
  CategoryIcons* categoryIcons = nullptr;
  ProgressBar* progressBar = nullptr;
  VoiceBlock* selectedVoice = nullptr;
  engine::Button* startButton = nullptr;
  engine::Button* phrasesButton = nullptr;
  engine::Button* voiceSelectorButton = nullptr;
  engine::Button* settingsButton = nullptr;
  engine::Button* pinCategoryButton = nullptr;

  void InitPanel(const Category& category);
  // Adds or removes the category from the pinned ones and saves the user record.
  void TogglePin();
  // Opens the voice choice of the current category; none without a panel manager.
  VoiceSelector* OpenVoiceChoice();

  // The text with "{0}" replaced by the value.
  static std::string FormatField(std::string_view text, std::string_view value) {
    return PanelFrame::FormatField(text, value);
  }

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  void ShowVoice(const std::string& voiceId);
  void UpdatePinLook();
  void BindStart();
  void RunStart();
  engine::Routine RebindStartLater();
};

}  // namespace app
