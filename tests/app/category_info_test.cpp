// A category's info panel: what it shows, the start button's guard against a
// double tap, pinning, and the voice choice stored per category.
#include <string>
#include <vector>

#include "app/listening/category_info_panel.h"
#include "app/listening/following.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/pages/categories_manager.h"
#include "app/pages/category_block.h"
#include "app/scenes/panels_wrapper.h"
#include "engine/ui/image.h"
#include "engine/util/json_record.h"
#include "pages_test_fixture.h"

namespace {

using app::CategoryInfoPanel;
using app::PrefsService;
using app::VoiceBlock;
using engine::GameObject;

// Category a serves most tests, b shows that changes to one category leave another alone, and c
// names a default voice it does not list. The catalogue sits in the same scene as the panels, so
// pinning can be followed through to the tiles.
class CategoryInfoTest : public apptest::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    SetCategories(R"({"categories":[
      {"id":"a","name":"Calm","default_voice":"a_ana","phrases":["I am calm.","I breathe.","I rest."],
       "voices":[{"id":"a_ana","name":"Ana","imageType":"alena"},{"id":"a_bo","name":"Bo","imageType":"kevin"}]},
      {"id":"b","name":"Joy","default_voice":"b_ana","phrases":["I smile."],
       "voices":[{"id":"b_ana","name":"Ana","imageType":"alena"},{"id":"b_bo","name":"Bo","imageType":"kevin"}]},
      {"id":"c","name":"Lost voice","default_voice":"gone","phrases":["I am."],
       "voices":[{"id":"c_ana","name":"Ana","imageType":"alena"}]}]})");
    Start([](GameObject& canvas) {
      auto* panels = canvas.AddChild("PanelsWrapper")->AddComponent<app::PanelsWrapper>();
      panels->gameObject()->rect = engine::RectTransform::Stretch();
      panels->CategoryInfoPanelTemplate = CategoryInfoPanel::Template();
      panels->VoiceSelectorTemplate = app::VoiceSelector::Template();
      auto* catalogue = canvas.AddChild("Catalogue");
      auto* manager = catalogue->AddComponent<app::CategoriesManager>();
      manager->CategoriesContainer = catalogue->AddChild("Tiles");
      manager->CategoriesContainer->rect = engine::RectTransform::Stretch();
      manager->CategoryTemplate = app::CategoryBlock::Template();
    });
  }

  // Opens a panel through the wrapper and returns it as the wrapper's last child, so nothing else
  // may be put on top in between. The id must be registered, because the lookup result is
  // dereferenced unchecked.
  static CategoryInfoPanel* Open(const std::string& id) {
    app::PanelsWrapper::Instance->ShowCategoryInfoPanel(*app::DataService::Instance->GetCategoryById(id));
    Frames(2);
    return Top()->GetComponent<CategoryInfoPanel>();
  }
  static GameObject* Top() { return app::PanelsWrapper::Instance->gameObject()->Children().back().get(); }
  // Destroyed tiles from before a rebuild may still come first in the container, so the first live
  // one is taken. An empty list gives an empty string.
  static std::string FirstTile() {
    for (const auto& child : app::CategoriesManager::Instance->CategoriesContainer->Children()) {
      if (!child->IsDestroyed()) return child->GetComponent<app::CategoryBlock>()->currentCategory->id;
    }
    return "";
  }
};

TEST_F(CategoryInfoTest, ShowsAPhraseTheCountTheProgressAndTheStoredOrDefaultVoice) {
  auto* panel = Open("a");
  const auto& phrases = panel->currentCategory.phrases;
  // The test does not depend on which phrase is picked, only on its being one of the category's
  // own.
  EXPECT_NE(std::find(phrases.begin(), phrases.end(), panel->phrase->text), phrases.end());
  EXPECT_EQ(panel->categoryName->text, "Calm");
  EXPECT_EQ(panel->phrasesCountText->text, "Phrases count: 3");
  EXPECT_EQ(panel->progressText->text, "The category progress is 0%");
  EXPECT_EQ(panel->selectedVoice->VoiceObject.id, "a_ana");

  // A voice id the category does not list leaves the card empty.
  auto* lost = Open("c");
  EXPECT_FALSE(lost->selectedVoice->gameObject()->ActiveSelf());
}

TEST_F(CategoryInfoTest, TwoTapsOnStartWithinHalfASecondStartOneListening) {
  // Starts from the other listening kind, so that the change to categories made by the start
  // button can be seen.
  app::Following::panelState.UseFavorites();
  std::vector<std::string> started;
  auto subscription =
      CategoryInfoPanel::OnFullCategoryClick.Subscribe([&](const app::Category& c) { started.push_back(c.id); });
  auto* panel = Open("a");
  panel->startButton->Click();
  Frames(3);
  // Three frames are far less than half a second, so this tap falls within the guard and must
  // start nothing.
  panel->startButton->Click();
  EXPECT_EQ(started, std::vector<std::string>{"a"});
  EXPECT_TRUE(app::Following::panelState.categories) << "the listening kind is the categories'";
  EXPECT_FALSE(app::Following::panelState.favorites);
}

TEST_F(CategoryInfoTest, TheStartButtonListensAgainAfterHalfASecond) {
  auto* panel = Open("a");
  // Kept on screen, so the button outlives the guard.
  panel->fader()->OnFadeOutFinished = [] {};
  panel->startButton->Click();
  Seconds(CategoryInfoPanel::StartGuardSeconds - 0.1);
  // The guard works by taking the button's listener away, so a tap in that time reaches nobody.
  EXPECT_EQ(panel->startButton->ListenerCount(), 0u);
  Seconds(0.2);
  // 0.2 seconds on from 0.1 before the end is 0.1 past it. The count must be back to one; two
  // would start the listening twice on a single tap.
  EXPECT_EQ(panel->startButton->ListenerCount(), 1u);
}

TEST_F(CategoryInfoTest, PinningTwiceRestoresThePinnedListAndTheCatalogueFollowsAtOnce) {
  User().pinned_categories = {"c"};
  app::CategoriesManager::Instance->BuildCategoriesList();
  auto* panel = Open("b");
  // The same image is checked after every click, since pinning recolours the icon in place.
  auto* icon = panel->pinCategoryButton->gameObject()->FindChild("Icon")->GetComponent<engine::Image>();
  EXPECT_FLOAT_EQ(icon->color.a, CategoryInfoPanel::UnpinnedAlpha);

  panel->pinCategoryButton->Click();
  EXPECT_EQ(User().pinned_categories, (std::vector<std::string>{"c", "b"})) << "appended at the end";
  EXPECT_FLOAT_EQ(icon->color.a, 1);
  // Read back from the stored text, not from the record in memory, to show that the click itself
  // saves.
  EXPECT_EQ(engine::FromJsonText<app::AppUserSettings>(*PrefsService::AppUserSettings.Get()).pinned_categories,
            (std::vector<std::string>{"c", "b"}))
      << "saved";
  Frames(1);
  // The pinned list is now c, b, but b stands before c in the registry and therefore leads the
  // tiles.
  EXPECT_EQ(FirstTile(), "b") << "pinned tiles in registry order";

  panel->pinCategoryButton->Click();
  EXPECT_EQ(User().pinned_categories, std::vector<std::string>{"c"});
  // The unpinned alpha as a plain number, about 0.39.
  EXPECT_FLOAT_EQ(icon->color.a, 100.0f / 255.0f);
  Frames(1);
  EXPECT_EQ(FirstTile(), "c");
}

TEST_F(CategoryInfoTest, AChosenVoiceIsStoredForThatCategoryOnly) {
  auto* panel = Open("a");
  panel->voiceSelectorButton->Click();
  Frames(2);
  auto* selector = Top()->GetComponent<app::VoiceSelector>();
  ASSERT_NE(selector, nullptr);
  auto cards = selector->Cards();
  ASSERT_EQ(cards.size(), 2u) << "the category's voices, without the own voice";
  EXPECT_EQ(cards[1]->VoiceObject.id, "a_bo");
  cards[1]->Button->Click();
  // A second tap on the same card must leave the choice as it is.
  cards[1]->Button->Click();

  EXPECT_EQ(PrefsService::GetCategoryVoice("a", "a_ana"), "a_bo");
  EXPECT_EQ(panel->selectedVoice->VoiceObject.id, "a_bo");
  // The second argument is what comes back when nothing is stored. Category b returns its own
  // default, so the choice made for a did not leak into it.
  EXPECT_EQ(PrefsService::GetCategoryVoice("b", "b_ana"), "b_ana");
  EXPECT_EQ(Open("b")->selectedVoice->VoiceObject.id, "b_ana");
  EXPECT_EQ(Open("a")->selectedVoice->VoiceObject.id, "a_bo");
}

TEST_F(CategoryInfoTest, FacesFollowTheImageTypeExactlyAndUnknownOnesShowTheFirst) {
  struct Case {
    const char* imageType;
    int face;
  };
  for (const Case& c :
       {Case{"ermil", 0}, Case{"alena", 1}, Case{"filipp", 2}, Case{"dasha", 4}, Case{"julia", 5}, Case{"mikhail", 7},
        Case{"laura", 9}, Case{"myOwn", 16}, Case{"clara", 20}, Case{"Alena", 0}, Case{"james", 0}, Case{"", 0}}) {
    // The comparison is case-sensitive: "alena" gives 1 but "Alena" gives 0. Face 0 is both the
    // proper face of "ermil" and the fallback for unknown or empty types.
    EXPECT_EQ(VoiceBlock::FaceIndexOf(c.imageType), c.face) << "'" << c.imageType << "'";
  }
  auto* panel = Open("a");
  auto* card = panel->selectedVoice;
  card->InitVoiceObject({"x", "X", "unknown"});
  EXPECT_EQ(card->ShownFace(), 0);
  EXPECT_EQ(card->FaceImage->color, card->Faces[0]);
  // The same card is filled a second time, which shows that the fallback from the unknown type
  // does not stick.
  card->InitVoiceObject({"y", "Y", "laura"});
  EXPECT_EQ(card->FaceImage->color, card->Faces[9]);
}

}  // namespace
