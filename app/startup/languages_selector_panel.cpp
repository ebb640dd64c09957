#include "app/startup/languages_selector_panel.h"

#include <algorithm>

#include "app/startup/data_service.h"
#include "engine/ui/canvas_group.h"
#include "platform/system_language.h"

namespace app {
namespace {

const Language* Offered(const std::vector<Language>& offered, const std::string& code) {
  auto it = std::find_if(offered.begin(), offered.end(), [&](const Language& l) { return l.lang_code == code; });
  return it == offered.end() ? nullptr : &*it;
}

engine::GameObject* AddButton(engine::GameObject* parent, const std::string& name, const std::string& label) {
  auto* object = parent->AddChild(name);
  object->rect = engine::RectTransform::Centered({300, 56});
  object->AddComponent<engine::Button>();
  auto* text = object->AddChild("Text");
  text->rect = engine::RectTransform::Stretch();
  text->AddComponent<engine::Text>(label);
  return object;
}

}  // namespace

Language LanguagesSelectorPanel::DetermineDefaultLanguage(const std::vector<Language>& offered,
                                                          const std::string& systemLanguage) {
  Language proposal;
  if (const auto* en = Offered(offered, "en")) proposal = *en;
  auto propose = [&](const char* code) {
    if (const auto* l = Offered(offered, code)) proposal = *l;
  };
  if (systemLanguage == "ru" || systemLanguage == "uk" || systemLanguage == "be") propose("ru");
  if (systemLanguage == "uk") propose("uk");
  if (systemLanguage == "fr") propose("fr");
  if (systemLanguage == "pt") propose("pt");
  if (systemLanguage == "es") propose("es");
  return proposal;
}

void LanguagesSelectorPanel::Start() {
  const auto& offered = DataService::Instance ? DataService::Instance->config.languages : std::vector<Language>{};
  currentLanguage = DetermineDefaultLanguage(offered, platform::SystemLanguage());
  languageText->text = currentLanguage.name;
  defaultPanel->SetActive(true);
  selectionPanel->SetActive(false);
  for (const auto& language : offered) {
    if (language.lang_code == "hi") continue;
    auto* item = languageItemTemplate.Instantiate<LanguageItem>(languagesList);
    item->myLanguage = language;
    item->myBtnText->text = language.name;
    item->myBtn->AddListener([this, code = language.lang_code] { Proceed(code); });
  }
  allLanguagesButton->AddListener([this] {
    selectionPanel->SetActive(true);
    defaultPanel->SetActive(false);
  });
  proceedButton->AddListener([this] { Proceed(currentLanguage.lang_code); });
}

void LanguagesSelectorPanel::Proceed(const std::string& code) {
  if (onLanguageProceed) onLanguageProceed(code);
}

engine::ObjectTemplate LanguagesSelectorPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("LanguagesSelectorPanel");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<Fader>();
    auto* panel = root->AddComponent<LanguagesSelectorPanel>();

    auto* defaults = root->AddChild("DefaultPanel");
    defaults->rect = engine::RectTransform::Stretch();
    auto* name = defaults->AddChild("LanguageText");
    name->rect = engine::RectTransform::Centered({300, 60}, {0, 80});
    panel->languageText = name->AddComponent<engine::Text>();
    panel->proceedButton = AddButton(defaults, "ProceedButton", "Proceed")->GetComponent<engine::Button>();
    panel->allLanguagesButton =
        AddButton(defaults, "AllLanguagesButton", "All languages")->GetComponent<engine::Button>();
    panel->defaultPanel = defaults;

    auto* selection = root->AddChild("SelectionPanel");
    selection->rect = engine::RectTransform::Stretch();
    panel->languagesList = selection->AddChild("Languages");
    panel->selectionPanel = selection;

    panel->languageItemTemplate = engine::ObjectTemplate([] {
      auto item = engine::GameObject::Create("LanguageItem");
      item->rect = engine::RectTransform::Centered({300, 56});
      auto* entry = item->AddComponent<LanguageItem>();
      entry->myBtn = item->AddComponent<engine::Button>();
      auto* label = item->AddChild("Text");
      label->rect = engine::RectTransform::Stretch();
      entry->myBtnText = label->AddComponent<engine::Text>();
      return item;
    });
    return root;
  });
}

}  // namespace app
