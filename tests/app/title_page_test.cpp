/*
 * Checks which quote and author the title page shows. The tests put translations and notifications
 * in the registry, load the title on a canvas and compare the pair it displays. The registry has
 * to be filled before the load, because the title makes its first choice then. Motivating
 * notifications take precedence over the famous quotes. As the choice varies, several tests draw
 * many times and compare against a set.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/startup/initial_translation.h"
#include "app/startup/title_page_controller.h"
#include "screen_test_fixture.h"

namespace {

using app::TitlePageController;
using Shown = std::pair<std::string, std::string>;  // quote, author

class TitlePageTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Quotes and names are two lists split at semicolons and matched by position. The spaces
    // around the third quote are there to be trimmed.
    registry.SetTranslationsObject(
        R"({"famous_person_quote":"Begin at once.;Know thyself.; Stay the course. ","famous_person_name":"Seneca;Thales;Anon"})");
  }

  TitlePageController* ShowTitle() {
    Load([](engine::GameObject& canvas) { TitlePageController::Template().Instantiate(&canvas); });
    return engine::SceneManager::Find("Canvas/TitlePage")->GetComponent<TitlePageController>();
  }
  // Returned as a pair, so a known quote beside another quote's author is not found in the
  // expected set.
  static Shown ShownBy(const TitlePageController& title) {
    return {title.QuoteElement->TextPart->text, title.QuoteElement->AuthorPart->text};
  }
  void SetNotifications(const char* json) { registry.SetNotificationsObject(json); }
};

const std::set<Shown> FamousQuotes{
    {"Begin at once.", "Seneca"}, {"Know thyself.", "Thales"}, {"Stay the course.", "Anon"}};

TEST_F(TitlePageTest, WithoutMotivatingTextsAFamousQuoteShowsWithItsOwnAuthor) {
  // The only notification is of type 2, which does not count as motivating, so the famous quotes
  // stay in use.
  SetNotifications(R"({"notifications":[{"id":1,"text":"Sleep well","notification_type_id":2}]})");
  auto* title = ShowTitle();
  EXPECT_TRUE(FamousQuotes.contains(ShownBy(*title))) << ShownBy(*title).first << " / " << ShownBy(*title).second;

  // Every entry can come up, and the author always belongs to the quote.
  std::set<Shown> seen;
  // SetFallback draws a famous quote and SetQuote then leaves it, having no motivating text. With
  // an even draw among three, missing one in 200 rounds is practically impossible.
  for (int i = 0; i < 200; ++i) {
    title->SetFallback();
    title->SetQuote();
    ASSERT_TRUE(FamousQuotes.contains(ShownBy(*title))) << ShownBy(*title).first;
    seen.insert(ShownBy(*title));
  }
  EXPECT_EQ(seen, FamousQuotes);
}

TEST_F(TitlePageTest, MotivatingTextsOfTypeOneOrThreeReplaceTheQuoteUnderOurName) {
  // Type 2 and the entry without a type must be passed over, which leaves two texts to draw from.
  SetNotifications(R"({"notifications":[
      {"id":1,"text":"You are enough","notification_type_id":1},
      {"id":2,"text":"Time for bed","notification_type_id":2},
      {"id":3,"text":"Breathe in calm","notification_type_id":3},
      {"id":4,"text":"Untyped"}]})");
  auto* title = ShowTitle();
  const std::set<Shown> ours{{"You are enough", "Orvessa"}, {"Breathe in calm", "Orvessa"}};
  EXPECT_TRUE(ours.contains(ShownBy(*title))) << ShownBy(*title).first;
  std::set<Shown> seen;
  for (int i = 0; i < 100; ++i) {
    title->SetQuote();
    seen.insert(ShownBy(*title));
  }
  EXPECT_EQ(seen, ours);
}

TEST_F(TitlePageTest, TheQuoteIsChosenAgainAfterTheTranslationPassAndNotAfterDestruction) {
  // Compared as a difference, so other listeners of the static event do not disturb the check.
  const auto listenersBefore = app::InitialTranslation::OnInitialTranslationDone.Count();
  auto* title = ShowTitle();
  EXPECT_EQ(app::InitialTranslation::OnInitialTranslationDone.Count(), listenersBefore + 1);

  // A single entry makes the new choice certain, with no repeated draws.
  registry.SetTranslationsObject(R"({"famous_person_quote":"Act well.","famous_person_name":"Epictetus"})");
  app::InitialTranslation::TranslateScene();
  EXPECT_EQ(ShownBy(*title), (Shown{"Act well.", "Epictetus"}));

  engine::GameObject::Destroy(title->gameObject());
  // The frame lets the destruction complete, which is when the title must have given up its
  // subscription.
  Frames(1);
  EXPECT_EQ(app::InitialTranslation::OnInitialTranslationDone.Count(), listenersBefore);
  app::InitialTranslation::TranslateScene();  // must not reach the destroyed title
}

TEST_F(TitlePageTest, WithoutQuotesTheTitleKeepsWhatItShows) {
  // Must come before the load, since SetUp has already filled in the quotes.
  registry.translations.reset();
  auto* title = ShowTitle();
  EXPECT_EQ(ShownBy(*title), (Shown{"", ""}));

  // Two quotes share one name: the first gets Solo, and the second has no name at its position and
  // shows an empty author, not a borrowed one.
  registry.SetTranslationsObject(R"({"famous_person_quote":"One;Two","famous_person_name":"Solo"})");
  for (int i = 0; i < 50; ++i) {
    title->SetFallback();
    const auto shown = ShownBy(*title);
    ASSERT_TRUE(shown == (Shown{"One", "Solo"}) || shown == (Shown{"Two", ""})) << shown.first << "/" << shown.second;
  }
}

}  // namespace
