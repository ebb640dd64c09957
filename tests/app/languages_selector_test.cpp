/*
 * Checks how the start-up language selector picks a proposal from the system language, lists the
 * offered languages and reports the user's choice. The first test calls the choosing rule directly
 * with small lists; the others go through a fixture that sets the offered and system languages,
 * builds the panel on a canvas, shows it and collects the codes its callback receives. The offered
 * languages and the system language have to be in place before the panel is shown, because the
 * proposal and the panel's own texts follow from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/languages_selector_panel.h"
#include "engine/render/text_measure.h"
#include "engine/ui/layout.h"
#include "platform/system_language.h"
#include "screen_test_fixture.h"

namespace {

using app::Language;
using app::LanguagesSelectorPanel;

const Language English{"English", "en"}, Russian{"Русский", "ru"}, Ukrainian{"Українська", "uk"},
    French{"Français", "fr"}, Portuguese{"Português", "pt"}, Spanish{"Español", "es"}, Hindi{"हिन्दी", "hi"};
// The order matters to the tests below: entries are expected in this order with Hindi left out, so
// entry 3 is French.
const std::vector<Language> All{English, Russian, Ukrainian, French, Hindi, Spanish, Portuguese};

// English, when offered, is the starting proposal and a better match replaces it. "uk" with only
// English and Russian offered gives "ru", and "be" also leads to "ru". With neither English nor a
// match in the list, the result is a language with an empty code.
TEST(DetermineDefaultLanguageTest, ProposesByTheSystemLanguageAmongTheOfferedOnes) {
  struct Case {
    const char* system;
    std::vector<Language> offered;
    const char* expected;
  };
  const Case cases[] = {
      {"uk", All, "uk"},
      {"uk", {English, Russian}, "ru"},
      {"uk", {English, Ukrainian}, "uk"},
      {"uk", {English}, "en"},
      {"be", All, "ru"},
      {"ru", All, "ru"},
      {"de", All, "en"},
      {"fr", All, "fr"},
      {"pt", All, "pt"},
      {"es", All, "es"},
      {"fr", {English, Russian}, "en"},  // not offered: the previous proposal stays
      {"be", {Ukrainian, English}, "en"},
      {"hi", All, "en"},
      {"en", {Russian, French}, ""},  // no English to start from
      {"ru", {Russian}, "ru"},
      {"", All, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguagesSelectorPanel::DetermineDefaultLanguage(c.offered, c.system).lang_code, c.expected)
        << "system " << c.system << ", " << c.offered.size() << " offered";
  }
}

class LanguagesSelectorTest : public apptest::ScreenTest {
 protected:
  // Loads a fresh canvas at each call, so a test may call it repeatedly for different system
  // languages. The returned panel belongs to the loaded scene and must not be used after the next
  // call.
  LanguagesSelectorPanel* ShowSelector(const std::string& systemLanguage) {
    registry.config.languages = All;
    platform::SetSystemLanguage(systemLanguage);
    Load([&](engine::GameObject& canvas) { canvas.AddChild(LanguagesSelectorPanel::Template().Build()); });
    auto* panel = engine::SceneManager::Find("Canvas/LanguagesSelectorPanel")->GetComponent<LanguagesSelectorPanel>();
    // The codes pile up in chosen over the whole test, so later expectations include the earlier
    // choices.
    panel->SetLanguageSelectionCallback([this](const std::string& code) { chosen.push_back(code); });
    panel->Show();
    Frames(2);
    return panel;
  }

  std::vector<app::LanguageItem*> Items(const LanguagesSelectorPanel& panel) const {
    std::vector<app::LanguageItem*> items;
    // The flag takes in inactive objects too; the first test reads the entries while the selection
    // panel is still hidden.
    panel.languagesList->GetComponentsInChildren(items, true);
    return items;
  }

  std::vector<std::string> chosen;
};

TEST_F(LanguagesSelectorTest, ShowsTheProposalAndListsEveryOfferedLanguageButHindi) {
  auto* panel = ShowSelector("uk");
  EXPECT_EQ(panel->currentLanguage.lang_code, "uk");
  EXPECT_EQ(panel->languageText->text, "Українська");
  EXPECT_TRUE(panel->defaultPanel->ActiveSelf());
  EXPECT_FALSE(panel->selectionPanel->ActiveSelf());

  std::vector<std::string> names, codes;
  for (auto* item : Items(*panel)) {
    names.push_back(item->myBtnText->text);
    codes.push_back(item->myLanguage.lang_code);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"English", "Русский", "Українська", "Français", "Español", "Português"}));
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "ru", "uk", "fr", "es", "pt"}));

  // The entries are stacked from the top without overlapping, inside the screen.
  float previousBottom = engine::Layout::CanvasRectOf(*panel->gameObject()).height;
  for (auto* item : Items(*panel)) {
    const auto rect = engine::Layout::CanvasRectOf(*item->gameObject());
    // y is the lower edge and y plus height the upper one, so each entry's top may at most touch
    // the bottom of the entry before it. The first is measured against the top of the canvas.
    EXPECT_LE(rect.y + rect.height, previousBottom) << item->myBtnText->text;
    EXPECT_GT(rect.y, 0) << item->myBtnText->text;
    previousBottom = rect.y;
  }
}

TEST_F(LanguagesSelectorTest, ProceedGivesTheProposalAndAnEntryGivesItsOwnCode) {
  // German is not offered, so the proposal falls back to English and Proceed reports "en".
  auto* panel = ShowSelector("de");
  ASSERT_TRUE(panel->proceedButton->Click());
  EXPECT_EQ(chosen, std::vector<std::string>{"en"});

  ASSERT_TRUE(panel->allLanguagesButton->Click());
  EXPECT_TRUE(panel->selectionPanel->ActiveSelf());
  EXPECT_FALSE(panel->defaultPanel->ActiveSelf());
  ASSERT_TRUE(Items(*panel)[3]->myBtn->Click());
  EXPECT_EQ(chosen, (std::vector<std::string>{"en", "fr"}));
}

// Shown before any translation is downloaded, the selector speaks the language it proposes, so a
// user who reads only that one knows what to tap; a language it has no words for gets English.
TEST_F(LanguagesSelectorTest, ItsOwnTextsAreInTheProposedLanguageAndEachKeepsToOneLine) {
  struct Case {
    const char* system;
    const char* title;
    const char* proceed;
    const char* allLanguages;
  };
  const Case cases[] = {
      {"de", "Choose your language", "Proceed", "All languages"},
      {"ru", "Выберите язык", "Продолжить", "Все языки"},
      {"be", "Выберите язык", "Продолжить", "Все языки"},
      {"uk", "Оберіть мову", "Продовжити", "Усі мови"},
      {"fr", "Choisissez votre langue", "Continuer", "Toutes les langues"},
      {"es", "Elige tu idioma", "Continuar", "Todos los idiomas"},
      {"pt", "Escolha seu idioma", "Continuar", "Todos os idiomas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    auto* panel = ShowSelector(c.system);
    // Takes the first text at or below an object, hidden ones included, since the selection
    // panel's title is read without opening that panel.
    const auto label = [](const engine::GameObject* o) { return o->GetComponentInChildren<engine::Text>(true); };
    EXPECT_EQ(label(panel->defaultPanel->Find("Title"))->text, c.title);
    EXPECT_EQ(label(panel->proceedButton->gameObject())->text, c.proceed);
    EXPECT_EQ(label(panel->allLanguagesButton->gameObject())->text, c.allLanguages);
    EXPECT_EQ(label(panel->selectionPanel->Find("Title"))->text, c.allLanguages);

    std::vector<engine::Text*> texts;
    panel->gameObject()->GetComponentsInChildren(texts, true);
    for (const auto* text : texts) {
      // Empty texts have no line to measure, and texts placed directly under the list are language
      // names, not the panel's own wording.
      if (text->text.empty() || text->gameObject()->Parent() == panel->languagesList) continue;
      const float width = engine::Layout::CanvasRectOf(*text->gameObject()).width;
      // The text is wrapped at its own box width, and a second line would bring the height to
      // about two font sizes. At size 40 the limit is 60, which one line stays under and two lines
      // exceed.
      EXPECT_LT(engine::MeasureText(text->text, text->fontSize, width).y, 1.5f * text->fontSize)
          << "one line: " << text->text;
    }
  }
}

}  // namespace
