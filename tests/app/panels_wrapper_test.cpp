// The panel manager in the real main scene: every screen it opens, the
// stacking of overlays, the one current page, the listening controls panel,
// the offer after a listening, and the events it answers.
#include "app/scenes/panels_wrapper.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/content/data_service.h"
#include "app/listening/category_info_panel.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/onboarding/welcome_panel.h"
#include "app/pages/category_block.h"
#include "app/prefs/prefs_service.h"
#include "app/reminders/notifications_manager.h"
#include "app/scenes/main_scene.h"
#include "app/ui/fader_panel.h"
#include "app/ui/main_pages_panel.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;

// Loads the real main scene for each test and drives its panel manager through simulated frames.
// Overlays are the direct children of the manager's own object, the last child being on top, while
// pages are children of PagesContainer, so the tests learn what is open by reading names from
// these two lists. A panel joins its list as soon as it is asked for, but fading and removal take
// time, so checks on those come after Seconds or Frames. The end of the file reuses the fixture
// with marked translations to search opened screens for fixed texts.
class PanelsWrapperTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load(app::BuildMainScene);
    // Instance is read after Load because building the scene is what creates the manager.
    panels = app::PanelsWrapper::Instance;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use panels
    // without checking it again.
    ASSERT_NE(panels, nullptr);
    Frames(1);
  }

  // The overlays under the manager, bottom to top.
  std::vector<std::string> Overlays() const { return Names(panels->gameObject()); }
  // Pages live apart from the overlays, so a page never shows up in Overlays() and an overlay
  // never shows up here.
  std::vector<std::string> Pages() const { return Names(panels->PagesContainer); }
  static std::vector<std::string> Names(const engine::GameObject* parent) {
    std::vector<std::string> names;
    for (const auto& child : parent->Children()) {
      // A destroyed child can still be in the child list, so it is left out and the names tell
      // what is really open.
      if (!child->IsDestroyed()) names.push_back(child->Name());
    }
    return names;
  }
  // Reads the raw last child without the filter that Names applies. It needs at least one overlay
  // to exist, since back() on an empty list is undefined.
  engine::GameObject* Top() const { return panels->gameObject()->Children().back().get(); }

  // Not owned: the scene holds the object. Once a test has destroyed that object this pointer
  // dangles, and the state has to be read through PanelsWrapper::Instance.
  app::PanelsWrapper* panels = nullptr;
};

// Works from a table, so a new show operation is covered by adding one row. The rows run in a
// single scene, and each panel must be gone before the next opens, or the checks on the top
// overlay would look at the wrong one.
TEST_F(PanelsWrapperTest, EveryShowOperationOpensItsPanelOnTop) {
  app::Category category;
  category.name = "Calm";
  struct Operation {
    const char* object;
    // The TypeName() of the component that is found as a FaderPanel. A panel with a class of its
    // own gives that class, and one that needs no more than the fading gives "FaderPanel" itself.
    const char* component;
    std::function<void()> show;
  };
  const Operation operations[] = {
      {"PlayPhrasesPanel", "PlayPhrasesPanel", [&] { panels->ShowPlayPhrasesPanel(); }},
      {"CategoryInfoPanel", "CategoryInfoPanel", [&] { panels->ShowCategoryInfoPanel(category); }},
      {"PhrasesManagerPanel", "PhrasesManagerPanel", [&] { panels->ShowPhrasesManagerPanel(category); }},
      {"VoiceSelector", "VoiceSelector", [&] { panels->ShowVoicesSelector({}, true); }},
      {"TimerPanel", "TimerPanel", [&] { panels->ShowTimerPanel(); }},
      {"RemindPhrasePanel", "RemindPhrasePanel", [&] { panels->ShowRemindPhrasePanel("I am calm"); }},
      {"Settings", "Settings", [&] { panels->ShowSettingsPanel(); }},
      {"NotificationSettingsPanel", "NotificationSettingsPanel", [&] { panels->ShowNotificationsSettingsPanel(); }},
      {"AboutAppPanel", "AboutAppPanel", [&] { panels->ShowAboutAppPanel(); }},
      {"AuthPanel", "AuthPanel", [&] { panels->ShowAuthPanel(); }},
      {"GenderPanel", "GenderPanel", [&] { panels->ShowGenderPanel(); }},
      {"WelcomePanel", "WelcomePanel", [&] { panels->ShowWelcomePanel(false); }},
      {"MyPhrasesCategoryPanel", "MyPhrasesCategoryPanel", [&] { panels->ShowMyPhrasesCategoryPanel({}); }},
      {"MyOwnPhrasesAttentionPanel", "MyOwnPhrasesAttentionPanel", [&] { panels->ShowMyOwnPhrasesAttentionPanel(); }},
      {"PhrasesTutorial", "PhrasesTutorial", [&] { panels->ShowPhrasesTutorialPanel(); }},
      {"MyPhrasesInfoTutorialPanel", "FaderPanel", [&] { panels->ShowMyPhrasesInfoTutorialPanel(); }},
      // With no gender stored the gender panel opens over the advice panel; it is answered first.
      {"AiPanel", "AiPanel",
       [&] {
         // The row has to end with the advice panel on top, so it waits for the gender panel and
         // closes it. The wait in the loop below then gives the gender panel time to go before the
         // name is checked.
         panels->ShowAiPanel();
         Seconds(0.5);
         // A fatal assertion inside a lambda leaves just the lambda. The loop still goes on to its
         // own name check, which stops the test if the wrong panel is on top.
         ASSERT_EQ(Top()->Name(), "GenderPanel");
         Top()->GetComponent<app::FaderPanel>()->HidePanel();
       }},
      {"MessagePopup", "MessagePopup", [&] { panels->ShowMessagePanel("Header", "Text", false); }},
      {"ShareMessagePanel", "ShareMessagePanel",
       [&] {
         panels->ShowSharePanel({"", "A phrase"});
       }},
      {"RateUsPanel", "RateUsPanel", [&] { panels->ShowRateUsPanel(); }},
      {"OfflineModePanel", "FaderPanel", [&] { panels->ShowOfflineModePanel(); }},
      {"UpdatePanel", "FaderPanel", [&] { panels->ShowNewVersionPanel(); }},
      {"CloseAppPanel", "FaderPanel", [&] { panels->ShowCloseAppPanel(); }},
      // Never shown before, so the tutorials show themselves.
      {"GamePlayTutorial", "GamePlayTutorial", [&] { panels->ShowGamePlayTutorial(false); }},
      {"GamePlayMyPhrasesTutorial", "GamePlayMyPhrasesTutorial", [&] { panels->ShowGamePlayTutorial(true); }},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.object);
    op.show();
    // Half a second lets the fade-in finish, which the alpha of exactly 1 below depends on.
    Seconds(0.5);
    // Fatal, because the lines after it dereference components of the panel that is expected here.
    ASSERT_EQ(Top()->Name(), op.object);
    auto* panel = Top()->GetComponent<app::FaderPanel>();
    // The lookup by base class finds the derived panel, and TypeName() then tells which class it
    // really is.
    EXPECT_EQ(panel->TypeName(), op.component);
    EXPECT_TRUE(Top()->ActiveInHierarchy());
    EXPECT_EQ(Top()->GetComponent<engine::CanvasGroup>()->alpha, 1);
    panel->HidePanel();
    // Gives the closing panel time to fade out and be removed before the next row opens.
    Seconds(0.5);
  }
  EXPECT_TRUE(Overlays().empty()) << "each panel went when it was closed";
}

// The panels are read straight after each call, with no frame between, so arguments must have been
// handed over by the time the show call returns. Nothing is closed on the way, which the count at
// the end relies on.
TEST_F(PanelsWrapperTest, ArgumentsReachTheirPanels) {
  app::Category category;
  category.name = "Calm";
  panels->ShowCategoryInfoPanel(category);
  EXPECT_EQ(Top()->GetComponent<app::CategoryInfoPanel>()->currentCategory.name, "Calm");
  EXPECT_EQ(app::PanelFrame::Title(*Top())->text, "Calm");

  app::Voice first;
  first.id = "anna";
  panels->ShowVoicesSelector({first}, true);
  auto* selector = Top()->GetComponent<app::VoiceSelector>();
  const auto cards = selector->Cards();
  // One voice goes in and two cards come out, as the selector puts a card for the user's own voice
  // ahead of the list. The check is fatal because both cards are indexed next.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->VoiceObject.id, app::VoiceSelector::MyOwnVoiceId) << "the own voice first";
  EXPECT_EQ(cards[1]->VoiceObject.id, "anna");

  panels->ShowSharePanel({"title", "A phrase to share"});
  // The second field of the argument is the text shown on the panel; "title" does not appear in
  // this label.
  EXPECT_EQ(app::PanelFrame::Content(*Top())->FindChild("Text")->GetComponent<engine::Text>()->text,
            "A phrase to share");

  panels->ShowWelcomePanel(true);
  EXPECT_TRUE(Top()->GetComponent<app::WelcomePanel>()->isPollingOnly);
  EXPECT_TRUE(Top()->ActiveSelf());

  panels->ShowGamePlayTutorial(false);
  ASSERT_EQ(Top()->Name(), "GamePlayTutorial");
  // The first call has marked this tutorial as shown, so the second must leave nothing behind. The
  // frame after it gives the removal time to happen.
  panels->ShowGamePlayTutorial(false);
  Frames(1);
  EXPECT_EQ(Overlays().back(), "GamePlayTutorial");
  // The five are the category info, the voice selector, the share panel, the welcome panel and one
  // tutorial. A second tutorial left in place would make six.
  EXPECT_EQ(Overlays().size(), 5u) << "a tutorial asked for again is removed at once";
}

TEST_F(PanelsWrapperTest, SameOverlayTwiceStacksTwoThatCloseOnTheirOwn) {
  panels->ShowTimerPanel();
  // Taken before the second call, since from then on Top() gives the other panel. The names are
  // equal, so the pointers are the one way to tell the two apart.
  auto* lower = Top()->GetComponent<app::FaderPanel>();
  panels->ShowTimerPanel();
  auto* upper = Top()->GetComponent<app::FaderPanel>();
  ASSERT_NE(lower, upper);
  EXPECT_EQ(Overlays(), (std::vector<std::string>{"TimerPanel", "TimerPanel"}));
  EXPECT_EQ(Top(), upper->gameObject()) << "the later one is drawn on top";
  Seconds(0.5);

  // Hiding goes through the panel itself, so it must affect that instance and not every panel
  // called TimerPanel.
  upper->HidePanel();
  Seconds(0.5);
  EXPECT_EQ(Overlays(), (std::vector<std::string>{"TimerPanel"}));
  EXPECT_EQ(Top(), lower->gameObject());
  EXPECT_TRUE(lower->gameObject()->ActiveInHierarchy());
}

// Unlike the show operations, GetGamePlayPanel hands back a panel that stays inactive until the
// caller shows it. While that panel exists, further calls return the same one.
TEST_F(PanelsWrapperTest, GamePlayPanelIsCreatedOnceUnshownAndAgainAfterItWent) {
  auto* first = panels->GetGamePlayPanel();
  auto* again = panels->GetGamePlayPanel();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_EQ(Overlays(), (std::vector<std::string>{"GamePlayPanel"}));
  EXPECT_FALSE(first->gameObject()->ActiveSelf()) << "not shown by the manager";

  first->Show();
  Seconds(0.5);
  first->HidePanel();
  Seconds(0.5);
  EXPECT_TRUE(Overlays().empty());
  // The first panel has been removed, so its pointer must not be used any more. The pointers are
  // not compared either: a new object may get the old address, so the list of overlays is checked
  // instead.
  auto* replacement = panels->GetGamePlayPanel();
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(Overlays(), (std::vector<std::string>{"GamePlayPanel"}));
}

// Follows the page list through a change of page: the new page is added at once, the old one stays
// while it fades, and half a second later the new one is alone.
TEST_F(PanelsWrapperTest, OnePageIsCurrentAndTheOldOneFadesOutAndGoes) {
  Seconds(0.5);  // the main page the bottom menu opens at start-up
  panels->ShowAffirmationsPage();
  Seconds(0.5);
  auto* affirmations = panels->CurrentPage();
  ASSERT_NE(affirmations, nullptr);
  EXPECT_EQ(Pages(), (std::vector<std::string>{"AffirmationsPage"}));

  panels->ShowMusicPage();
  // No time passes between the call and this check, which is why the outgoing page is still
  // listed, below the incoming one.
  EXPECT_EQ(Pages(), (std::vector<std::string>{"AffirmationsPage", "MusicPage"})) << "both while they cross-fade";
  Seconds(0.5);
  EXPECT_EQ(Pages(), (std::vector<std::string>{"MusicPage"}));
  EXPECT_EQ(panels->CurrentPage()->gameObject()->GetComponent<engine::CanvasGroup>()->alpha, 1);

  // The three methods share one signature, which lets the braced list deduce a single member
  // pointer type. A method with other parameters could not simply be added here.
  for (auto show : {&app::PanelsWrapper::ShowVirtualMentorPage, &app::PanelsWrapper::ShowArticlesPage,
                    &app::PanelsWrapper::ShowProfilePage}) {
    (panels->*show)();
    Seconds(0.5);
  }
  EXPECT_EQ(Pages(), (std::vector<std::string>{"ProfilePage"}));
  EXPECT_TRUE(Overlays().empty()) << "pages never go above the overlays";

  panels->HideCurrentPage();
  Seconds(0.5);
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(panels->CurrentPage(), nullptr) << "a gone page counts as none";
  // Hiding with no page open has to be harmless. Nothing is checked after it; the call just has to
  // return.
  panels->HideCurrentPage();
}

TEST_F(PanelsWrapperTest, CloseAppPanelHidesOnlyWhenThere) {
  // Hiding a notice that was never opened must not create one on the way, which the empty list
  // after a frame confirms.
  panels->HideCloseAppPanel();
  Frames(1);
  EXPECT_TRUE(Overlays().empty());

  panels->ShowCloseAppPanel();
  Seconds(0.5);
  panels->HideCloseAppPanel();
  Seconds(0.5);
  EXPECT_TRUE(Overlays().empty());
  EXPECT_EQ(panels->CloseAppPanel(), nullptr);
  // The notice existed once and has gone, which is a different state from never having been
  // opened, so hiding is tried again.
  panels->HideCloseAppPanel();
}

// The notice lies over the catalogue: nothing of the tiles may show through its label.
TEST_F(PanelsWrapperTest, CloseAppNoticeLabelSitsOnAnOpaquePlate) {
  panels->ShowCloseAppPanel();
  Seconds(0.5);
  auto* label = panels->CloseAppPanel()->gameObject()->GetComponentInChildren<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Quit the app");
  const engine::Image* plate = nullptr;
  // Climbs from the label's parent to the nearest ancestor with an image, which is the surface
  // directly behind the text. It stops at the root, where Parent() gives null, and the check below
  // then fails.
  for (auto* o = label->gameObject()->Parent(); o && !plate; o = o->Parent()) plate = o->GetComponent<engine::Image>();
  ASSERT_NE(plate, nullptr);
  // Opacity comes from two places, the image's own colour and the canvas groups around it, so both
  // are multiplied. A solid plate in a group at 0.9 would give 0.9 and fail.
  EXPECT_FLOAT_EQ(plate->color.a * engine::CanvasGroup::EffectiveAlpha(plate->gameObject()), 1.0f);
}

// The pages scroll beneath the notice: wherever it lay over them it would hide some tile's title.
TEST_F(PanelsWrapperTest, CloseAppNoticeLiesOverTheBottomMenuClearOfThePages) {
  panels->ShowCloseAppPanel();
  Seconds(0.5);
  auto* label = panels->CloseAppPanel()->gameObject()->GetComponentInChildren<engine::Text>();
  ASSERT_NE(label, nullptr);
  // The card is the label's direct parent. It is measured with the same function as the pages and
  // the menu, so the three rectangles can be compared.
  const engine::Rect card = engine::Layout::CanvasRectOf(*label->gameObject()->Parent());
  const engine::Rect pages = engine::Layout::CanvasRectOf(*engine::SceneManager::Find("//MainPages"));
  const engine::Rect menu = engine::Layout::CanvasRectOf(*engine::SceneManager::Find("//BottomMenu"));
  // Two rectangles overlap when their spans cross on both axes. The comparisons are strict, so
  // touching edges are allowed: a card from 100 to 160 beside pages starting at 160 gives 160 <
  // 160, which is false, and does not overlap.
  const bool overPages = card.x < pages.x + pages.width && pages.x < card.x + card.width &&
                         card.y < pages.y + pages.height && pages.y < card.y + card.height;
  EXPECT_FALSE(overPages) << "card " << card.y << ".." << card.y + card.height << ", pages " << pages.y << ".."
                          << pages.y + pages.height;
  // Two opposite corners inside an upright rectangle mean the whole card is inside it.
  EXPECT_TRUE(menu.Contains({card.x, card.y}) && menu.Contains({card.x + card.width, card.y + card.height}))
      << "within the menu's band";
}

// Counts fifteen exits before the rating is done and fifteen after, and notes at which of them
// each kind of offer appeared.
TEST_F(PanelsWrapperTest, OffersRatingAtEveryThirdExitAndTheNativeFlowAtTheTenthUntilRated) {
  std::vector<int> rateUs;
  std::vector<int> native;
  auto exitListening = [&](int n) {
    // Takes the recent lines and drops them, so the search further down sees just what this exit
    // logged.
    engine::Log::TakeRecent();
    // The rating panels are never closed here, so at exit 4 the one from exit 3 is still on top.
    // The name alone would count it again; the growth in the number of overlays shows that a new
    // one opened.
    const auto before = Overlays().size();
    app::PrefsService::UpdateCategoryExitCount();
    // The offer depends on this stored counter, so n must keep step with it. That is why the
    // second loop starts at 16 and not at 1 again.
    ASSERT_EQ(app::PrefsService::CategoryExitCount.Get(), n);
    panels->ShowAppropriatePanelAfterExit();
    if (Overlays().size() > before && Top()->Name() == "RateUsPanel") rateUs.push_back(n);
    for (const auto& line : engine::Log::TakeRecent()) {
      // The native flow opens no panel in the scene, so its log line is what shows that it was
      // asked for.
      if (line.find("Native rating requested") != std::string::npos) native.push_back(n);
    }
  };
  for (int n = 1; n <= 15; ++n) exitListening(n);
  EXPECT_EQ(rateUs, (std::vector<int>{3, 6, 9, 12, 15}));
  // Ten is no multiple of three, so the two offers do not meet within this range. The loop ends at
  // 15 and says nothing about an unrated twentieth exit.
  EXPECT_EQ(native, (std::vector<int>{10}));

  rateUs.clear();
  native.clear();
  app::PrefsService::SetRateIsDoneState();
  // This range holds five more multiples of three, from 18 to 30, so an offer that ignored the
  // rated state would show up.
  for (int n = 16; n <= 30; ++n) exitListening(n);
  EXPECT_TRUE(rateUs.empty()) << "nothing once rated";
  EXPECT_TRUE(native.empty());
}

// The events are static and outlive the manager. The first half checks that each one opens its
// panel before Invoke returns, the second that the manager leaves no subscription behind to call
// into a destroyed object.
TEST_F(PanelsWrapperTest, AnswersTheEventsThatOpenPanelsUntilDestroyed) {
  app::Category category;
  category.name = "Focus";
  app::CategoryBlock::OnCategoryOpen.Invoke(category);
  EXPECT_EQ(Top()->Name(), "CategoryInfoPanel");
  app::CategoryInfoPanel::OnPhrasesManagerOpen.Invoke(category);
  EXPECT_EQ(Top()->Name(), "PhrasesManagerPanel");
  app::NotificationsManager::OnIntentDataExist.Invoke({"Title", "From a reminder"});
  EXPECT_EQ(Top()->Name(), "ShareMessagePanel");
  app::GamePlayPanel::OnShareButtonClick.Invoke({"", "From a listening"});
  EXPECT_EQ(Top()->Name(), "ShareMessagePanel");
  // The last two events open panels of the same name, so the name check after the second would
  // pass even if it did nothing. Four overlays prove that it opened its own.
  EXPECT_EQ(Overlays().size(), 4u);

  engine::GameObject::Destroy(panels->gameObject());
  // The checks on the manager's removal come after a frame, which gives the destruction time to
  // complete.
  Frames(1);
  EXPECT_EQ(app::PanelsWrapper::Instance, nullptr);
  EXPECT_TRUE(app::CategoryBlock::OnCategoryOpen.Empty());
  EXPECT_TRUE(app::CategoryInfoPanel::OnPhrasesManagerOpen.Empty());
  EXPECT_TRUE(app::NotificationsManager::OnIntentDataExist.Empty());
  EXPECT_TRUE(app::GamePlayPanel::OnShareButtonClick.Empty());
}

TEST_F(PanelsWrapperTest, SceneErrorsShowNothing) {
  // An empty template stands for a panel that was not set in the scene: showing it must neither
  // crash nor leave an object.
  panels->TimerPanelTemplate = {};
  panels->ShowTimerPanel();
  // Builds a frame without adding the settings component to it, so there is an object but not the
  // panel that was asked for. It must not stay among the overlays.
  panels->SettingsPanelTemplate =
      engine::ObjectTemplate([] { return app::PanelFrame::Frame("NotSettings", app::PanelFrame::Kind::Dialog, ""); });
  panels->ShowSettingsPanel();
  Frames(1);
  EXPECT_TRUE(Overlays().empty());
}

TEST_F(PanelsWrapperTest, MainPagesAreaShowsAndHidesOnRequest) {
  // The area being switched is the parent of PagesContainer, so the pages inside keep their own
  // state.
  auto* area = panels->PagesContainer->Parent();
  ASSERT_NE(area->GetComponent<app::MainPagesPanel>(), nullptr);
  ASSERT_NE(app::PagePanelsWrapper::Instance, nullptr);
  app::PanelsWrapper::SetMainPagesVisible(false);
  Seconds(0.5);
  // Hiding ends in deactivation and not just in a transparent area, so ActiveSelf is checked.
  // Showing again has to restore both the active state and the full alpha.
  EXPECT_FALSE(area->ActiveSelf());
  app::PanelsWrapper::SetMainPagesVisible(true);
  Seconds(0.5);
  EXPECT_TRUE(area->ActiveSelf());
  EXPECT_EQ(area->GetComponent<engine::CanvasGroup>()->alpha, 1);
}

}  // namespace

namespace {

// Texts a screen shows that no translation key gave: words in Latin letters that are not the marked
// text of a key. The application's name and its identity lines are written as they stand in any
// language.
void CollectUntranslated(const engine::GameObject& object, std::vector<std::string>& found) {
  // An inactive object ends the search for its whole branch, since nothing below it can be seen.
  if (!object.ActiveInHierarchy()) return;
  // Matched by the name of the object, not by its text. Just the object's own text is skipped; its
  // children are still searched.
  static const std::set<std::string> literal = {"AppName", "AppVersion", "AppId", "UserId", "DeviceId"};
  if (auto* text = object.GetComponent<engine::Text>(); text && !literal.count(object.Name())) {
    const std::string& t = text->text;
    int letters = 0;
    bool word = false;
    for (char c : t) {
      // Counts Latin letters in a row and starts again at any other byte, including those of
      // multi-byte characters. "v2 ok" reaches runs of 1 and 2 and is no word, while "Quit"
      // reaches 3 at its third letter and is.
      letters = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? letters + 1 : 0;
      word = word || letters >= 3;
    }
    // One opening mark anywhere clears the whole text, so a translated pattern with values filled
    // in is accepted.
    if (word && t.find("\u00ab") == std::string::npos) found.push_back(object.Name() + ": " + t);
  }
  for (const auto& child : object.Children()) CollectUntranslated(*child, found);
}

TEST_F(PanelsWrapperTest, EveryTextOfTheScreensComesFromTheTranslations) {
  app::DataService registry;
  app::Translations marked;
  // Replaces each translation by its own key between marks, so a text on screen shows whether it
  // came from a key and from which one.
  for (const auto key : app::Translations::Keys()) marked.SetValue(key, "\u00ab" + std::string(key) + "\u00bb");
  registry.translations = marked;
  // The registry is a local variable, so this pointer is valid only within the test. The swap
  // comes before the first screen opens, so the screens opened below are built with the marked
  // texts.
  app::DataService::Instance = &registry;
  const struct {
    const char* name;
    std::function<void()> show;
  } screens[] = {
      {"AuthPanel", [&] { panels->ShowAuthPanel(); }},
      {"NotificationSettingsPanel", [&] { panels->ShowNotificationsSettingsPanel(); }},
      {"RemindPhrasePanel", [&] { panels->ShowRemindPhrasePanel("\u00abphrase\u00bb"); }},
      {"ShareMessagePanel",
       [&] {
         panels->ShowSharePanel({"", "\u00abphrase\u00bb"});
       }},
      {"RateUsPanel", [&] { panels->ShowRateUsPanel(); }},
      {"WelcomePanel", [&] { panels->ShowWelcomePanel(false); }},
      {"AboutAppPanel", [&] { panels->ShowAboutAppPanel(); }},
      {"Settings", [&] { panels->ShowSettingsPanel(); }},
      {"GenderPanel", [&] { panels->ShowGenderPanel(); }},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    screen.show();
    Seconds(0.6);
    std::vector<std::string> found;
    CollectUntranslated(*Top(), found);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    // The next screen is also looked up through Top(), so this one is closed and given time to go.
    Top()->GetComponent<app::FaderPanel>()->HidePanel();
    Seconds(0.6);
  }
  // Pages need no closing between the passes, as opening the next one replaces the current one.
  for (auto show : {&app::PanelsWrapper::ShowMusicPage, &app::PanelsWrapper::ShowArticlesPage,
                    &app::PanelsWrapper::ShowProfilePage}) {
    (panels->*show)();
    Seconds(0.6);
    std::vector<std::string> found;
    CollectUntranslated(*panels->CurrentPage()->gameObject(), found);
    EXPECT_TRUE(found.empty()) << panels->CurrentPage()->gameObject()->Name() << " " << ::testing::PrintToString(found);
  }
  // Must run before the registry goes out of scope. The checks above do not end the test on
  // failure, so this line is still reached; a fatal assertion among them would leave the pointer
  // dangling.
  app::DataService::Instance = nullptr;
}

}  // namespace
