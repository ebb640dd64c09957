/*
 * Checks how interface elements get their text in the chosen language. An element looks up its key
 * in the registry's translations when it appears and falls back to its English text. A later pass
 * over the scene translates elements again, hidden ones included, and then raises an event. A
 * separate component shows one of two child objects according to the stored language. Elements are
 * set up inside the load callback, because they do their work once the scene appears.
 */
#include "app/ui/translate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/prefs/prefs_service.h"
#include "app/startup/initial_translation.h"
#include "app/startup/translate_special.h"
#include "engine/ui/text.h"
#include "screen_test_fixture.h"

namespace {

using app::Translate;

class TranslateTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Besides two usable entries this holds an empty one, one of white space only and a null, and
    // none of those three may reach the screen.
    registry.SetTranslationsObject(R"({"settings":"Réglages","play":"Lire","close":"","today":"  \t","total":null})");
  }

  static engine::Text* AddElement(engine::GameObject& parent, const std::string& text, const std::string& key,
                                  const std::string& en, bool getKeyFromText = false) {
    auto* object = parent.AddChild("Element");
    auto* element = object->AddComponent<engine::Text>(text);
    auto* translate = object->AddComponent<Translate>(key, en);
    // Set after the component was added, yet in time, because the lookup waits until the loaded
    // scene appears.
    translate->getKeyFromText = getKeyFromText;
    return element;
  }
};

// When getKeyFromText is set, the element's text serves as the key and the key field must not
// matter.
struct TranslateCase {
  const char* name;
  const char* text;  // what the element shows before it appears
  const char* key;
  bool getKeyFromText;
  const char* expected;
};

// The English text is Total throughout, so that result means the lookup failed. In the last two
// rows the key settings has a translation but is ignored: play gives Lire, and Play now gives
// Total rather than Réglages.
const TranslateCase TranslateCases[] = {
    {"key with a translation", "", "settings", false, "Réglages"},
    {"declared key the document lacks", "", "total", false, "Total"},
    {"empty translation shows English", "", "close", false, "Total"},
    {"white-space translation shows English", "", "today", false, "Total"},
    {"undeclared key", "", "not_a_key", false, "Total"},
    {"empty key", "settings", "", false, "Total"},
    {"white-space key is not looked up", "", " \n", false, "Total"},
    {"key read from the text", "play", "settings", true, "Lire"},
    {"text that is no key", "Play now", "settings", true, "Total"},
};

TEST_F(TranslateTest, AnElementShowsItsTranslationOrEnglishWhenItAppears) {
  std::vector<engine::Text*> elements;
  Load([&](engine::GameObject& canvas) {
    // The elements share one scene and are added in table order, so an index finds both an element
    // and its case.
    for (const auto& c : TranslateCases)
      elements.push_back(AddElement(canvas, c.text, c.key, "Total", c.getKeyFromText));
  });
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i]->text, TranslateCases[i].expected) << TranslateCases[i].name;
  }
}

TEST_F(TranslateTest, WithoutTranslationsEveryElementShowsEnglish) {
  registry.translations.reset();
  std::vector<engine::Text*> elements;
  Load([&](engine::GameObject& canvas) {
    elements.push_back(AddElement(canvas, "", "settings", "Settings"));
    // The text play and the English Play differ in case, which shows that the key text was
    // replaced and not just left standing.
    elements.push_back(AddElement(canvas, "play", "", "Play", true));
  });
  EXPECT_EQ(elements[0]->text, "Settings");
  EXPECT_EQ(elements[1]->text, "Play");
}

// The main scene translates every element again once it has started; an
// element that took its key from its text must not take its translation for a key.
TEST_F(TranslateTest, TheFirstTranslationPassKeepsWhatElementsShowAndThenRaisesItsEvent) {
  engine::Text* fromText = nullptr;
  engine::Text* hidden = nullptr;
  Load([&](engine::GameObject& canvas) {
    fromText = AddElement(canvas, "settings", "", "Settings", true);
    hidden = AddElement(canvas, "", "play", "Play");
    // Deactivated inside the callback, before it could appear, so only the later pass can give it
    // a text.
    hidden->gameObject()->SetActive(false);
  });
  ASSERT_EQ(fromText->text, "Réglages");
  // The key taken from the text is stored. Otherwise the next pass would look up Réglages, find
  // nothing and fall back to Settings.
  EXPECT_EQ(fromText->GetComponent<Translate>()->key, "settings");
  ASSERT_EQ(hidden->text, "") << "a hidden element has not appeared yet";

  std::vector<std::string> seenByListener;
  // The listener copies both texts at the moment of the event. Were it raised before the pass, the
  // hidden element would still be empty in the copy.
  engine::Subscription listener = app::InitialTranslation::OnInitialTranslationDone.Subscribe([&] {
    seenByListener = {fromText->text, hidden->text};
  });
  app::InitialTranslation::TranslateScene();
  EXPECT_EQ(fromText->text, "Réglages");
  EXPECT_EQ(hidden->text, "Lire") << "hidden elements are translated by the pass too";
  EXPECT_EQ(seenByListener, (std::vector<std::string>{"Réglages", "Lire"})) << "the event follows the pass";

  // A new document (a later pass) is followed by key, not by the first text.
  registry.SetTranslationsObject(R"({"settings":"Einstellungen"})");
  app::InitialTranslation::TranslateScene();
  EXPECT_EQ(fromText->text, "Einstellungen");
}

class TranslateSpecialTest : public apptest::ScreenTest {};

TEST_F(TranslateSpecialTest, TheRussianVariantShowsOnlyForStoredRussian) {
  struct Case {
    std::optional<std::string> stored;
    bool russianShown;
  };
  // The match is exact and case-sensitive, so RU does not count as Russian. The last case has no
  // stored language and must show the English variant.
  const Case cases[] = {{"ru", true}, {"en", false}, {"uk", false}, {"RU", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    // The language is set before the load, because the component reads it when the scene appears.
    // Clearing matters as well: the preceding case's RU would otherwise still be stored.
    if (c.stored) {
      app::PrefsService::SetLanguage(*c.stored);
    } else {
      app::PrefsService::ClearSelectedLanguage();
    }
    app::TranslateSpecial* special = nullptr;
    Load([&](engine::GameObject& canvas) {
      special = canvas.AddChild("Special")->AddComponent<app::TranslateSpecial>();
      special->formatedRu = special->gameObject()->AddChild("Ru");
      special->formatedEn = special->gameObject()->AddChild("En");
      // Both start visible, as a designer leaves them.
    });
    const std::string name = c.stored.value_or("no language");
    // The two checks together require exactly one variant to be visible; one left on beside the
    // other would fail.
    EXPECT_EQ(special->formatedRu->ActiveSelf(), c.russianShown) << name;
    EXPECT_EQ(special->formatedEn->ActiveSelf(), !c.russianShown) << name;
  }
}

}  // namespace
