// The controls over a listening in the real main scene: the autoplay button
// and the other buttons of the controls panel, the one-time tutorials, the
// play choice panel, the two-state play button, and the back key inside a
// listening.
#include <string>
#include <vector>

#include "app/account/rate_us_panel.h"
#include "app/account/settings.h"
#include "app/audio/game_play_panel_timer.h"
#include "app/listening/following.h"
#include "app/listening/game_play_my_phrases_tutorial.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/game_play_tutorial.h"
#include "app/listening/leave_game.h"
#include "app/listening/play_button.h"
#include "app/listening/play_phrases_panel.h"
#include "app/listening/receiver.h"
#include "app/listening/remind_phrase_panel.h"
#include "app/listening/timer_panel.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/favorite_manager.h"
#include "engine/core/scene.h"
#include "scene_test_fixture.h"

namespace {

using app::GamePlayPanel;
using app::LeaveGame;
using app::PanelsWrapper;
using app::PrefsService;

// The main scene with the listening's follower and setup, whichever of them
// the scene does not hold yet.
void BuildListeningScene(engine::Scene& scene) {
  // The main scene is built first and then searched, hidden objects included, so that a follower
  // or receiver it already holds is not doubled. Both are reached through a single Instance, and a
  // second one would make it unclear which the tests act on.
  app::BuildMainScene(scene);
  bool hasFollowing = false;
  bool hasReceiver = false;
  for (const auto& root : scene.Roots()) {
    hasFollowing = hasFollowing || root->GetComponentInChildren<app::Following>(true);
    hasReceiver = hasReceiver || root->GetComponentInChildren<app::Receiver>(true);
  }
  if (!hasFollowing) scene.AddRoot(engine::GameObject::Create("Following"))->AddComponent<app::Following>();
  if (!hasReceiver) {
    auto* receiver = scene.AddRoot(engine::GameObject::Create("Receiver"))->AddComponent<app::Receiver>();
    // A receiver added here has no parent for its points yet, so it gets an empty root; the back
    // key tests hang their points under it.
    receiver->pointParent = scene.AddRoot(engine::GameObject::Create("Points"));
  }
}

// Loads the main scene with a follower and a receiver and offers helpers to find panels under the
// panel manager. No listening runs here: tests set by hand whatever state a listening would have
// given the controls.
class ListeningControlsTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    Load(BuildListeningScene);
    panels = PanelsWrapper::Instance;
    ASSERT_NE(panels, nullptr);
    Frames(1);
  }
  void TearDown() override {
    // The handlers capture local variables of the test body, which no longer exist at this point.
    // They are dropped before the scene is torn down, so that an event raised on the way out
    // cannot write to them.
    subscriptions.clear();
    // The flag is static and would otherwise carry over into the next test.
    app::FavoriteManager::isOnlyFavoritePlayed = false;
    SceneTestFixture::TearDown();
  }
  void Keep(engine::Subscription subscription) { subscriptions.push_back(std::move(subscription)); }

  // The live panels of a kind under the panel manager, oldest first.
  template <class T>
  std::vector<T*> Live() const {
    std::vector<T*> found;
    std::vector<T*> all;
    panels->gameObject()->GetComponentsInChildren(all, true);
    for (auto* panel : all) {
      // A destroyed panel can still be found under its parent for a while, so it is filtered out
      // here instead of being counted as open.
      if (!panel->gameObject()->IsDestroyed()) found.push_back(panel);
    }
    return found;
  }
  template <class T>
  int Shown() const {
    // Counts only panels active on screen, while Live also returns hidden ones; the tutorial tests
    // need both numbers.
    int count = 0;
    for (auto* panel : Live<T>()) count += panel->gameObject()->ActiveInHierarchy() ? 1 : 0;
    return count;
  }

  // Returns null when the manager gives no controls, which callers must check. The second of
  // waiting lets the fade-in end, so that tests start from fully visible controls.
  GamePlayPanel* ShowControls() {
    auto* controls = panels->GetGamePlayPanel();
    if (!controls) return nullptr;
    controls->Show();
    Seconds(1);
    return controls;
  }
  static bool Visible(const engine::GameObject* object) { return object->ActiveInHierarchy(); }

  PanelsWrapper* panels = nullptr;
  std::vector<engine::Subscription> subscriptions;
};

// One button carries both actions and isPlayButtonPlayed decides which event a click raises. The
// look shows what the next click will do: the stop look while autoplay runs, the play look
// otherwise.
TEST_F(ListeningControlsTest, AutoplayButtonRaisesPlayThenStopAndEndsWithThePlayLook) {
  auto* controls = ShowControls();
  ASSERT_NE(controls, nullptr);
  std::vector<std::string> raised;
  Keep(controls->OnPlayButtonClick.Subscribe([&] { raised.push_back("play"); }));
  Keep(controls->OnStopButtonClick.Subscribe([&] { raised.push_back("stop"); }));
  EXPECT_TRUE(Visible(controls->playStopButtonPlayState));
  EXPECT_FALSE(Visible(controls->playStopButtonStopState));

  ASSERT_TRUE(controls->playStopButton->Click());
  EXPECT_TRUE(controls->isPlayButtonPlayed);
  EXPECT_TRUE(Visible(controls->playStopButtonStopState)) << "running autoplay offers stop";
  EXPECT_FALSE(Visible(controls->playStopButtonPlayState));
  ASSERT_TRUE(controls->playStopButton->Click());

  EXPECT_EQ(raised, (std::vector<std::string>{"play", "stop"}));
  EXPECT_FALSE(controls->isPlayButtonPlayed);
  EXPECT_TRUE(Visible(controls->playStopButtonPlayState));
  EXPECT_FALSE(Visible(controls->playStopButtonStopState));
}

TEST_F(ListeningControlsTest, TheSleepTimerDrivesTheCountAndResetsThePlayLook) {
  auto* controls = ShowControls();
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(Visible(controls->timerLabel));
  EXPECT_FALSE(Visible(controls->timerCountText->gameObject()));

  // The timer's events are static, so the test raises them without a running timer and the
  // controls must react through their own subscriptions.
  app::GamePlayPanelTimer::OnSetTimerCount.Invoke("14:59");
  EXPECT_EQ(controls->timerCountText->text, "14:59");
  EXPECT_TRUE(Visible(controls->timerCountText->gameObject()));
  EXPECT_FALSE(Visible(controls->timerLabel));

  ASSERT_TRUE(controls->playStopButton->Click());
  // Resets the button as the timer does when it ends the listening. The flag has to change
  // together with the look, because the next click is chosen by the flag: left true, that click
  // would raise stop.
  app::GamePlayPanelTimer::OnPlayButtonNotPlaying.Invoke();
  app::GamePlayPanelTimer::OnHideTimerCount.Invoke();
  EXPECT_FALSE(controls->isPlayButtonPlayed);
  EXPECT_TRUE(Visible(controls->playStopButtonPlayState));
  EXPECT_TRUE(Visible(controls->timerLabel));
  EXPECT_FALSE(Visible(controls->timerCountText->gameObject()));

  // The next press starts autoplay again rather than stopping it twice.
  int plays = 0;
  Keep(controls->OnPlayButtonClick.Subscribe([&] { ++plays; }));
  ASSERT_TRUE(controls->playStopButton->Click());
  EXPECT_EQ(plays, 1);
}

TEST_F(ListeningControlsTest, ControlsHiddenAsSoonAsShownGoAndTheNextListeningGetsVisibleOnes) {
  auto* first = panels->GetGamePlayPanel();
  ASSERT_NE(first, nullptr);
  first->Show();
  // Hiding comes in the same frame as showing, before the fade-in has moved. The panel must still
  // end up removed, and a fade-in left running must not bring it back.
  first->HidePanel();  // a listening left in its landing frame
  Seconds(1);
  EXPECT_TRUE(Live<GamePlayPanel>().empty());

  auto* next = ShowControls();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Shown<GamePlayPanel>(), 1);
  // An alpha of 1 shows that the new controls took over nothing from the hidden ones.
  EXPECT_FLOAT_EQ(next->fader()->uiElement()->alpha, 1);
}

TEST_F(ListeningControlsTest, MarksButtonsFollowTheirStatesAndOwnPhrasesHideThem) {
  auto* controls = ShowControls();
  ASSERT_NE(controls, nullptr);
  int favorites = 0;
  int exclusions = 0;
  Keep(controls->OnFavoriteButtonClick.Subscribe([&] { ++favorites; }));
  Keep(controls->OnBlackListButtonClick.Subscribe([&] { ++exclusions; }));
  // The clicks are only counted here; the icons are set afterwards through the setters, the way an
  // owner reports the state of a phrase.
  ASSERT_TRUE(controls->favoritesButton->Click());
  ASSERT_TRUE(controls->blackListButton->Click());
  EXPECT_EQ(favorites, 1);
  EXPECT_EQ(exclusions, 1);

  controls->SetFavoriteActiveState(true);
  controls->SetBlackListActiveState(true);
  EXPECT_TRUE(Visible(controls->favoriteIconActive));
  EXPECT_FALSE(Visible(controls->favoriteIcon));
  EXPECT_TRUE(Visible(controls->blackListIconActive));
  EXPECT_FALSE(Visible(controls->blackListIcon));
  controls->SetFavoriteActiveState(false);
  EXPECT_FALSE(Visible(controls->favoriteIconActive));
  EXPECT_TRUE(Visible(controls->favoriteIcon));

  // Own phrases hide both mark buttons, and switching back must restore both of them.
  controls->SetMyPhrasesPanel(true);
  EXPECT_FALSE(Visible(controls->favoritesButton->gameObject()));
  EXPECT_FALSE(Visible(controls->blackListButton->gameObject()));
  controls->SetMyPhrasesPanel(false);
  EXPECT_TRUE(Visible(controls->favoritesButton->gameObject()));
  EXPECT_TRUE(Visible(controls->blackListButton->gameObject()));
  // The exclusion button can also be hidden alone, apart from the own-phrases mode.
  controls->SetIsBlackListVisible(false);
  EXPECT_FALSE(Visible(controls->blackListButton->gameObject()));
  controls->SetPlayButtonActive(false);
  EXPECT_FALSE(Visible(controls->playStopButton->gameObject()));
}

TEST_F(ListeningControlsTest, ShareAndRemindCarryTheCurrentPhraseAndTheOtherButtonsOpenTheirPanels) {
  auto* controls = ShowControls();
  ASSERT_NE(controls, nullptr);
  std::vector<app::IntentData> shared;
  // The share event belongs to the class and not to one panel, so the subscription is made without
  // the controls object.
  Keep(GamePlayPanel::OnShareButtonClick.Subscribe([&](const app::IntentData& d) { shared.push_back(d); }));
  // Set by hand because no listening runs to supply it. Share and remind both read it at the
  // moment of the click.
  controls->currentPhrase = "I am calm.";

  ASSERT_TRUE(controls->SharePhraseButton->Click());
  ASSERT_EQ(shared.size(), 1u);
  // Only the phrase travels in the data; the title is expected to stay empty.
  EXPECT_EQ(shared[0].title, "");
  EXPECT_EQ(shared[0].data, "I am calm.");

  ASSERT_TRUE(controls->RemindPhraseButton->Click());
  ASSERT_EQ(Live<app::RemindPhrasePanel>().size(), 1u);
  EXPECT_EQ(Live<app::RemindPhrasePanel>()[0]->phraseText, "I am calm.");

  ASSERT_TRUE(controls->timerButton->Click());
  ASSERT_TRUE(controls->settingsButton->Click());
  ASSERT_TRUE(controls->rateUsButton->Click());
  EXPECT_EQ(Live<app::TimerPanel>().size(), 1u);
  EXPECT_EQ(Live<app::Settings>().size(), 1u);
  EXPECT_EQ(Live<app::RateUsPanel>().size(), 1u);
}

// Both tutorials: shown after the first move ever, never again, until their key goes.
struct TutorialKind {
  const char* name;
  bool isMyPhrases;
};

// Runs the same steps for both tutorials. The parameter picks the panel type and the stored key,
// so neither tutorial's key can stand in for the other's.
class TutorialOnceTest : public ListeningControlsTest, public testing::WithParamInterface<TutorialKind> {
 protected:
  int ShownTutorials() const {
    return GetParam().isMyPhrases ? Shown<app::GamePlayMyPhrasesTutorial>() : Shown<app::GamePlayTutorial>();
  }
  // Counts hidden panels too, so a tutorial that was built but not shown, and then left behind, is
  // noticed.
  int LiveTutorials() const {
    return static_cast<int>(GetParam().isMyPhrases ? Live<app::GamePlayMyPhrasesTutorial>().size()
                                                   : Live<app::GamePlayTutorial>().size());
  }
  const app::PrefInt& Key() const {
    return GetParam().isMyPhrases ? PrefsService::MyPhrasesTutorialShowState : PrefsService::TutorialShowState;
  }
  void Move() {
    panels->ShowGamePlayTutorial(GetParam().isMyPhrases);
    Frames(1);
  }
  void CloseAll() {
    if (GetParam().isMyPhrases) {
      // Live returns a separate list, so hiding panels inside the loop does not disturb the walk
      // over it.
      for (auto* t : Live<app::GamePlayMyPhrasesTutorial>()) t->HidePanel();
    } else {
      for (auto* t : Live<app::GamePlayTutorial>()) t->HidePanel();
    }
    Seconds(1);
  }
};

// The stored key alone decides. The first move shows the tutorial and sets the key, two more moves
// add no panel, a restart does not bring it back, and erasing the key makes the next move show it
// again.
TEST_P(TutorialOnceTest, ShownOnceAndOnlyRemovingTheKeyBringsItBack) {
  Move();
  EXPECT_EQ(ShownTutorials(), 1);
  EXPECT_TRUE(Key().IsAvailable());
  Move();
  Move();
  EXPECT_EQ(LiveTutorials(), 1) << "the panels asked for after later moves do not remain";
  // The panel is closed before the restart, so the count of zero afterwards speaks only of the new
  // start.
  CloseAll();

  Restart();
  Move();
  EXPECT_EQ(LiveTutorials(), 0) << "not after a new start either";

  Key().Erase();
  Move();
  EXPECT_EQ(ShownTutorials(), 1);
}

// The name becomes part of the test's name, where gtest accepts no spaces or punctuation, hence
// "OwnPhrases".
INSTANTIATE_TEST_SUITE_P(Kinds, TutorialOnceTest,
                         testing::Values(TutorialKind{"Listening", false}, TutorialKind{"OwnPhrases", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListeningControlsTest, TutorialPagesFollowTheNextButtonWithTheirPagination) {
  panels->ShowGamePlayTutorial(false);
  Seconds(1);
  ASSERT_EQ(Live<app::GamePlayTutorial>().size(), 1u);
  auto* tutorial = Live<app::GamePlayTutorial>()[0];
  const int count = static_cast<int>(tutorial->pages.size());
  ASSERT_GT(count, 1);
  // Collects the index of every active page instead of asking about one, so two pages showing at
  // once fail the comparison as well.
  const auto onScreen = [&] {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
      if (tutorial->pages[i]->gameObject()->ActiveSelf()) shown.push_back(i);
    }
    return shown;
  };
  EXPECT_EQ(onScreen(), std::vector<int>{0});
  EXPECT_EQ(tutorial->pagination->text, "1/" + std::to_string(count));

  tutorial->NextPage();
  Seconds(1);
  EXPECT_EQ(onScreen(), std::vector<int>{1});
  EXPECT_EQ(tutorial->pagination->text, "2/" + std::to_string(count));
  EXPECT_TRUE(tutorial->pagination->gameObject()->ActiveSelf());

  // Walks to the last page whatever the number of pages. With two pages currentPage is already 1
  // here and the body does not run; with four it runs twice.
  while (tutorial->currentPage < count - 1) {
    tutorial->NextPage();
    Seconds(0.2);
  }
  Seconds(1);
  EXPECT_EQ(onScreen(), std::vector<int>{count - 1});
  EXPECT_FALSE(tutorial->pagination->gameObject()->ActiveSelf()) << "the last page has no pagination";

  // Past the last page nothing is left to show; the panel stays until closed.
  tutorial->NextPage();
  Seconds(1);
  EXPECT_TRUE(onScreen().empty());
  EXPECT_TRUE(tutorial->gameObject()->ActiveSelf());
}

TEST_F(ListeningControlsTest, PlayChoiceSetsFavouritesOnlyAndRunsItsHandlersInOrder) {
  struct Case {
    const char* name;
    bool favorites;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{"all phrases", false, {"play"}}, {"favourites only", true, {"next favourite", "play"}}};
  for (const auto& c : cases) {
    // Starts from the opposite value, so the expectation below holds only if the click really
    // writes the flag.
    app::FavoriteManager::isOnlyFavoritePlayed = !c.favorites;
    auto* choice = panels->ShowPlayPhrasesPanel();
    ASSERT_NE(choice, nullptr) << c.name;
    std::vector<std::string> calls;
    // The two handlers note their order: for favourites the next favourite has to be picked before
    // playing starts, while playing all phrases must not call this handler.
    choice->SetFavoritesHandler([&] { calls.push_back("next favourite"); });
    choice->SetPlayingHandler([&] { calls.push_back("play"); });
    Seconds(1);
    ASSERT_TRUE((c.favorites ? choice->PlayFavoriteButton : choice->PlayAllButton)->Click()) << c.name;
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(app::FavoriteManager::isOnlyFavoritePlayed, c.favorites) << c.name;
    // Closing takes time. The handlers refer to calls, which lives for one pass of the loop, so
    // the panel has to be gone before the pass ends.
    Seconds(1);
    EXPECT_TRUE(Live<app::PlayPhrasesPanel>().empty()) << c.name << ": the choice closes";
  }
}

// Works on loose objects without a scene. The button never switches itself: each click runs the
// action of the current state, and setDefaultState changes both the state and the visible text.
TEST(PlayButtonTest, RunsTheActionOfItsStateWhichOnlyItsOwnerChanges) {
  auto object = engine::GameObject::Create("PlayButton");
  auto* button = object->AddComponent<app::PlayButton>();
  auto start = engine::GameObject::Create("Start");
  auto stop = engine::GameObject::Create("Stop");
  button->startText = start->AddComponent<engine::Text>("Start");
  button->stopText = stop->AddComponent<engine::Text>("Stop");
  button->HandleClick();  // no handlers yet: nothing happens
  std::vector<std::string> calls;
  button->SetPlayClickHandler([&] { calls.push_back("play"); });
  button->SetStopClickHandler([&] { calls.push_back("stop"); });

  button->HandleClick();
  button->HandleClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"play", "play"})) << "a click does not flip the state";
  EXPECT_TRUE(start->ActiveSelf());
  EXPECT_FALSE(stop->ActiveSelf());

  // Passing true means playing: the stop text shows and the next click runs the stop handler.
  button->setDefaultState(true);
  EXPECT_FALSE(start->ActiveSelf());
  EXPECT_TRUE(stop->ActiveSelf());
  button->HandleClick();
  EXPECT_EQ(calls.back(), "stop");
}

// The back key inside a listening.
class ListeningBackKeyTest : public ListeningControlsTest {
 protected:
  // Puts together by hand the state of a running listening: three points, the flag that marks a
  // listening, and visible controls. The base setup must come first, because it loads the scene
  // that provides the receiver and the follower.
  void SetUp() override {
    ListeningControlsTest::SetUp();
    Keep(app::Following::OnGamePlayClosed.Subscribe([this](const app::Category*) { ++closed; }));
    auto* receiver = app::Receiver::Instance;
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(receiver->pointParent, nullptr);
    points = receiver->pointParent;
    // The names have the form category, index and voice, joined by dots, as the points of a real
    // listening have.
    for (int i = 0; i < 3; ++i) points->AddChild("en_calm." + std::to_string(i) + ".en_calm_ana");
    LeaveGame::isSceneGame = true;
    controls = ShowControls();
    ASSERT_NE(app::Following::Instance, nullptr);
    // The follower is given the controls so that leaving can hide them; without this they would
    // stay on screen after the back key.
    app::Following::Instance->gamePlayPanel = controls;
  }
  int NoticesOnScreen() const {
    auto* notice = panels->CloseAppPanel();
    return notice && notice->gameObject()->ActiveInHierarchy() ? 1 : 0;
  }
  // Destroyed points can remain among the children for a while, so only the others are counted.
  int LivePoints() const {
    int count = 0;
    for (const auto& child : points->Children()) count += child->IsDestroyed() ? 0 : 1;
    return count;
  }

  engine::GameObject* points = nullptr;
  GamePlayPanel* controls = nullptr;
  int closed = 0;
};

// The flag, the closing event and the exit count must change with the press itself, while the
// points and the controls may take up to a second to go.
TEST_F(ListeningBackKeyTest, LeavesTheListeningAndNeverShowsTheCloseNotice) {
  ASSERT_NE(controls, nullptr);
  PressBack();
  EXPECT_FALSE(LeaveGame::isSceneGame);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(PrefsService::CategoryExitCount.Get(), 1);
  EXPECT_EQ(NoticesOnScreen(), 0);
  Seconds(1);
  EXPECT_EQ(LivePoints(), 0) << "the points are cleared";
  EXPECT_TRUE(Live<GamePlayPanel>().empty()) << "the controls faded out and went";

  // The next press is the first one outside a listening.
  PressBack();
  EXPECT_EQ(NoticesOnScreen(), 1);
  EXPECT_FALSE(Quit());
}

// An open panel takes the press first, so the listening with its points and controls stays
// untouched. Only the second press, with no panel left to close, leaves it.
TEST_F(ListeningBackKeyTest, APressThatClosesAPanelStaysInTheListening) {
  panels->ShowSettingsPanel();
  Seconds(1);
  PressBack();
  Seconds(1);
  EXPECT_TRUE(LeaveGame::isSceneGame);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(LivePoints(), 3);
  EXPECT_EQ(NoticesOnScreen(), 0);
  EXPECT_TRUE(Live<app::Settings>().empty()) << "the press closed the settings";
  EXPECT_EQ(Shown<GamePlayPanel>(), 1) << "the controls do not close on the back key";

  PressBack();
  EXPECT_FALSE(LeaveGame::isSceneGame);
  EXPECT_EQ(closed, 1);
}

}  // namespace
