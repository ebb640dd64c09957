// The category catalogue: the pinned categories first, the search by name,
// the tiles' marks, the culling of a long list and the icon helpers.
#include <string>
#include <vector>

#include "app/pages/categories_manager.h"
#include "app/pages/category_block.h"
#include "app/pages/category_icon.h"
#include "app/pages/category_icons.h"
#include "app/pages/category_search.h"
#include "app/pages/scroll_view_controller.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/util/json_record.h"
#include "pages_test_fixture.h"

namespace {

using app::CategoriesManager;
using app::CategoryBlock;
using app::CategorySearch;
using app::ScrollViewController;
using engine::GameObject;

// Single-letter ids let a whole list be compared as a short string such as "cabd". SetUp supplies
// four categories picked for their edge cases; a test that needs others calls SetCategories again
// before StartCatalogue, since the tiles are built from what is registered by then.
class CatalogueTest : public apptest::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    SetCategories(R"({"categories":[
      {"id":"a","name":"Calm and peace","icon":2,"sex":"Male"},
      {"id":"b","name":"Self-love","icon":0,"sex":"female","is_new":true},
      {"id":"c","name":"Morning calmness","icon":7,"sex":"male"},
      {"id":"d","name":"Мой покой","icon":30}]})");
  }

  // The catalogue as the main page holds it: a scrolled column with the search field over the tiles.
  void StartCatalogue(std::vector<std::string> pinned = {}) {
    // The pinned ids go into the stored settings as JSON before the scene starts, so the catalogue
    // meets them the way it would meet a saved choice.
    app::AppUserSettings stored;
    stored.pinned_categories = std::move(pinned);
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Start([](GameObject& canvas) {
      auto* view = canvas.AddChild("Catalogue");
      view->rect = engine::RectTransform::Stretch();
      view->AddComponent<engine::Image>();
      auto* scroll = view->AddComponent<engine::ScrollRect>();
      scroll->horizontal = false;
      auto* column = view->AddChild("Column");
      // Anchored to the top edge and stretched across, with the last two pairs as lower and upper
      // offsets: the column reaches from 0 down to 2000. The search field takes the first 48 and
      // the tiles begin at 60.
      column->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -2000}, {0, 0}};
      scroll->content = column;
      CategorySearch::Create(column, engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -48}, {0, 0}});
      auto* tiles = column->AddChild("Tiles");
      tiles->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -1900}, {0, -60}};
      auto* culling = view->AddComponent<ScrollViewController>();
      auto* manager = view->AddComponent<CategoriesManager>();
      manager->CategoriesContainer = tiles;
      manager->CategoryTemplate = CategoryBlock::Template();
      manager->CategoriesScrollView = culling;
      // Left active on purpose, so the tests can see the manager hide it when the list is built.
      manager->Loading = view->AddChild("Loading");
      manager->NothingFound = column->AddChild("NothingFound");
      manager->NothingFound->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -104}, {0, -60}};
      manager->NothingFound->SetActive(false);
    });
  }

  // A rebuild replaces the tiles, and the old ones may still be listed as destroyed, so they are
  // skipped. The order is that of the container, which is the order of the list.
  static std::vector<CategoryBlock*> Tiles() {
    std::vector<CategoryBlock*> tiles;
    for (const auto& child : CategoriesManager::Instance->CategoriesContainer->Children()) {
      if (!child->IsDestroyed()) tiles.push_back(child->GetComponent<CategoryBlock>());
    }
    return tiles;
  }
  // Includes the tiles a search has hidden, unlike Shown. After "sleep" this still gives "cabd"
  // while Shown gives an empty string.
  static std::string Order() {
    std::string order;
    for (auto* tile : Tiles()) order += tile->currentCategory->id;
    return order;
  }
  static std::string Shown() {
    std::string shown;
    for (auto* tile : Tiles()) {
      if (tile->gameObject()->ActiveSelf()) shown += tile->currentCategory->id;
    }
    return shown;
  }
  // Null means that no tile exists for the category, which is normal in a long catalogue for one
  // far below the view.
  static CategoryBlock* Tile(const std::string& id) {
    for (auto* tile : Tiles()) {
      if (tile->currentCategory->id == id) return tile;
    }
    return nullptr;
  }
  static CategorySearch* Search() {
    return engine::SceneManager::Find("Canvas/Catalogue/Column/CategorySearch")->GetComponent<CategorySearch>();
  }
  // The frame after setting the text lets the list settle, so callers can check tiles and
  // positions directly.
  static void Type(const std::string& query) {
    Search()->searchField->SetText(query);
    Frames(1);
  }
};

TEST_F(CatalogueTest, PinnedCategoriesComeFirstAndEachGroupKeepsTheContentOrder) {
  SetCategories(R"({"categories":[{"id":"A"},{"id":"B"},{"id":"C"},{"id":"D"}]})");
  StartCatalogue({"D", "B"});
  // B comes before D although D was pinned first: the pinned list decides who is in the front
  // group, the content decides the order within it.
  EXPECT_EQ(Order(), "BDAC");
  EXPECT_TRUE(Tile("B")->PinnedImage->ActiveSelf());
  EXPECT_TRUE(Tile("D")->PinnedImage->ActiveSelf());
  EXPECT_FALSE(Tile("A")->PinnedImage->ActiveSelf());
  EXPECT_FALSE(CategoriesManager::Instance->Loading->ActiveSelf());
  EXPECT_EQ(CategoriesManager::Instance->CategoriesScrollView->itemsList.size(), 4u);

  // A rebuild replaces every tile and adds no listener to the search.
  const std::size_t listeners = CategorySearch::onSearchValueChanged.Count();
  CategoriesManager::Instance->BuildCategoriesList();
  Frames(1);
  EXPECT_EQ(Order(), "BDAC");
  EXPECT_EQ(CategorySearch::onSearchValueChanged.Count(), listeners);
}

TEST_F(CatalogueTest, AnEmptyRegistryGivesAnEmptyListAndHidesTheLoading) {
  SetCategories(R"({"categories":[]})");
  StartCatalogue();
  EXPECT_TRUE(Tiles().empty());
  EXPECT_FALSE(CategoriesManager::Instance->Loading->ActiveSelf());
  EXPECT_FALSE(CategoriesManager::Instance->NothingFound->ActiveSelf()) << "no search, nothing to report";
}

TEST_F(CatalogueTest, TheSearchIgnoresLetterCaseAnywhereInTheNameAndTheCloseButtonShowsEveryTile) {
  StartCatalogue({"c"});
  EXPECT_EQ(Order(), "cabd");
  struct Case {
    const char* query;
    const char* shown;
  };
  // "CALM" finds both "Calm and peace" and "Morning calmness", with c first because it is pinned.
  // "ning ca" runs across the space between two words, and the Cyrillic query needs case folding
  // beyond ASCII. The queries follow one another in one catalogue, so the empty one at the end
  // also shows that "sleep" left nothing hidden for good.
  for (const Case& c : {Case{"CALM", "ca"}, Case{"ning ca", "c"}, Case{"ПОКОЙ", "d"}, Case{"self-LOVE", "b"},
                        Case{"sleep", ""}, Case{"", "cabd"}}) {
    Type(c.query);
    EXPECT_EQ(Shown(), c.shown) << "query '" << c.query << "'";
    EXPECT_EQ(CategoriesManager::Instance->NothingFound->ActiveSelf(), *c.shown == '\0')
        << "the nothing-found line stands in for the tiles: '" << c.query << "'";
  }
  Type("sleep");
  // The line's rectangle reaches from 60 to 104 below the top, which is 44. With no tile shown the
  // list keeps just that height.
  EXPECT_EQ(CategoriesManager::Instance->ListHeight(), 44) << "room for the line";
  EXPECT_EQ(Order(), "cabd") << "never reordered";

  Type("love");
  // The shown tiles close up from the top of the list.
  EXPECT_EQ(Tile("b")->gameObject()->rect->AnchoredPosition().y, 0);
  Search()->closeButton->Click();
  Frames(1);
  EXPECT_EQ(Search()->searchField->text(), "");
  EXPECT_EQ(Shown(), "cabd");
  // In the full order "cabd" two tiles lie above b, so it sits two steps of tile height plus
  // spacing down. Positions grow more negative downwards.
  EXPECT_EQ(Tile("b")->gameObject()->rect->AnchoredPosition().y,
            -2 * (CategoryBlock::Height + CategoriesManager::TileSpacing));
}

// Pinning a category from its panel rebuilds the list under a search that is still in the field.
TEST_F(CatalogueTest, ARebuildKeepsTheSearchInTheField) {
  StartCatalogue();
  Type("calm");
  ASSERT_EQ(Shown(), "ac");
  // Changed in the live record, without going through the stored settings; the rebuild reads the
  // pinned ids from there.
  app::AppUserSettingsManager::Instance->data.pinned_categories = {"c"};
  CategoriesManager::Instance->BuildCategoriesList();
  Frames(1);
  EXPECT_EQ(Shown(), "ca") << "the pinned first, the others hidden";
  // With c now first and b and d hidden, exactly one tile lies above a, hence one step.
  EXPECT_EQ(Tile("a")->gameObject()->rect->AnchoredPosition().y,
            -(CategoryBlock::Height + CategoriesManager::TileSpacing));
  Type("sleep");
  CategoriesManager::Instance->BuildCategoriesList();
  Frames(1);
  EXPECT_TRUE(CategoriesManager::Instance->NothingFound->ActiveSelf());
}

// Nothing to clear, no button: it comes with the first letter and goes with the last, however the field empties.
TEST_F(CatalogueTest, TheClearButtonShowsOnlyWhileTheFieldHoldsText) {
  StartCatalogue();
  // Asks for the whole hierarchy, so a button hidden through a parent counts as hidden too.
  const auto clearShown = [] { return Search()->closeButton->gameObject()->ActiveInHierarchy(); };
  EXPECT_FALSE(clearShown()) << "an empty field at start";
  Type("l");
  EXPECT_TRUE(clearShown()) << "one letter";
  Type("");
  EXPECT_FALSE(clearShown()) << "emptied by deleting";
  Type("love");
  ASSERT_TRUE(Search()->closeButton->Click());
  Frames(1);
  EXPECT_FALSE(clearShown()) << "emptied by the button";
}

TEST_F(CatalogueTest, TheAudienceNewAndIconMarksFollowTheCategory) {
  StartCatalogue();
  struct Case {
    const char* id;
    int audience;
    bool isNew;
    int icon;
  };
  // "Male" differs from "male" in case only and is for everyone; icon 30 is outside the set and keeps the first.
  for (const Case& c :
       {Case{"a", 0, false, 2}, Case{"b", 2, true, 0}, Case{"c", 1, false, 7}, Case{"d", 0, false, 0}}) {
    // Index 0 is for everyone, 1 for exactly "male" and 2 for exactly "female". Category d names
    // no audience and so falls to 0.
    auto* tile = Tile(c.id);
    EXPECT_EQ(tile->ShownAudienceIcon(), c.audience) << c.id;
    EXPECT_TRUE(tile->Icons[c.audience]->ActiveSelf()) << c.id;
    EXPECT_EQ(tile->NewCategoryMarker->ActiveSelf(), c.isNew) << c.id;
    EXPECT_EQ(tile->categoryIcons->CurrentIconIndex(), c.icon) << c.id;
    // A tile draws the one design it shows, so a long catalogue stays light.
    const auto& drawn = tile->categoryIcons->gameObject()->Children();
    // The one child is named after the icon index, "Icon7" for c, so the check below shows that it
    // is the right design and not merely a single one.
    ASSERT_EQ(drawn.size(), 1u) << c.id;
    EXPECT_EQ(drawn[0]->Name(), "Icon" + std::to_string(c.icon)) << c.id;
    EXPECT_TRUE(drawn[0]->ActiveInHierarchy()) << c.id;
    EXPECT_EQ(tile->Name->text, tile->currentCategory->name);
  }
}

// A search moves the matching tiles up; their content, culled while they lay far down, is drawn there.
TEST_F(CatalogueTest, ATileTheSearchBringsUpIsDrawn) {
  // Twenty categories from t0 to t19 reach well below the view. The icon is the number modulo 14,
  // so t19 has icon 19 - 14 = 5, and "female" gives audience 2; both are checked at the end.
  std::string categories = R"({"categories":[)";
  for (int i = 0; i < 20; ++i) {
    categories += (i ? "," : "") + std::string(R"({"id":"t)") + std::to_string(i) + R"(","name":"Tile )" +
                  std::to_string(i) + R"(","icon":)" + std::to_string(i % 14) + R"(,"sex":"female"})";
  }
  SetCategories(categories + "]}");
  StartCatalogue();
  EXPECT_EQ(Tile("t19"), nullptr) << "far below the view, so not made";
  // A long catalogue makes the tiles near the view and the parts of those culling has shown.
  ASSERT_NE(Tile("t0"), nullptr);
  EXPECT_NE(Tile("t0")->Name, nullptr);
  for (auto* tile : Tiles()) {
    // A tile can exist before its parts do. Name stays null until culling first shows the tile,
    // and the first child's active state tells whether that has happened.
    EXPECT_EQ(tile->Name != nullptr, tile->gameObject()->Children().front()->ActiveSelf())
        << tile->currentCategory->id << ": drawn once shown, and only then";
  }
  // The full number is needed for a single match: "tile 1" would also find t1 and t10 to t18.
  Type("tile 19");
  EXPECT_EQ(Shown(), "t19");
  Frames(1);
  CategoryBlock* last = Tile("t19");
  ASSERT_NE(last, nullptr);
  // The ids are joined without a separator, so the last three characters are the last tile's id. A
  // tile made late must still go to its place in the catalogue and not simply wherever it was
  // created.
  EXPECT_EQ(Order().substr(Order().size() - 3), "t19") << "made last, still in catalogue order";
  EXPECT_TRUE(last->gameObject()->Children().front()->ActiveSelf());
  ASSERT_NE(last->Name, nullptr);
  EXPECT_EQ(last->Name->text, "Tile 19");
  EXPECT_EQ(last->categoryIcons->CurrentIconIndex(), 5);
  EXPECT_EQ(last->ShownAudienceIcon(), 2);
  ASSERT_NE(last->Icons[2], nullptr);
  EXPECT_TRUE(last->Icons[2]->ActiveSelf());
}

TEST_F(CatalogueTest, ATapOpensTheTilesCategory) {
  StartCatalogue();
  std::vector<std::string> opened;
  auto subscription = CategoryBlock::OnCategoryOpen.Subscribe([&](const app::Category& c) { opened.push_back(c.id); });
  // No frame runs before the check, because the event is raised within the click itself.
  Tile("c")->Button->Click();
  EXPECT_EQ(opened, std::vector<std::string>{"c"});
}

// Items of a list, each with one child, at the given distances below the list's top.
class CullingTest : public apptest::PagesTest {
 protected:
  // Builds a list already scrolled down by the given distance: the content is 5000 high and
  // shifted up by that amount. Each item is 10 high, with its top at the given distance, and gets
  // the single child that culling switches.
  ScrollViewController* StartList(float scrolled, const std::vector<float>& tops) {
    ScrollViewController* culling = nullptr;
    Start([&](GameObject& canvas) {
      auto* view = canvas.AddChild("List");
      view->rect = engine::RectTransform::Stretch();
      auto* content = view->AddChild("Content");
      content->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, scrolled - 5000}, {0, scrolled}};
      culling = view->AddComponent<ScrollViewController>();
      culling->ContentBlock = content;
      for (float top : tops) {
        auto* item = content->AddChild("Item");
        item->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - 10}, {0, -top}};
        item->AddChild("Body");
        culling->AddItemToList(item);
      }
    });
    return culling;
  }
  // Culling switches the item's child and leaves the item itself active, so the child is what has
  // to be asked.
  static bool Shown(const ScrollViewController& culling, int i) {
    return culling.itemsList[i]->Children().front()->ActiveSelf();
  }
};

TEST_F(CullingTest, ContentShowsStrictlyBetweenFiveHundredAboveAndAThousandBelowTheScrollPosition) {
  // Scrolled to 600, the range runs from 600 - 500 = 100 to 600 + 1000 = 1600. Both ends are
  // excluded: 100 and 1600 are hidden, 101 and 1599 shown, while 0 and 2400 lie well outside.
  auto* culling = StartList(600, {100, 101, 1599, 1600, 0, 2400});
  culling->UpdateVisibility();
  const bool expected[] = {false, true, true, false, false, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(*culling, i), expected[i]) << "item " << i;
}

TEST_F(CullingTest, AnItemWithoutExactlyOneChildStopsThePassAndLaterItemsKeepTheirState) {
  // At scroll position 0 an item at 3000 is far past the limit of 1000, so a completed pass would
  // hide both later items. That they stay shown proves the pass ended early.
  auto* culling = StartList(0, {0, 3000, 3000});
  culling->itemsList[1]->Children().front()->SetActive(true);
  // The second child breaks the rule of exactly one. The pass ends at this item instead of
  // skipping it, so the item after it is not reached either.
  culling->itemsList[1]->AddChild("Second");
  culling->UpdateVisibility();
  EXPECT_TRUE(Shown(*culling, 0));
  EXPECT_TRUE(Shown(*culling, 1)) << "not touched";
  EXPECT_TRUE(Shown(*culling, 2)) << "not touched, though out of range";
}

TEST_F(CatalogueTest, IconsOutsideTheSetLeaveThePictureAndTheNumberedIconSaysSo) {
  app::CategoryIcon* icon = nullptr;
  app::CategoryIcons* icons = nullptr;
  Start([&](GameObject& canvas) {
    icon = app::CategoryIcon::Create(&canvas, engine::RectTransform::Centered({40, 40}), {1, 1, 1, 1}, {0, 0, 0, 1});
    icons = app::CategoryIcons::Create(&canvas, engine::RectTransform::Centered({40, 40}), {1, 1, 1, 1}, {0, 0, 0, 1});
  });
  icon->SetIcon(5);
  icons->SetCurrentIconIndex(5);
  // Empties the log, so that what is read below comes only from the two calls with an index out of
  // range.
  engine::Log::TakeRecent();
  // The count is one past the last valid index, the smallest value that has to be refused.
  icon->SetIcon(icon->IconCount());
  icons->SetCurrentIconIndex(static_cast<int>(icons->icons.size()));
  EXPECT_EQ(icon->CurrentIcon(), 5);
  EXPECT_TRUE(icon->Icon[5]->ActiveSelf());
  EXPECT_EQ(icons->CurrentIconIndex(), 5);
  const auto lines = engine::Log::TakeRecent();
  // Two calls were refused but one line was logged: the numbered icon reports it, the icon set
  // ignores it silently.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "<color=red>Icon index out of range</color>");
}

}  // namespace
