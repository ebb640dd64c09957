/*
 * Builds the language choice screen and reports the chosen language code through
 * onLanguageProceed. Template creates the objects and stores pointers to them in the panel's
 * fields; Start relies on those fields when it proposes a language from the system setting, writes
 * the labels in it and fills the full list. The proposal and the list are sibling objects, one
 * active at a time. The Proceed button and every list entry end in the same Proceed call, which
 * leaves storing the choice to the callback.
 */
#include "app/startup/languages_selector_panel.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas_group.h"
#include "platform/system_language.h"

namespace app {
namespace {

// Null when the code is not offered. Otherwise the pointer leads into the vector, so it holds only
// while that vector lives unchanged; callers here copy the Language at once.
const Language* Offered(const std::vector<Language>& offered, const std::string& code) {
  auto it = std::find_if(offered.begin(), offered.end(), [&](const Language& l) { return l.lang_code == code; });
  return it == offered.end() ? nullptr : &*it;
}

// A soft glowing star, the emblem of the application.
void AddEmblem(engine::GameObject* parent, engine::Vec2 position) {
  auto* emblem = parent->AddChild("Emblem");
  emblem->rect = engine::RectTransform::Centered({150, 150}, position);
  ScreenParts::AddDisc(emblem, "OuterGlow", 150, ScreenParts::WithAlpha(theme::Glow, 0.08f));
  ScreenParts::AddDisc(emblem, "InnerGlow", 104, ScreenParts::WithAlpha(theme::Glow, 0.16f));
  ScreenParts::AddDisc(emblem, "Star", 60, theme::Accent);
}

// One row of the table that TextsIn searches. The first row doubles as the fallback, so English
// has to stay at the top.
struct LanguageTexts {
  const char* code;
  LanguagesSelectorPanel::Texts texts;
};

// The interface languages the configuration offers, English first.
constexpr LanguageTexts AllTexts[] = {
    {"en",
     {"Choose your language", "You can change it later in the settings", "Suggested for your device", "Proceed",
      "All languages"}},
    {"ru",
     {"Выберите язык", "Его можно сменить позже в настройках", "Предложен для вашего устройства", "Продолжить",
      "Все языки"}},
    {"uk",
     {"Оберіть мову", "Її можна змінити пізніше в налаштуваннях", "Запропоновано для вашого пристрою", "Продовжити",
      "Усі мови"}},
    {"fr",
     {"Choisissez votre langue", "Modifiable plus tard dans les réglages", "Suggérée pour votre appareil", "Continuer",
      "Toutes les langues"}},
    {"es",
     {"Elige tu idioma", "Puedes cambiarlo luego en los ajustes", "Sugerido para tu dispositivo", "Continuar",
      "Todos los idiomas"}},
    {"pt",
     {"Escolha seu idioma", "Você pode mudá-lo depois nos ajustes", "Sugerido para o seu dispositivo", "Continuar",
      "Todos os idiomas"}},
};

}  // namespace

// Starts from English and lets later matches overwrite it, so the last offered match wins. With
// neither English nor a match on offer, the result is a default-constructed Language.
Language LanguagesSelectorPanel::DetermineDefaultLanguage(const std::vector<Language>& offered,
                                                          const std::string& systemLanguage) {
  Language proposal;
  if (const auto* en = Offered(offered, "en")) proposal = *en;
  // Each step replaces the proposal only with a language the configuration offers.
  auto propose = [&](const char* code) {
    if (const auto* l = Offered(offered, code)) proposal = *l;
  };
  // Ukrainian matches here and again on the next line: with en and ru offered, a system language
  // of "uk" ends as ru, and with uk offered as well it ends as uk. Swapping the two lines would
  // give ru in both cases.
  if (systemLanguage == "ru" || systemLanguage == "uk" || systemLanguage == "be") propose("ru");
  if (systemLanguage == "uk") propose("uk");
  if (systemLanguage == "fr") propose("fr");
  if (systemLanguage == "pt") propose("pt");
  if (systemLanguage == "es") propose("es");
  return proposal;
}

// A linear search by code; an unknown code, such as "de", gets the English row. The reference
// points into the static table and stays valid for the whole run.
const LanguagesSelectorPanel::Texts& LanguagesSelectorPanel::TextsIn(const std::string& langCode) {
  for (const auto& entry : AllTexts) {
    if (entry.code == langCode) return entry.texts;
  }
  return AllTexts[0].texts;
}

void LanguagesSelectorPanel::Start() {
  // The conditional yields a temporary vector either way, a copy when DataService exists, and the
  // reference keeps it alive until Start returns. Nothing that outlives Start may point into it,
  // so the entries and listeners hold copies.
  const auto& offered = DataService::Instance ? DataService::Instance->config.languages : std::vector<Language>{};
  // Set before FillList, which compares each entry with it to pick the accent colour.
  currentLanguage = DetermineDefaultLanguage(offered, platform::SystemLanguage());
  if (languageText) languageText->text = currentLanguage.name;
  ShowTexts(TextsIn(currentLanguage.lang_code));
  defaultPanel->SetActive(true);
  selectionPanel->SetActive(false);
  FillList(offered);
  allLanguagesButton->AddListener([this] {
    selectionPanel->SetActive(true);
    defaultPanel->SetActive(false);
  });
  proceedButton->AddListener([this] { Proceed(currentLanguage.lang_code); });
}

// Labels that were never assigned are skipped. The list heading and the button that opens the list
// share one string.
void LanguagesSelectorPanel::ShowTexts(const Texts& texts) {
  const auto set = [](engine::Text* text, const char* value) {
    if (text) text->text = value;
  };
  set(titleText, texts.title);
  set(subtitleText, texts.subtitle);
  set(captionText, texts.caption);
  set(listTitleText, texts.allLanguages);
  if (proceedButton) set(proceedButton->gameObject()->GetComponentInChildren<engine::Text>(true), texts.proceed);
  if (allLanguagesButton) {
    set(allLanguagesButton->gameObject()->GetComponentInChildren<engine::Text>(true), texts.allLanguages);
  }
}

void LanguagesSelectorPanel::FillList(const std::vector<Language>& offered) {
  // Counts only the entries created, so a skipped language leaves no gap: with en, hi and fr
  // offered, fr takes row 1.
  int row = 0;
  for (const auto& language : offered) {
    // Offered by the configuration for other uses, never as an interface language.
    if (language.lang_code == "hi") continue;
    auto* item = languageItemTemplate.Instantiate<LanguageItem>(languagesList);
    // Rows hang from the list's top edge and their offsets grow negative downwards: row 2 begins
    // two heights and two spacings below it.
    const float top = row++ * (ItemHeight + ItemSpacing);
    item->gameObject()->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - ItemHeight}, {0, -top}};
    item->myLanguage = language;
    item->myBtnText->text = language.name;
    if (language.lang_code == currentLanguage.lang_code) item->myBtnText->color = theme::Accent;
    // Captures its own copy of the code, because language refers to an element of a vector that is
    // gone once Start returns.
    item->myBtn->AddListener([this, code = language.lang_code] { Proceed(code); });
  }
  if (languagesList->rect) {
    auto& rect = *languagesList->rect;
    // Moves the bottom edge down from the fixed top by one step per row, the last row's spacing
    // included; with no rows the height becomes zero.
    rect.offsetMin.y = rect.offsetMax.y - row * (ItemHeight + ItemSpacing);
  }
}

// Without a callback set, a press does nothing.
void LanguagesSelectorPanel::Proceed(const std::string& code) {
  if (onLanguageProceed) onLanguageProceed(code);
}

// The builder captures nothing, so the returned template depends on no existing panel. The English
// labels are starting values that ShowTexts overwrites in Start.
engine::ObjectTemplate LanguagesSelectorPanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("LanguagesSelectorPanel");
    root->rect = engine::RectTransform::Stretch();
    root->AddComponent<engine::CanvasGroup>();
    root->AddComponent<Fader>();
    auto* panel = root->AddComponent<LanguagesSelectorPanel>();

    ScreenParts::AddShape(root.get(), "Background", engine::RectTransform::Stretch(), theme::SkyTop, 0);
    auto* dusk = ScreenParts::AddDisc(root.get(), "Dusk", 900, ScreenParts::WithAlpha(theme::SkyBottom, 0.9f));
    dusk->gameObject()->rect = ScreenParts::BottomCentered({900, 900}, -660);

    // The proposal: emblem, heading, a card with the proposed language and "Proceed".
    auto* defaults = root->AddChild("DefaultPanel");
    defaults->rect = engine::RectTransform::Stretch();
    panel->defaultPanel = defaults;
    AddEmblem(defaults, {0, 250});
    panel->titleText = ScreenParts::AddLabel(defaults, "Title", "Choose your language",
                                             engine::RectTransform::Centered({400, 44}, {0, 130}), theme::TitleSize,
                                             theme::TextPrimary);
    panel->subtitleText = ScreenParts::AddLabel(defaults, "Subtitle", "You can change it later in the settings",
                                                engine::RectTransform::Centered({380, 30}, {0, 88}), theme::CaptionSize,
                                                theme::TextSecondary);

    auto* card = ScreenParts::AddShape(defaults, "Card", engine::RectTransform::Centered({388, 230}, {0, -70}),
                                       theme::SurfaceRaised, theme::CornerRadius)
                     ->gameObject();
    panel->captionText =
        ScreenParts::AddLabel(card, "Caption", "Suggested for your device", ScreenParts::TopCentered({340, 24}, 22),
                              theme::CaptionSize, theme::TextSecondary);
    panel->languageText = ScreenParts::AddLabel(card, "LanguageText", "", ScreenParts::TopCentered({340, 48}, 54),
                                                theme::TitleSize, theme::Accent);
    panel->proceedButton = ScreenParts::AddButton(card, "ProceedButton", "Proceed",
                                                  ScreenParts::BottomCentered({320, theme::ButtonHeight}, 24),
                                                  theme::Accent, theme::TextOnAccent);
    panel->allLanguagesButton = ScreenParts::AddButton(defaults, "AllLanguagesButton", "All languages",
                                                       engine::RectTransform::Centered({320, 52}, {0, -240}),
                                                       theme::Surface, theme::TextPrimary);

    // The full list, one entry per offered language.
    auto* selection = root->AddChild("SelectionPanel");
    selection->rect = engine::RectTransform::Stretch();
    panel->selectionPanel = selection;
    panel->listTitleText =
        ScreenParts::AddLabel(selection, "Title", "All languages", ScreenParts::TopCentered({400, 44}, 72),
                              theme::TitleSize, theme::TextPrimary);
    panel->languagesList = selection->AddChild("Languages");
    // Both vertical offsets are -150, so the list starts with zero height, and FillList extends it
    // downwards.
    panel->languagesList->rect =
        engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {theme::Margin + 16, -150}, {-theme::Margin - 16, -150}};

    panel->languageItemTemplate = engine::ObjectTemplate([] {
      auto item = engine::GameObject::Create("LanguageItem");
      // Only an initial rectangle: FillList replaces it with one stretched across the list's
      // width.
      item->rect = engine::RectTransform::Centered({340, ItemHeight});
      auto* entry = item->AddComponent<LanguageItem>();
      auto* background = item->AddComponent<engine::Image>();
      background->color = theme::SurfaceRaised;
      background->cornerRadius = theme::CornerRadius;
      entry->myBtn = item->AddComponent<engine::Button>();
      entry->myBtnText = ScreenParts::AddLabel(item.get(), "Text", "", engine::RectTransform::Stretch(),
                                               theme::BodySize, theme::TextPrimary);
      return item;
    });
    return root;
  });
}

}  // namespace app
