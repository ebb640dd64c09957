// The main page: the "For you" and recent category cards with their
// fallbacks, the recent card's heading and phrase count, and the picture by
// the local hour.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/listening/following.h"
#include "app/onboarding/welcome_panel.h"
#include "app/ownphrases/my_phrases_category_panel.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/categories_manager.h"
#include "app/pages/category_block.h"
#include "app/pages/category_icon.h"
#include "app/pages/demo_category.h"
#include "app/pages/main_image.h"
#include "app/pages/main_page_category.h"
#include "app/pages/scroll_view_controller.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/progress_manager.h"
#include "app/ui/paged_scroll_view.h"
#include "app/ui/panel_frame.h"
#include "app/ui/progress_bar.h"
#include "engine/files/files.h"
#include "engine/render/text_measure.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "pages_test_fixture.h"

namespace {

using app::AffirmationsPage;
using app::MainImage;
using app::MainPageCategory;
using engine::GameObject;

// Gives each test a catalogue of three categories and helpers to build the page and read its
// cards. The categories differ on purpose: "a" comes first but has no default flag, "b" is the
// first default and has two phrases, and "c" is a second default with one phrase. A fallback to
// "b" therefore shows that the flag was used and not just the first place in the list.
class MainPageTest : public apptest::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    SetCategories(R"({"categories":[
      {"id":"a","name":"Calm","icon":2,"phrases":["I am calm."]},
      {"id":"b","name":"Joy","icon":7,"default_category":true,"phrases":["I smile.","I laugh."]},
      {"id":"c","name":"Rest","icon":4,"default_category":true,"phrases":["I rest."]}]})");
  }

  // The panel manager with the panels the cards open, and the main page shown.
  void StartPage() {
    // The callback fills in the templates and the pages container while the canvas is being built.
    // ShowAffirmationsPage, called below, makes the page from them, so they have to be set by
    // then.
    Start([](GameObject& canvas) {
      auto* panels = canvas.AddChild("PanelsWrapper")->AddComponent<app::PanelsWrapper>();
      panels->gameObject()->rect = engine::RectTransform::Stretch();
      panels->WelcomePanelTemplate = app::WelcomePanel::Template();
      panels->MyPhrasesCategoryPanelTemplate = app::MyPhrasesCategoryPanel::Template();
      auto* pages = canvas.AddChild("Pages");
      pages->rect = engine::RectTransform::Stretch();
      panels->PagesContainer = pages;
      panels->AffirmationsPageTemplate = AffirmationsPage::Template();
    });
    // The few frames let the new page finish its own start before a test reads it. The check that
    // follows uses a fatal assertion, which is allowed here because the helper returns void.
    app::PanelsWrapper::Instance->ShowAffirmationsPage();
    Frames(3);
    ASSERT_NE(AffirmationsPage::Instance, nullptr);
  }
  // Collects the live cards in container order: the "For you" card first, the recent one last.
  // Destroyed children are skipped because a rebuild may leave old cards in the container for a
  // while, and counting them would give more than the expected two.
  static std::vector<MainPageCategory*> Cards() {
    std::vector<MainPageCategory*> cards;
    for (const auto& child : AffirmationsPage::Instance->mainPageCategoryContainer->Children()) {
      if (!child->IsDestroyed()) cards.push_back(child->GetComponent<MainPageCategory>());
    }
    return cards;
  }
  // The newest panel is the wrapper's last child. At least one child must exist, since back() on
  // an empty list is undefined, so call this after a click that opens a panel. The wrapper keeps
  // ownership of the returned object.
  static GameObject* TopOverlay() { return app::PanelsWrapper::Instance->gameObject()->Children().back().get(); }
  // Stores what a finished questionnaire leaves behind: an own category in the "en" container,
  // marked with pollingCategory. The assignment replaces the user's whole phrase list. A page that
  // is already open needs InitCategories afterwards to show the result.
  static void StoreQuestionnaireCategory() {
    app::MyPhraseCategoryItem polling;
    polling.id = "poll-1";
    polling.name = "My morning";
    polling.icon = 3;
    polling.pollingCategory = true;
    app::MyPhrasesContainer container;
    container.language = "en";
    container.categories = {polling};
    User().user_phrases = {container};
  }
};

// Nothing is stored here, so both cards take their fallbacks. The first has an empty id and icon
// 13 as a placeholder. The second skips "a", which has no default flag, and shows "b" with that
// category's own icon 7.
TEST_F(MainPageTest, ANewUserSeesTheForYouPlaceholderAndTheFirstDefaultCategory) {
  StartPage();
  const auto cards = Cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_TRUE(cards[0]->isPollingCategory);
  EXPECT_EQ(cards[0]->categoryId, "");
  EXPECT_EQ(cards[0]->CategoryName->text, "For you");
  EXPECT_EQ(cards[0]->icon->CurrentIcon(), 13);
  EXPECT_EQ(cards[0]->ProgressPercent(), 0);
  EXPECT_EQ(cards[1]->categoryId, "b");
  EXPECT_EQ(cards[1]->icon->CurrentIcon(), 7);

  // Without a questionnaire result the card offers the questionnaire again.
  cards[0]->Button->Click();
  // The click opens the panel at once, so no frame is needed before looking for it. isPollingOnly
  // tells this repeat of the questionnaire apart from the full welcome.
  auto* welcome = TopOverlay()->GetComponent<app::WelcomePanel>();
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->isPollingOnly);
}

TEST_F(MainPageTest, TheRecentCardFollowsTheStoredCategoryAndIsLeftOutWithoutAnyFallback) {
  struct Case {
    const char* stored;
    const char* categories;
    const char* recent;
  };
  // The cases run in order on the same preferences. The third stores nothing itself, so "gone"
  // from the second is still there, and its new catalogue has no default category. Both the lookup
  // and the fallback then fail, and the result is null.
  const Case cases[] = {
      {"a", nullptr, "a"},
      {"gone", nullptr, "b"},
      {nullptr, R"({"categories":[{"id":"a","name":"Calm"}]})", nullptr},
  };
  for (const auto& c : cases) {
    if (c.stored) app::PrefsService::SetLastOpenedCategoryId(c.stored);
    if (c.categories) SetCategories(c.categories);
    const auto* recent = AffirmationsPage::RecentCategory();
    if (c.recent) {
      // This has to be fatal, because the next line reads through the pointer.
      ASSERT_NE(recent, nullptr) << (c.stored ? c.stored : "none");
      EXPECT_EQ(recent->id, c.recent);
    } else {
      EXPECT_EQ(recent, nullptr);
    }
  }
  // The page is built on the state the last case left behind, an unknown stored id and no default
  // category. The recent card is then missing altogether instead of being shown empty.
  StartPage();
  EXPECT_EQ(Cards().size(), 1u) << "only the For you card";
}

// The page stays open under a listening: once it closes, the category listened to is the recent one on
// both cards, under the heading of a returning user.
TEST_F(MainPageTest, AClosedListeningMakesItsCategoryTheRecentOneOnBothCards) {
  StartPage();
  auto* demo = AffirmationsPage::Instance->gameObject()->GetComponentInChildren<app::DemoCategory>(true);
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(demo->Title->text, "Let's start");
  ASSERT_EQ(Cards().back()->CategoryName->text, "Joy");

  // The id is stored before the event is raised, because the cards look it up while handling the
  // event. In the reverse order they would refresh with the old category, "Joy".
  app::PrefsService::SetLastOpenedCategoryId("a");
  app::Following::OnGamePlayClosed.Invoke(nullptr);
  Frames(2);
  EXPECT_EQ(demo->Title->text, "You recently listened to");
  EXPECT_EQ(demo->CategoryName->text, "Calm");
  EXPECT_EQ(demo->PhrasesCount->text, "Phrases count: 1");
  // The refresh replaces the recent card and does not add one, so the count is still two.
  ASSERT_EQ(Cards().size(), 2u);
  EXPECT_EQ(Cards().back()->CategoryName->text, "Calm");

  std::vector<std::string> opened;
  // The handler writes to the local vector by reference. The subscription is declared after the
  // vector and so is destroyed before it, which means the handler can't outlive what it writes to.
  auto subscription =
      app::CategoryBlock::OnCategoryOpen.Subscribe([&](const app::Category& c) { opened.push_back(c.id); });
  demo->ContinueButton->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"a"}) << "Continue goes on with the new recent category";
}

TEST_F(MainPageTest, AfterTheQuestionnaireTheRebuiltForYouCardOpensItsCategoryOnTheOwnPhrasesPage) {
  StartPage();
  StoreQuestionnaireCategory();
  // The page was built before the questionnaire result existed, so its card is still the
  // placeholder. InitCategories builds the cards again from the stored data, and the frame after
  // it lets the new ones start.
  AffirmationsPage::Instance->InitCategories();
  Frames(1);
  auto* forYou = Cards()[0];
  EXPECT_EQ(forYou->categoryId, "poll-1");
  EXPECT_EQ(forYou->CategoryName->text, "My morning");
  forYou->Button->Click();
  auto* panel = TopOverlay()->GetComponent<app::MyPhrasesCategoryPanel>();
  ASSERT_NE(panel, nullptr);
  // Besides opening the panel, the click moves the pager to page 2, where the own phrases are, so
  // closing the panel leaves the user there.
  EXPECT_EQ(AffirmationsPage::Instance->pager->CurrentPage(), 2);
}

TEST_F(MainPageTest, TheRecentCardHeadingSaysWhetherACategoryWasOpenedBefore) {
  struct Case {
    const char* stored;
    const char* heading;
    const char* name;
    const char* count;
  };
  // The heading depends on whether an id is stored, the name on whether that id is found. "gone"
  // shows this: it gets the returning user's heading but the default category "Joy" with its two
  // phrases. The case without an id must come first, since nothing in the loop clears a stored
  // one.
  const Case cases[] = {
      {nullptr, "Let's start", "Joy", "Phrases count: 2"},
      {"gone", "You recently listened to", "Joy", "Phrases count: 2"},
      {"c", "You recently listened to", "Rest", "Phrases count: 1"},
  };
  Start([](GameObject&) {});
  auto* canvas = engine::SceneManager::Find("Canvas");
  for (const auto& c : cases) {
    if (c.stored) app::PrefsService::SetLastOpenedCategoryId(c.stored);
    // A new card is made for each case after the preference is written, straight on the canvas and
    // without the page around it. Cards from earlier cases stay there, but the checks read the new
    // one.
    auto* demo = app::DemoCategory::Template().Instantiate<app::DemoCategory>(canvas);
    Frames(1);
    EXPECT_EQ(demo->Title->text, c.heading);
    EXPECT_EQ(demo->CategoryName->text, c.name);
    EXPECT_EQ(demo->PhrasesCount->text, c.count) << "labelled as on the info panel";
  }
}

TEST_F(MainPageTest, ThePageShowsTheHeadedRecentCardBetweenTheCardsAndTheCatalogue) {
  StartPage();
  auto* demo = AffirmationsPage::Instance->gameObject()->GetComponentInChildren<app::DemoCategory>(true);
  ASSERT_NE(demo, nullptr);
  EXPECT_TRUE(demo->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(demo->Title->text, "Let's start");
  EXPECT_EQ(demo->CategoryName->text, "Joy");

  // The three rects are compared by their vertical offsets, where y grows upwards. An element lies
  // below another when its top, offsetMax.y, is no higher than the other's bottom, offsetMin.y.
  // Touching edges are accepted.
  const auto& cards = AffirmationsPage::Instance->mainPageCategoryContainer->rect;
  const auto& card = demo->gameObject()->rect;
  const auto& tiles = demo->gameObject()->Parent()->FindChild("CategoriesContainer")->rect;
  EXPECT_LE(card->offsetMax.y, cards->offsetMin.y) << "below the two cards";
  EXPECT_LE(tiles->offsetMax.y, card->offsetMin.y) << "above the catalogue";

  std::vector<std::string> opened;
  auto subscription =
      app::CategoryBlock::OnCategoryOpen.Subscribe([&](const app::Category& c) { opened.push_back(c.id); });
  demo->ContinueButton->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"b"});
}

TEST_F(MainPageTest, CatalogueTilesCullByTheirPlaceInTheScrolledColumnBelowTheCards) {
  // Builds forty entries with the ids "c0" to "c39", each with one phrase. The comma is put before
  // each entry but the first, so the list stays valid JSON.
  std::string categories = R"({"categories":[)";
  for (int i = 0; i < 40; ++i) {
    categories += (i ? "," : "") + std::string(R"({"id":"c)") + std::to_string(i) + R"(","name":"Tile )" +
                  std::to_string(i) + R"(","phrases":["I am."]})";
  }
  SetCategories(categories + "]}");
  StartPage();
  auto* manager = app::CategoriesManager::Instance;
  ASSERT_NE(manager, nullptr);
  auto* culling = manager->CategoriesScrollView;
  // The anchored position is negative for something below the top of the column. Turning the sign
  // gives a distance downwards, the same direction in which the scroll value grows.
  engine::GameObject* column = culling->ContentBlock;
  // The tiles' container lies below the picture, the cards and the search, as on the page.
  const float containerTop = -manager->CategoriesContainer->rect->AnchoredPosition().y;
  ASSERT_GT(containerTop, 600.0f);
  ASSERT_EQ(manager->EntryCount(), 40u);
  // Finds a tile by its category id and not by child index, because tiles are made on demand and
  // the container may not hold all forty. Null means that the tile has not been made yet.
  const auto madeTile = [manager](int i) -> engine::GameObject* {
    for (const auto& tile : manager->CategoriesContainer->Children()) {
      if (tile->GetComponent<app::CategoryBlock>()->currentCategory->id == "c" + std::to_string(i)) return tile.get();
    }
    return nullptr;
  };
  EXPECT_LT(manager->CategoriesContainer->Children().size(), 40u) << "the first screen makes the tiles near it";
  constexpr float Step = app::CategoryBlock::Height + app::CategoriesManager::TileSpacing;
  for (const float scrolled : {0.0f, 600.0f, 1200.0f, 2500.0f}) {
    // Moves the column directly and then asks for the culling itself, so the outcome doesn't
    // depend on a drag or on the scroll view's own timing.
    column->rect->SetAnchoredPosition({column->rect->AnchoredPosition().x, scrolled});
    culling->UpdateVisibility();
    for (int i = 0; i < 40; ++i) {
      const float y = containerTop + static_cast<float>(i) * Step;
      // The visible band reaches from 500 above the scroll position to 1000 below it, with both
      // ends excluded. At a scroll of 1200, tiles with y between 700 and 2200 must show. The
      // container's offset is part of y, so culling by the tile's place in its container alone
      // would fail here.
      const bool inRange = scrolled - 500 < y && y < scrolled + 1000;
      auto* tile = madeTile(i);
      if (tile) {
        EXPECT_EQ(containerTop - tile->rect->AnchoredPosition().y, y) << "Tile " << i << " in its place";
      }
      // Culling switches the tile's first child and not the tile itself. A tile that was never
      // made counts as hidden, which is right only while it is out of range.
      EXPECT_EQ(tile && tile->Children().front()->ActiveSelf(), inRange)
          << "Tile " << i << " at " << y << ", scrolled " << scrolled;
    }
  }
}

TEST_F(MainPageTest, TheEmptySearchResultSpeaksTheChosenLanguage) {
  // The translations are set before the page is built, so the label can take its text from them
  // when it is created.
  registry.SetTranslationsObject(R"({"nothing_found":"Ничего не найдено"})");
  StartPage();
  const auto* label = app::CategoriesManager::Instance->NothingFound->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Ничего не найдено");
}

TEST_F(MainPageTest, TheRecentCardsProgressFollowsAClosedListeningAsTheOtherCardsDo) {
  StartPage();
  auto* demo = AffirmationsPage::Instance->gameObject()->GetComponentInChildren<app::DemoCategory>(true);
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->progressBar->percentText->text, "0%");
  auto* progress = app::ProgressManager::Instance;
  // Nothing is stored as last opened, so the card stands for the default "b". Both of its phrases
  // are advanced, the progress is saved, and then the closing event makes the card read it again.
  for (int phrase = 0; phrase < 2; ++phrase) progress->UpdateProgress("b", phrase);
  progress->Save();
  app::Following::OnGamePlayClosed.Invoke(nullptr);
  const std::string expected = std::to_string(progress->getTotalProgressPercentage("b", 50)) + "%";
  // Guards the comparison below: if the progress had stayed at zero, a card that never refreshed
  // would pass too.
  EXPECT_NE(expected, "0%");
  EXPECT_EQ(demo->progressBar->percentText->text, expected);
}

// Each shipped language's heading keeps inside its area and clear of every picture's sun or moon, and of
// the white clouds that would hide its white letters.
TEST_F(MainPageTest, TheHeadingFitsBesideTheSunOrMoonInEveryShippedLanguage) {
  const std::string source = ORVESSA_CONTENT_SOURCE_DIR;
  std::vector<std::string> languages;
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    if (std::filesystem::exists(entry.path() / "translations.json")) languages.push_back(entry.path().filename());
  }
  // Without this a wrong folder would give an empty list, and the loop would pass without checking
  // a language.
  ASSERT_GE(languages.size(), 2u);
  for (const auto& language : languages) {
    SCOPED_TRACE(language);
    registry.SetTranslationsObject(engine::ReadFile(source + "/" + language + "/translations.json"));
    StartPage();
    auto* headingObject = engine::SceneManager::Find("//Heading");
    ASSERT_NE(headingObject, nullptr);
    auto* heading = headingObject->GetComponent<engine::Text>();
    ASSERT_NE(heading, nullptr);
    const auto area = engine::Layout::CanvasRectOf(*heading->gameObject());
    // A heading that doesn't wrap is measured with width 0, meaning no limit, so its full line
    // length is compared with the area. A wrapped one is measured at the area's width, and its
    // height then becomes the real test.
    const auto size = engine::MeasureText(heading->text, heading->fontSize, heading->wrap ? area.width : 0);
    EXPECT_LE(size.x, area.width + 0.5f) << heading->text << " at " << heading->fontSize;
    EXPECT_LE(size.y, area.height) << heading->text << " at " << heading->fontSize;
    EXPECT_GE(heading->fontSize, app::PanelFrame::MinFitSize);

    auto* image = AffirmationsPage::Instance->gameObject()->GetComponentInChildren<MainImage>();
    ASSERT_NE(image, nullptr);
    for (const auto* pictures : {&image->nightImages, &image->morningImages, &image->dayImages}) {
      for (const auto& picture : *pictures) {
        // The picture is made under the image's own object, so its shapes get the canvas positions
        // they have when the page shows it.
        auto* drawn = picture.Instantiate(image->gameObject());
        int bodies = 0;
        for (const auto& shape : drawn->Children()) {
          const std::string& name = shape->Name();
          if (name != "Sun" && name != "Moon" && name != "SunGlow" && name != "MoonGlow" && name != "Cloud") {
            continue;
          }
          ++bodies;
          const auto shapeRect = engine::Layout::CanvasRectOf(*shape);
          // Clouds are kept clear by y alone, wherever they lie sideways. The round shapes below
          // may share the heading's height as long as the disc itself stays away from it.
          if (name == "Cloud") {
            EXPECT_LT(shapeRect.y + shapeRect.height, area.y) << "a cloud under " << heading->text;
            continue;
          }
          const float radius = shapeRect.width / 2;
          const engine::Vec2 centre{shapeRect.x + radius, shapeRect.y + shapeRect.height / 2};
          // The nearest point of the heading's area to the disc's centre lies outside the disc.
          const float dx = std::clamp(centre.x, area.x, area.x + area.width) - centre.x;
          const float dy = std::clamp(centre.y, area.y, area.y + area.height) - centre.y;
          // Squared lengths are compared, so no root is needed. Take an area from x 100 to 400 and
          // a disc of radius 40 centred at x 450 within the area's height: dx is -50, dy is 0, and
          // 2500 is above 1600, so it passes. A centre inside the area gives 0 and fails.
          EXPECT_GT(dx * dx + dy * dy, radius * radius) << name << " under " << heading->text;
        }
        // A picture without any recognised shape fails, since a renamed shape would otherwise skip
        // the checks unnoticed.
        EXPECT_GT(bodies, 0);
        engine::GameObject::Destroy(drawn);
        Frames(1);
      }
    }
  }
}

TEST_F(MainPageTest, ThePictureSetFollowsTheLocalHour) {
  struct Case {
    const char* time;
    MainImage::PictureSet set;
  };
  // Each change of set is tested from both sides, at 07:00, 11:00 and 18:00, with the full hour
  // belonging to the new set. Midnight is added because the night runs across it, from 18:00 to
  // 06:59.
  const Case cases[] = {
      {"2026-03-02T06:59:00", MainImage::PictureSet::Night},   {"2026-03-02T07:00:00", MainImage::PictureSet::Morning},
      {"2026-03-02T10:59:00", MainImage::PictureSet::Morning}, {"2026-03-02T11:00:00", MainImage::PictureSet::Day},
      {"2026-03-02T17:59:00", MainImage::PictureSet::Day},     {"2026-03-02T18:00:00", MainImage::PictureSet::Night},
      {"2026-03-02T00:00:00", MainImage::PictureSet::Night}};
  Start([](GameObject&) {});
  auto* canvas = engine::SceneManager::Find("Canvas");
  for (const auto& c : cases) {
    // The clock is set before the image is created, because the image picks its set from the hour
    // as it starts. That is also why each case makes a new one.
    ASSERT_TRUE(engine::WallClock::SetLocal(c.time));
    auto* image = MainImage::Create(canvas, engine::RectTransform::Centered({200, 100}));
    Frames(1);
    EXPECT_EQ(image->ChosenSet(), c.set) << c.time;
    EXPECT_EQ(image->ChosenIndex(), 0) << "a set of one picture always shows it";
  }
  // The override is global to the process, so it is taken back for whatever runs next.
  engine::WallClock::ClearOverride();
}

}  // namespace
