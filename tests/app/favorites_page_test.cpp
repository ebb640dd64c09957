// The favourites page: cards of the current language's favourites, the
// placeholder, removals from anywhere, the play button, and the indicator icon.
#include "app/pages/favorites_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/pages/favorite_indicator_state.h"
#include "engine/ui/scroll_rect.h"
#include "engine/util/json_record.h"
#include "pages_test_fixture.h"

namespace {

using app::FavoriteManager;
using app::FavoritesPage;
using engine::GameObject;

class FavoritesPageTest : public apptest::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    SetCategories(R"({"categories":[
      {"id":"en_calm","name":"Calm","default_voice":"en_calm_ana","phrases":["I am calm.","I breathe.","I rest."]},
      {"id":"ru_1","name":"Покой","default_voice":"ru_1_alena","phrases":["Я спокоен."]}]})");
  }
  // Writes the favourites into the stored user settings first and starts the app afterwards, so
  // the page finds them already in the record when it is created. Changes a test makes after this
  // call go through FavoriteManager instead.
  void StartPage(std::vector<std::string> favorites) {
    app::AppUserSettings stored;
    stored.favorites.phrases = std::move(favorites);
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Start([](GameObject& canvas) { FavoritesPage::Create(&canvas); });
    ASSERT_NE(FavoritesPage::Instance, nullptr);
  }
  static FavoritesPage& Page() { return *FavoritesPage::Instance; }
  static bool PlaceholderShown() { return Page().Placeholder.front()->ActiveSelf(); }
  // Finds the i-th live card under the container. Destroyed children can still be listed there, so
  // they are passed over without being counted; an index past the last live card gives nullptr.
  static app::FavoritesPhrase* Card(int i) {
    int n = 0;
    for (const auto& child : Page().ParentContainer->Children()) {
      if (child->IsDestroyed()) continue;
      if (n++ == i) return child->GetComponent<app::FavoritesPhrase>();
    }
    return nullptr;
  }
};

// The store holds one Russian favourite while the English page is shown, so the list is not empty
// but nothing in it qualifies. The play button still raises its event once in that state: the page
// leaves the decision to whoever listens.
TEST_F(FavoritesPageTest, WithoutFavouritesOfTheLanguageThePlaceholderShowsAndPlayStillAsks) {
  StartPage({"ru_1.0.ru_1_alena"});
  EXPECT_EQ(Page().CardCount(), 0);
  EXPECT_TRUE(PlaceholderShown()) << "another language's favourite does not count";
  int asked = 0;
  auto subscription = FavoriteManager::OnFavoriteListeningOpen.Subscribe([&] { ++asked; });
  Page().PlayButton->Click();
  EXPECT_EQ(asked, 1);
}

TEST_F(FavoritesPageTest, RemovingCardsTakesThemAwayAndTheLastOneBringsThePlaceholderAtOnce) {
  // The Russian code sits between two English ones, so filtering has to skip an entry in the
  // middle and keep the order of the others.
  StartPage({"en_calm.2.en_calm_ana", "ru_1.0.ru_1_alena", "en_calm.0.en_calm_ana"});
  ASSERT_EQ(Page().CardCount(), 2);
  EXPECT_FALSE(PlaceholderShown());
  EXPECT_EQ(Card(0)->PhraseText->text, "I rest.") << "stored order";
  EXPECT_EQ(Card(1)->CategoryNameText->text, "Calm");

  std::vector<std::string> removed;
  auto subscription =
      FavoriteManager::OnFavoritePhraseRemoved.Subscribe([&](const std::string& c) { removed.push_back(c); });
  // The click is the whole removal: the manager announces the full code, and after one frame the
  // card is gone from the container.
  Card(0)->RemoveButton->Click();
  Frames(1);
  EXPECT_EQ(removed, std::vector<std::string>{"en_calm.2.en_calm_ana"});
  ASSERT_EQ(Page().CardCount(), 1);
  // The former second card is now the first live one, and the next check wants it at y 0, the
  // place the removed card had.
  EXPECT_EQ(Card(0)->determinator, "en_calm.0.en_calm_ana");
  EXPECT_EQ(Card(0)->gameObject()->rect->AnchoredPosition().y, 0) << "the gap closes";
  EXPECT_FALSE(PlaceholderShown());

  // Removed elsewhere, as the listening screen does.
  FavoriteManager::Instance->Remove("en_calm.0.en_calm_ana", nullptr, true);
  // No frame has run since the removal, so the placeholder has to be switched within the Remove
  // call itself. The card count is read only after a frame.
  EXPECT_TRUE(PlaceholderShown()) << "at once";
  Frames(1);
  EXPECT_EQ(Page().CardCount(), 0);
}

// Placeholder and cards follow different triggers. Saving the store hides the placeholder, yet the
// page still has no card for the new favourite; switching the page off and on makes it list the
// favourites afresh.
TEST_F(FavoritesPageTest, AFavouriteAddedElsewhereIsListedWhenThePageIsEnabledAgain) {
  StartPage({});
  FavoriteManager::Instance->Add("en_calm.1.en_calm_ana", nullptr);
  FavoriteManager::Instance->Save();
  EXPECT_EQ(Page().CardCount(), 0);
  EXPECT_FALSE(PlaceholderShown()) << "the store's save updates the placeholder";
  Page().gameObject()->SetActive(false);
  Page().gameObject()->SetActive(true);
  Frames(1);
  ASSERT_EQ(Page().CardCount(), 1);
  EXPECT_EQ(Card(0)->PhraseText->text, "I breathe.");
}

// Thousands of favourites: cards are built only for the rows in and near the
// view, made as the list scrolls, and a removal closes its gap in the rows.
TEST_F(FavoritesPageTest, ALongListBuildsTheCardsOfTheRowsInView) {
  // Large enough that building a card for every row would break the limit of 40 checked below by a
  // wide margin.
  constexpr int Count = 3000;
  std::string phrases;
  std::vector<std::string> codes;
  for (int i = 0; i < Count; ++i) {
    // Builds the inside of a JSON array, with a comma before each entry but the first: "Phrase
    // 0","Phrase 1" and so on. Text and code share the number i, so a card's code tells which
    // phrase it must show.
    phrases += (i ? ",\"Phrase " : "\"Phrase ") + std::to_string(i) + "\"";
    codes.push_back("en_many." + std::to_string(i) + ".en_many_ana");
  }
  // Replaces the categories from SetUp, and does so before StartPage, so that the codes find their
  // phrases when the page is created.
  SetCategories(R"({"categories":[{"id":"en_many","name":"Many","default_voice":"en_many_ana","phrases":[)" + phrases +
                "]}]}");
  StartPage(codes);
  Frames(1);
  // Lists the row numbers of the live cards in ascending order. The number is read from the code:
  // for "en_many.42.en_many_ana" the text after the first dot is "42.en_many_ana", and std::stoi
  // stops at the next dot, giving 42. Sorting makes front() and back() the ends of the built range
  // whatever order the children are in.
  const auto rowsBuilt = [] {
    std::vector<int> rows;
    for (const auto& child : Page().ParentContainer->Children()) {
      if (child->IsDestroyed()) continue;
      const std::string& code = child->GetComponent<app::FavoritesPhrase>()->determinator;
      rows.push_back(std::stoi(code.substr(code.find('.') + 1)));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // Distance from the top of one row to the top of the next; the expected content height and card
  // positions are multiples of it.
  const float rowHeight = app::FavoritesPhrase::CardHeight + app::FavoritesPhrase::CardSpacing;
  EXPECT_EQ(Page().RowCount(), Count);
  EXPECT_FLOAT_EQ(Page().ParentContainer->rect->SizeDelta().y, Count * rowHeight) << "the content spans every row";
  const auto first = rowsBuilt();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 0);
  EXPECT_LT(first.size(), 40u) << "only the rows near the view";

  // Scrolled to the end: the last rows are built, the first ones let go.
  auto* scroll = Page().ParentContainer->Parent()->GetComponent<engine::ScrollRect>();
  // Zero is the bottom of the list and one the top, so this jumps straight to the end without
  // passing the rows between.
  scroll->SetVerticalNormalizedPosition(0);
  Frames(1);
  const auto last = rowsBuilt();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), Count - 1);
  // The lowest row built now lies beyond the highest one built at the start, so none of the first
  // cards is still alive.
  EXPECT_GT(last.front(), first.back());
  EXPECT_LT(last.size(), 40u);
  // A card must stand where its row belongs in the full list, not where it falls among the built
  // cards. Positions go downwards as negative y, hence the minus: row 2990 is expected at -2990
  // row heights.
  for (const auto& child : Page().ParentContainer->Children()) {
    if (child->IsDestroyed()) continue;
    auto* card = child->GetComponent<app::FavoritesPhrase>();
    const int row = std::stoi(card->determinator.substr(card->determinator.find('.') + 1));
    EXPECT_FLOAT_EQ(-card->gameObject()->rect->AnchoredPosition().y, row * rowHeight) << card->determinator;
    EXPECT_EQ(card->PhraseText->text, "Phrase " + std::to_string(row));
  }

  // A removal above the view: the built cards move up a row and the list is one shorter.
  FavoriteManager::Instance->Remove(codes[5], nullptr, true);
  Frames(1);
  EXPECT_EQ(Page().RowCount(), Count - 1);
  EXPECT_FLOAT_EQ(Page().ParentContainer->rect->SizeDelta().y, (Count - 1) * rowHeight);
  // The code keeps its old number while the row moves up by one, so the card of phrase 2999 now
  // stands at row 2998. The built cards all have numbers above the removed 5, which is why one
  // formula fits them.
  for (const auto& child : Page().ParentContainer->Children()) {
    if (child->IsDestroyed()) continue;
    auto* card = child->GetComponent<app::FavoritesPhrase>();
    const int index = std::stoi(card->determinator.substr(card->determinator.find('.') + 1));
    EXPECT_FLOAT_EQ(-card->gameObject()->rect->AnchoredPosition().y, (index - 1) * rowHeight) << card->determinator;
  }
}

// The indicator takes its state from the number written in its text, so the test changes that text
// and watches the image's source.
TEST_F(FavoritesPageTest, TheIndicatorIsLitFromOneFavouriteOn) {
  app::FavoriteIndicatorState* indicator = nullptr;
  Start([&](GameObject& canvas) {
    auto* object = canvas.AddChild("Indicator");
    indicator = object->AddComponent<app::FavoriteIndicatorState>();
    indicator->text = object->AddComponent<engine::Text>();
    indicator->image = object->AddComponent<engine::Image>();
    indicator->iconSprite = "none.png";
    indicator->iconActiveSprite = "some.png";
  });
  // The icon is lit for numbers above zero, not for any number other than zero: "-3" stays unlit.
  // "12" shows that a count of several digits is read too.
  for (const auto& [count, picture] : std::vector<std::pair<std::string, std::string>>{
           {"0", "none.png"}, {"1", "some.png"}, {"12", "some.png"}, {"-3", "none.png"}}) {
    indicator->text->text = count;
    Frames(2);
    EXPECT_EQ(indicator->image->source, picture) << count;
  }
}

}  // namespace
