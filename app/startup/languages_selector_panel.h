#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/content/content_records.h"
#include "app/startup/language_item.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// The language choice of the first start: a proposal from the system
// language with "Proceed", and the list of every offered language.
class LanguagesSelectorPanel : public FaderPanel {
 public:
  static constexpr float ItemHeight = 56;
  static constexpr float ItemSpacing = 12;

  engine::GameObject* defaultPanel = nullptr;
  engine::GameObject* selectionPanel = nullptr;
  // The list entries are laid out top-down under this object.
  engine::GameObject* languagesList = nullptr;
  engine::ObjectTemplate languageItemTemplate;
  engine::Button* allLanguagesButton = nullptr;
  engine::Button* proceedButton = nullptr;
  engine::Text* languageText = nullptr;
  Language currentLanguage;
  std::function<void(const std::string&)> onLanguageProceed;
  // The selector's own words, set in the proposed language.
  engine::Text* titleText = nullptr;
  engine::Text* subtitleText = nullptr;
  engine::Text* captionText = nullptr;
  engine::Text* listTitleText = nullptr;

  // The selector shows before any translation is downloaded: it carries its few words itself.
  struct Texts {
    const char* title;
    const char* subtitle;
    const char* caption;
    const char* proceed;
    const char* allLanguages;
  };
  // In the language of a code; English for one it has no words for.
  static const Texts& TextsIn(const std::string& langCode);

  void SetLanguageSelectionCallback(std::function<void(const std::string&)> callback) {
    onLanguageProceed = std::move(callback);
  }

  // The offered language to propose for a system language code: English,
  // unless the system language maps to another offered one.
  static Language DetermineDefaultLanguage(const std::vector<Language>& offered, const std::string& systemLanguage);

  static engine::ObjectTemplate Template();

 protected:
  void Start() override;

 private:
  void ShowTexts(const Texts& texts);
  void FillList(const std::vector<Language>& offered);
  void Proceed(const std::string& code);
};

}  // namespace app
