// The listening screen in the real main scene on virtual time: the setup of a
// listening (points, names, start phrase, colours), the path follower's
// flights, hops, touches, autoplay walk and leaving, and the rules beneath them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/wav_file.h"
#include "app/audio/sounds_controller.h"
#include "app/content/data_service.h"
#include "app/listening/following.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/listening_screen.h"
#include "app/listening/receiver.h"
#include "app/listening/settings_properties_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/phrase_play_count_manager.h"
#include "app/state/progress_manager.h"
#include "app/ui/fader.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/driver/automation_driver.h"
#include "engine/files/files.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout.h"
#include "engine/util/json_record.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/world_space.h"
#include "platform/native_player.h"
#include "platform/simulated_native_player.h"
#include "scene_test_fixture.h"

namespace {

using app::Following;
using app::Receiver;

// ---- rules without a scene

TEST(PointCodeTest, NamesAPhraseByCategoryIndexAndDefaultVoiceAndReadsBack) {
  app::Category category;
  category.id = "ru_3";
  category.default_voice = "ru_3_alena";
  EXPECT_EQ(Receiver::CreatePointCodeId(category, 0), "ru_3.0.ru_3_alena");
  EXPECT_EQ(Receiver::CreatePointCodeId(category, 12), "ru_3.12.ru_3_alena");
  // The code splits at the dots into category, index and voice, and the language is the part of
  // the category before the underscore: "ru_3" gives "ru". A category id or voice containing a dot
  // would break this form.
  const auto parsed = Following::ParsePointCode("ru_3.0.ru_3_alena");
  EXPECT_EQ(parsed.categoryId, "ru_3");
  EXPECT_EQ(parsed.index, 0);
  EXPECT_EQ(parsed.voiceId, "ru_3_alena");
  EXPECT_EQ(parsed.language, "ru");
  EXPECT_EQ(Following::GetCurrentPoint("favorits").index, -1) << "a name that is no code matches no phrase";
}

// Row r holds 2r + 1 points and starts at index r * r, so row 2 takes indexes 4 to 8. It spans -2r
// to 2r in x, and rows are 3 apart in y. A partial last row keeps that span: with 12 points, row 3
// has three, placed at -6, 0 and 6.
TEST(PointLayoutTest, RowsWidenUpwardsAndAPartialLastRowSpansTheFullWidth) {
  struct Case {
    int count;
    int index;
    float x;
    float row;
  };
  const Case cases[] = {
      {1, 0, 0, 0},                                    // one point at row 0
      {4, 0, 0, 0},   {4, 1, -2, 1},  {4, 3, 2, 1},    // row 1 full
      {5, 4, -4, 2},                                   // a single point in the last row sits at the left
      {6, 4, -4, 2},  {6, 5, 4, 2},                    // two points spread over the row's width
      {12, 9, -6, 3}, {12, 10, 0, 3}, {12, 11, 6, 3},  // three of seven in row 3
  };
  for (const Case& c : cases) {
    const engine::Vec2 p = Receiver::LayoutPosition(c.index, c.count);
    SCOPED_TRACE(std::to_string(c.count) + " points, point " + std::to_string(c.index));
    EXPECT_NEAR(p.x, c.x, 1e-4);
    EXPECT_NEAR(p.y, 3 * c.row, 1e-4);
  }
}

// With favourites only, the next one in the list is taken and the end wraps to the start.
// Otherwise the index goes up by one, wraps at the total and skips excluded phrases: from 2 of 5
// with 3 and 4 excluded it passes both and reaches 0. If no other phrase is left, the current one
// stays.
TEST(NextIdTest, RepeatsFavouritesOnlyExclusionsAndWrap) {
  struct Case {
    const char* what;
    int current;
    int total;
    std::vector<int> favorites;
    std::vector<int> excluded;
    bool onlyFavorites;
    int expected;
  };
  const Case cases[] = {
      {"favourites {2, 7} from 7 of 10", 7, 10, {2, 7}, {}, true, 2},
      {"favourites {7, 2} from 2 of 10", 2, 10, {7, 2}, {}, true, 7},
      {"a single favourite", 4, 10, {8}, {}, true, 8},
      {"favourites not chosen", 7, 10, {2, 7}, {}, false, 8},
      {"excluded {3, 4} from 2 of 5", 2, 5, {}, {3, 4}, false, 0},
      {"excluded {0, 1, 3, 4} from 2", 2, 5, {}, {0, 1, 3, 4}, false, 2},
      {"the last wraps to 0", 4, 5, {}, {}, false, 0},
      {"one phrase stays", 0, 1, {}, {}, false, 0},
  };
  for (const Case& c : cases) {
    int played = 1;
    EXPECT_EQ(Following::NextId(c.current, c.total, 1, played, c.favorites, c.excluded, c.onlyFavorites), c.expected)
        << c.what;
    // With a play count of 1 the phrase changes at once, so the counter must be back at 1 after
    // each call.
    EXPECT_EQ(played, 1);
  }
  // A play count of 3: the phrase comes back twice more, then the count starts again at 1.
  int played = 1;
  std::vector<int> walk;
  int current = 1;
  for (int step = 0; step < 4; ++step) {
    // played is passed by reference and carries the count between calls: 1 becomes 2, then 3, then
    // the phrase moves on and it is 1 again. The fourth call repeats phrase 2 and leaves it at 2.
    current = Following::NextId(current, 5, 3, played, {}, {}, false);
    walk.push_back(current);
  }
  EXPECT_EQ(walk, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(played, 2) << "the next phrase's count began at 1";
}

TEST(NewVersionTest, ComparesTheDigitsReadAsIntegers) {
  EXPECT_FALSE(Receiver::IsNewerVersion("2.0.1", "2.1")) << "201 against 21";
  EXPECT_FALSE(Receiver::IsNewerVersion("1.2.10", "1.3.0")) << "1210 counts as newer than 130";
  // The second argument is the configured version. Without the dots this compares 10 with 11, so
  // the configured one is newer.
  EXPECT_TRUE(Receiver::IsNewerVersion("1.0", "1.1"));
  EXPECT_FALSE(Receiver::IsNewerVersion("1.1", "1.1"));
  EXPECT_FALSE(Receiver::IsNewerVersion("1.1", "")) << "no configured version skips the check";
}

// ---- the listening screen

void WriteWav(const std::string& path, double seconds) {
  // A file stream does not create missing folders, so the parent folders are made first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // At 8000 samples a second, adding 0.5 before the cast rounds to the nearest frame: 0.5 seconds
  // gives 4000.
  const auto frames = static_cast<std::uint32_t>(seconds * 8000 + 0.5);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the function returns. The content is silent WAV data whatever the extension of the path.
  std::ofstream(path, std::ios::binary) << testsupport::WavBytes(std::vector<std::int16_t>(frames, 0), 8000);
}

// Prepares a content of one category with six phrases and a recording for each. Loading the scene
// is left to Start, so a test or a derived fixture can still change settings or the platform
// before any component exists.
class ListeningTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    // The global pointer refers to a member of this fixture, so TearDown must reset it before the
    // fixture is gone.
    app::DataService::Instance = &registry;
    registry.set_categories(engine::FromJsonText<app::CategoriesObject>(R"({"categories":[
      {"id":"en_calm","name":"Calm","default_voice":"en_calm_ana","default_category":true,
       "phrases":["I am calm.","I breathe.","I rest.","I let go.","I am here.","I am safe."]}]})")
                                .categories);
    app::PrefsService::SetLanguage("en");
    for (int i = 0; i < 6; ++i) {
      // The folder is named after the category's default voice and the files after the phrase
      // index. With all six present the listening needs no download.
      WriteWav(engine::JoinPath(folder, "Audio/en_calm_ana/" + std::to_string(i) + ".mp3"), 0.5);
    }
  }
  void TearDown() override {
    app::FavoriteManager::isOnlyFavoritePlayed = false;
    // The scene is torn down while the content is still reachable through Instance, and only then
    // is the pointer cleared. The follower's state below is static and would leak into the next
    // test.
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
    app::PathFollowerState::isGameStarted = false;
    app::PathFollowerState::id = 0;
  }

  void Start() {
    Load([](engine::Scene& scene) {
      // The settings manager is added before the main scene is built, so the marks and progress it
      // keeps are available to the scene's components.
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(1);
    ASSERT_NE(Receiver::Instance, nullptr);
    ASSERT_NE(Following::Instance, nullptr);
    // A fixed seed makes the random start phrase and the random shifts of the points the same in
    // every run.
    Receiver::Instance->Seed(7);
  }

  static Following& follower() { return *Following::Instance; }
  static Receiver& receiver() { return *Receiver::Instance; }
  const app::Category& Calm() const { return registry.categories().front(); }
  // Takes the child index under the points' parent, which equals the phrase index for a category
  // listening.
  static engine::GameObject* PointAt(int k) { return receiver().pointParent->Children()[k].get(); }
  static int LivePoints() {
    int n = 0;
    for (const auto& c : receiver().pointParent->Children()) n += c->IsDestroyed() ? 0 : 1;
    return n;
  }
  static std::string Shown() { return follower().Phrase ? follower().Phrase->text : ""; }
  static engine::Color Tint(int k) { return PointAt(k)->GetComponent<engine::SpriteRenderer>()->color; }

  // Starts the category and runs the 120 frames of the fly-in and the landing.
  void Listen() {
    receiver().SetPhrases(Calm());
    Frames(120);
    ASSERT_TRUE(follower().isGameStarted);
  }
  // A point the player does not stand on.
  static int OtherPoint() { return (follower().lastPoint->SiblingIndex() + 2) % 6; }

  app::DataService registry;
  engine::AutomationDriver driver;
};

// The change from the start screen: the scene opens under a copy of it, which fades away.
TEST_F(ListeningTest, TheChangeSplashCoversTheNewSceneAndFadesAway) {
  Start();
  app::Fader* splash = follower().ScreenChangeSplash;
  ASSERT_NE(splash, nullptr);
  engine::GameObject* canvas = engine::SceneManager::Find("Canvas");
  // Later children are drawn over earlier ones, so the last place in the canvas puts the splash on
  // top.
  EXPECT_EQ(canvas->Children().back().get(), splash->gameObject()) << "drawn over every screen";
  const engine::Rect covered = engine::Layout::CanvasRectOf(*splash->gameObject());
  const engine::Rect whole = engine::Layout::CanvasRectOf(*canvas);
  EXPECT_EQ(covered.width, whole.width);
  EXPECT_EQ(covered.height, whole.height);
  EXPECT_TRUE(splash->gameObject()->ActiveInHierarchy());
  EXPECT_GT(splash->uiElement()->alpha, 0.9f) << "seen as the scene opens";
  // The splash covers the whole canvas, so if it blocked touches, none would reach the page until
  // the fade ended.
  EXPECT_FALSE(splash->uiElement()->blocksRaycasts) << "the first touches reach the page";
  Seconds(0.25);
  // Half faded after a quarter of a second means a fade of about half a second; the further 0.3
  // seconds go past its end.
  EXPECT_GT(splash->uiElement()->alpha, 0.4f);
  EXPECT_LT(splash->uiElement()->alpha, 0.6f);
  Seconds(0.3);
  EXPECT_FALSE(splash->gameObject()->ActiveSelf()) << "gone once faded out";
}

TEST_F(ListeningTest, PresentPackStartsAtOnceAndTheMarkerLandsAfterTheFlyIn) {
  Start();
  receiver().SetPhrases(Calm());
  ASSERT_EQ(LivePoints(), 6) << "no download, no loading overlay";
  for (int k = 0; k < 6; ++k) EXPECT_EQ(PointAt(k)->Name(), "en_calm." + std::to_string(k) + ".en_calm_ana");
  for (int k = 0; k < 6; ++k) {
    const engine::Vec2 base = Receiver::LayoutPosition(k, 6);
    const engine::Vec3 at = PointAt(k)->transform.position;
    // Each point is shifted at random from its place in the layout, up to 0.5 to either side and
    // up to 3 upwards, never downwards.
    EXPECT_LE(std::abs(at.x - base.x), 0.5f);
    EXPECT_GE(at.y - base.y, 0.0f);
    EXPECT_LE(at.y - base.y, 3.0f);
  }
  EXPECT_EQ(app::PrefsService::GetLastOpenedCategoryId(), "en_calm");
  EXPECT_TRUE(follower().FlyInIndicator()->ActiveSelf());
  // Stops one frame short of the landing, so that the single frame after it pins the length of the
  // fly-in to exactly 120.
  Frames(119);
  EXPECT_FALSE(follower().isGameStarted) << "still flying in";
  Frames(1);
  EXPECT_TRUE(follower().isGameStarted) << "landed after 120 frames";
  EXPECT_FALSE(follower().FlyInIndicator()->ActiveSelf());
  // The receiver's id is the start phrase. The point stood on, the text shown and the enlarged
  // point must all agree with it.
  EXPECT_EQ(follower().lastPoint, PointAt(receiver().id));
  EXPECT_EQ(Shown(), Calm().phrases[receiver().id]);
  EXPECT_FLOAT_EQ(PointAt(receiver().id)->transform.scale.x, Following::ShownScale);
  EXPECT_NE(follower().gamePlayPanel, nullptr) << "the controls are shown on landing";
}

// Each point's impulse stays off until the point is reached; the point left stops emitting.
TEST_F(ListeningTest, OnlyTheReachedPointsImpulsePlays) {
  Start();
  Listen();
  // The search includes inactive objects, because the impulse of a point not yet reached is
  // switched off.
  const auto impulse = [](int k) { return PointAt(k)->GetComponentInChildren<engine::ParticleSystem>(true); };
  const int from = follower().lastPoint->SiblingIndex();
  const int to = OtherPoint();
  for (int k = 0; k < 6; ++k) {
    ASSERT_NE(impulse(k), nullptr) << "point " << k;
    // Playing alone is not enough: an impulse on an inactive object is not seen, so both
    // conditions must hold, and only at the point landed on.
    EXPECT_EQ(impulse(k)->IsActiveAndEnabled() && impulse(k)->IsPlaying(), k == from) << "point " << k;
  }
  ASSERT_EQ(driver.Execute({{"cmd", "tap"}, {"name", PointAt(to)->Name()}})["ok"], true);
  // Together with the two frames of the tap this is enough for the 100 positions of the hop and
  // the frame that ends it.
  Frames(100);
  EXPECT_TRUE(impulse(to)->IsActiveAndEnabled() && impulse(to)->IsPlaying()) << "the point reached";
  // The point left only has to stop emitting; whether its object stays active is not asked.
  EXPECT_FALSE(impulse(from)->IsPlaying()) << "the point left";
}

TEST_F(ListeningTest, TouchedPointIsReachedInAHundredFramesAndTheMarkerTrailsThePlayer) {
  Start();
  Listen();
  const int from = follower().id;
  const int to = OtherPoint();
  const auto tapped = driver.Execute({{"cmd", "tap"}, {"name", PointAt(to)->Name()}});
  ASSERT_EQ(tapped["ok"], true) << tapped.dump();
  // The id changes when the hop starts, not when it ends, so the text and the phrase already
  // belong to the target while the player is still on its way.
  EXPECT_EQ(follower().id, to);
  EXPECT_EQ(Shown(), Calm().phrases[to]) << "the phrase starts with the hop";
  EXPECT_FLOAT_EQ(PointAt(from)->transform.scale.x, Following::RestingScale);
  // selected is the target of the running hop and is null when the player stands still; the tests
  // use it to tell the two apart.
  EXPECT_NE(follower().selected, nullptr);
  // The tap took two frames; the hop is 100 positions, one a frame, and ends the frame after the last.
  Frames(98);
  EXPECT_NE(follower().selected, nullptr) << "still moving";
  Frames(2);
  EXPECT_EQ(follower().selected, nullptr);
  // The hop ends exactly on the target, not merely near it, so hops do not add up small errors.
  EXPECT_EQ(follower().player->transform.position, PointAt(to)->transform.position);
  EXPECT_FLOAT_EQ(PointAt(to)->transform.scale.x, Following::ShownScale);
  // The marker follows the player with a delay, so it gets another second and is then compared
  // with a tolerance.
  Frames(60);
  const engine::Vec3 marker = follower().gameObject()->transform.position;
  const engine::Vec3 target = PointAt(to)->transform.position;
  EXPECT_NEAR(marker.x, target.x, 0.01);
  EXPECT_NEAR(marker.y, target.y, 0.01);
  // The camera kept the point in view.
  const engine::Vec2 onScreen = engine::Camera::Main()->WorldToScreenPoint(target);
  EXPECT_GT(onScreen.x, 0);
  EXPECT_LT(onScreen.x, engine::Screen::width());
  EXPECT_GT(onScreen.y, 0);
  EXPECT_LT(onScreen.y, engine::Screen::height());
}

TEST_F(ListeningTest, TouchesThatDoNothing) {
  Start();
  receiver().SetPhrases(Calm());
  Frames(60);
  auto* camera = engine::Camera::Main();
  // Half of the 120 frames have passed, so the points are already there but the player has not
  // landed, and a touch must be refused.
  EXPECT_FALSE(follower().TouchPoint(PointAt(0))) << "before the landing";
  Frames(60);
  ASSERT_TRUE(follower().isGameStarted);
  const int at = follower().lastPoint->SiblingIndex();
  EXPECT_EQ(follower().Detect(camera->WorldToScreenPoint(PointAt(at)->transform.position)), nullptr)
      << "the point the player stands on";
  // Six points fill three rows and reach at most 4.5 sideways and 9 up, shifts included, so
  // nothing lies near (40, 40).
  EXPECT_EQ(follower().Detect(camera->WorldToScreenPoint({40, 40, 0})), nullptr) << "empty sky";
  EXPECT_NE(follower().Detect(camera->WorldToScreenPoint(PointAt(OtherPoint())->transform.position)), nullptr);
  ASSERT_TRUE(follower().TouchPoint(PointAt(OtherPoint())));
  // The point chosen is neither the one stood on at the start nor the target of the hop, so only
  // the running hop can be the reason for the refusal.
  EXPECT_FALSE(follower().TouchPoint(PointAt((at + 1) % 6 == OtherPoint() ? (at + 3) % 6 : (at + 1) % 6)))
      << "while a hop runs";
}

TEST_F(ListeningTest, MarksColourThePointsAndAllExcludedStartsAtZero) {
  Start();
  auto& blackList = *app::BlackListManager::Instance;
  auto& favorites = *app::FavoriteManager::Instance;
  // The marks are set before SetPhrases, because the points take their colours when the listening
  // is set up. A favourite is named by its whole point code, an exclusion by category and index.
  favorites.Add("en_calm.2.en_calm_ana", nullptr);
  blackList.Add("en_calm", 1, nullptr);
  receiver().SetPhrases(Calm());
  EXPECT_EQ(Tint(2), favorites.FavoritePointColor);
  EXPECT_EQ(Tint(1), blackList.BlackPointColor);
  EXPECT_EQ(Tint(0), follower().pointsColor);
  // The start is random, so twenty seeds are tried to give an excluded phrase many chances to turn
  // up.
  for (int seed = 0; seed < 20; ++seed) {
    receiver().Seed(seed);
    receiver().SetRandomId();
    EXPECT_NE(receiver().id, 1) << "an excluded phrase is never the start";
  }
  for (int k = 0; k < 6; ++k) {
    // Phrase 1 is excluded already, so it is left alone and only the other five are added.
    if (!blackList.IsPhraseInBlackList("en_calm", k, -1)) blackList.Add("en_calm", k, nullptr);
  }
  for (int seed = 0; seed < 5; ++seed) {
    receiver().Seed(seed);
    receiver().SetRandomId();
    // With every phrase excluded there is no allowed start left, and the result must be 0 for each
    // seed instead of an endless search.
    EXPECT_EQ(receiver().id, 0);
  }
}

TEST_F(ListeningTest, AutoplayRepeatsAPhraseByItsPlayCountThenWalksOn) {
  Start();
  Listen();
  // With no pause between phrases the five hops fit well within the limit of the loop.
  app::PathFollowerState::SetPhrasesBetweenInterval(0);
  const int first = follower().id;
  app::PhrasePlayCountManager::Instance->SetCount(PointAt(first)->Name(), 3);
  follower().HandleAutoplayClick();
  ASSERT_TRUE(follower().isAutoplayOn) << "no favourites: no choice panel";
  std::vector<int> hops;
  engine::GameObject* was = nullptr;
  // Stops at the fifth hop, or after 960 frames, which is 16 seconds at 60 frames a second, so a
  // stalled autoplay fails instead of hanging.
  for (int frame = 0; frame < 60 * 16 && hops.size() < 5; ++frame) {
    Frames(1);
    // A hop is noted once, when its target first appears. Setting was back to null between hops
    // lets a second hop to the same point count again, which the repeated phrase needs.
    if (follower().selected && follower().selected != was) hops.push_back(follower().selected->SiblingIndex());
    if (!follower().selected)
      was = nullptr;
    else
      was = follower().selected;
  }
  ASSERT_EQ(hops.size(), 5u);
  const int next = (first + 1) % 6;
  // A play count of 3 gives three hops onto the same point, then one hop to each following phrase.
  // Starting at 4 the list is 4, 4, 4, 5, 0.
  EXPECT_EQ(hops, (std::vector<int>{first, first, first, next, (next + 1) % 6}));
}

TEST_F(ListeningTest, ReturnFromTheBackgroundStopsAutoplayWhenTheSettingSaysSo) {
  Start();
  Listen();
  follower().HandleAutoplayClick();
  // Autoplay was started on the follower directly and not by a click on the button, so the
  // button's state is brought in line by hand. Otherwise the check at the end would hold from the
  // start.
  follower().gamePlayPanel->SetPlayButtonPlayedState(true);
  Frames(2);
  app::SettingsPropertiesService::properties().isStopListeningActive = false;
  // Raises the wake-up event itself, first with the setting off and then on, so the setting is the
  // only difference between the two returns.
  app::SoundsController::OnCategoryWakeUp.Invoke();
  EXPECT_TRUE(follower().isAutoplayOn);
  app::SettingsPropertiesService::properties().isStopListeningActive = true;
  app::SoundsController::OnCategoryWakeUp.Invoke();
  EXPECT_FALSE(follower().isAutoplayOn);
  EXPECT_FALSE(follower().gamePlayPanel->isPlayButtonPlayed) << "the play button shows not playing";
}

TEST_F(ListeningTest, LeavingFliesOutInThirtyFramesAndClearsThePointsOnceTheCameraIsBack) {
  Start();
  int closed = 0;
  std::vector<std::string> categoryClosed;
  // The general event carries no category on leaving, while the second event names it and is
  // raised only for a real category. Both subscriptions end with the test body, before the
  // counters they write to.
  const auto anyClosed = Following::OnGamePlayClosed.Subscribe([&](const app::Category* c) {
    EXPECT_EQ(c, nullptr);
    ++closed;
  });
  const auto realClosed =
      Following::OnCategoryGamePlayClosed.Subscribe([&](const app::Category& c) { categoryClosed.push_back(c.id); });
  Listen();
  // Lets the controls finish fading in, so that an alpha below 1 after leaving can only come from
  // the fade-out.
  Seconds(1);
  auto* controls = follower().gamePlayPanel;
  ASSERT_NE(controls, nullptr);
  app::FavoriteManager::Instance->Add("en_calm.3.en_calm_ana", nullptr);
  int recordWrites = 0;
  // Counts writes of the settings record alone. The hook is removed right after BackFromGame,
  // because it refers to a local variable and later writes are not meant to count.
  Store().onChanged = [&](const std::string& key) { recordWrites += key == "AppUserSettings"; };
  follower().BackFromGame();
  Store().onChanged = nullptr;
  EXPECT_EQ(recordWrites, 1) << "the progress and the favourites are written once";
  const auto stored = engine::Json::parse(app::PrefsService::AppUserSettings.Get().value_or("{}"));
  EXPECT_EQ(stored["favorites"]["phrases"], engine::Json::array({"en_calm.3.en_calm_ana"}));
  EXPECT_GT(stored["progress"]["categories"][0]["total"].get<int>(), 0) << "the progress is condensed and kept";
  // Leaving the game and clearing the points are separate calls: the follower flies out on its
  // own, and the receiver removes the points once the camera has returned.
  receiver().StartClearPhrases();
  Frames(1);
  EXPECT_EQ(controls->gameObject()->GetComponent<app::Fader>()->uiElement()->alpha < 1, true);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(categoryClosed, (std::vector<std::string>{"en_calm"}));
  EXPECT_EQ(app::PrefsService::CategoryExitCount.Get(), 1);
  EXPECT_FALSE(follower().isGameStarted);
  EXPECT_EQ(follower().player, nullptr);
  Frames(30);
  EXPECT_EQ(follower().gameObject()->transform.position, follower().category.p3) << "flown out in 30 frames";
  // Clearing waits for the camera, so the points do not vanish while they are still in view.
  EXPECT_EQ(LivePoints(), 6) << "the camera is not back yet";
  Seconds(3);
  EXPECT_EQ(LivePoints(), 0);
  auto* left = app::PanelsWrapper::Instance->gameObject()->GetComponentInChildren<app::GamePlayPanel>(true);
  EXPECT_EQ(left, nullptr) << "the controls faded out and went";
  const engine::Vec3 camera = engine::Camera::Main()->Position();
  // The camera eases back to its place and is only required to be close to it, not exactly there.
  EXPECT_NEAR(camera.x, receiver().destination.x, 0.3);
  EXPECT_NEAR(camera.y, receiver().destination.y, 0.3);

  // A favourites listening raises only the general event.
  app::FavoriteManager::Instance->Add("en_calm.3.en_calm_ana", nullptr);
  receiver().HandleFavoritesOpen();
  Frames(121);
  ASSERT_TRUE(follower().isGameStarted);
  // Phrase 3 is the only favourite, so the start is not random here and its text is known.
  EXPECT_EQ(Shown(), "I let go.");
  follower().BackFromGame();
  EXPECT_EQ(closed, 2);
  // The list still holds the one entry from the first listening, although the general event has
  // now been raised twice.
  EXPECT_EQ(categoryClosed.size(), 1u);
}

TEST_F(ListeningTest, FavouritesWithNothingLeftToPlayShowTheEmptyMessage) {
  Start();
  int started = 0;
  const auto listening = Receiver::OnCategoryListeningStarted.Subscribe([&](const app::Category*) { ++started; });
  // No favourite at all, then only one whose category has left the content.
  for (const char* favorite : {static_cast<const char*>(nullptr), "en_gone.0.en_gone_ana"}) {
    SCOPED_TRACE(favorite ? favorite : "none");
    if (favorite) app::FavoriteManager::Instance->Add(favorite, nullptr);
    receiver().HandleFavoritesOpen();
    Seconds(1.86);
    Frames(122);
    // No start is announced when there is nothing to play, so listeners do not treat the empty
    // message as a listening.
    EXPECT_EQ(started, 0);
    EXPECT_EQ(LivePoints(), 0);
    EXPECT_EQ(Shown(), "You have no favourite phrases yet");
    EXPECT_TRUE(follower().Phrase->gameObject()->ActiveInHierarchy());
    // The effective value takes in the canvas groups above the text, so a faded parent would be
    // noticed even if the text itself were opaque.
    EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectiveAlpha(follower().Phrase->gameObject()), 1.0f)
        << "the message is seen";
    EXPECT_TRUE(follower().CloseCategoryButton->gameObject()->ActiveSelf()) << "a way back";
    // Leaves the empty screen as a user would, so the second pass begins from the same state as
    // the first.
    follower().BackFromGame();
    Seconds(1);
  }
}

TEST_F(ListeningTest, TreeShowsPointsAndTheFollowerState) {
  Start();
  // The follower's state appears in the tree only through these hooks, so they are added before
  // the tree is asked for.
  app::ListeningScreen::AddDriverHooks(driver);
  Listen();
  const auto tree = driver.Execute({{"cmd", "tree"}, {"path", "Points"}});
  ASSERT_EQ(tree["ok"], true);
  const auto& points = tree["tree"][0]["children"];
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0]["name"], "en_calm.0.en_calm_ana");
  // A colour is written as four numbers and a scale as three.
  EXPECT_EQ(points[0]["color"].size(), 4u);
  EXPECT_EQ(points[0]["scale"].size(), 3u);
  const auto marker = driver.Execute({{"cmd", "tree"}, {"path", "Following"}});
  EXPECT_EQ(marker["tree"][0]["follower"]["id"], follower().id);
  EXPECT_EQ(marker["tree"][0]["follower"]["isGameStarted"], true);
  EXPECT_EQ(marker["tree"][0]["follower"]["autoplay"], false);
}

// On a phone autoplay goes on in the phone's player while the application is
// away; on return the screen takes up the phrase being spoken, dropping the hop
// the departure cut short, and autoplay goes on after it without playing it again.
struct PhoneReturn {
  platform::RuntimePlatform platform;
  // The value given to isStopListeningActive: true means that autoplay must end on return.
  bool stopListening;
};

class PhoneReturnTest : public ListeningTest, public testing::WithParamInterface<PhoneReturn> {
 protected:
  void SetUp() override {
    ListeningTest::SetUp();
    // The platform is set after the base setup but before Start loads the scene, so the components
    // find the phone from the beginning.
    platform::SetCurrentPlatform(GetParam().platform);
    // The simulated player is shared by the whole process, so it is reset before and after each
    // test.
    Player().Reset();
  }
  void TearDown() override {
    app::SettingsPropertiesService::properties().isStopListeningActive = true;
    ListeningTest::TearDown();
    // The platform changes back only after the scene is gone, so the components end on the
    // platform they started on.
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
    Player().Reset();
  }
  static platform::SimulatedNativePlayer& Player() { return platform::SimulatedNativePlayer::Shared(); }
  bool Android() const { return GetParam().platform == platform::RuntimePlatform::Android; }

  // Away for a while as the phone sees it: no frames, only the player goes on.
  void Away(double seconds) {
    auto& loop = engine::Engine::Instance();
    // Android reports leaving as a pause and iOS as a loss of focus; the return below sends the
    // matching signal.
    Android() ? loop.SendApplicationPause(true) : loop.SendApplicationFocus(false);
    // Steps the clock and the player together without running the scene: 30 seconds make 1800
    // steps. Whatever the screen shows on return therefore comes from its return handling and not
    // from frames run meanwhile.
    for (int i = 0; i < std::lround(seconds * 60); ++i) {
      engine::Time::BeginFrame();
      Player().Advance(engine::Time::deltaTime());
    }
    Android() ? loop.SendApplicationPause(false) : loop.SendApplicationFocus(true);
  }
};

TEST_P(PhoneReturnTest, TheScreenTakesUpThePlayersPhraseAndAutoplayGoesOnAfterIt) {
  engine::WallClock::SetLocal("2026-05-04T10:00:00");
  Start();
  Listen();
  app::SettingsPropertiesService::properties().isStopListeningActive = GetParam().stopListening;
  // Recordings the player can decode, so that what it speaks can be told apart.
  for (int k = 0; k < 6; ++k) {
    // The paths are replaced before autoplay starts, so that the player walks these files while
    // away and its current phrase can be compared by path.
    follower().paths[k] = engine::JoinPath(folder, "Wav/" + std::to_string(k) + ".wav");
    WriteWav(follower().paths[k], 0.5);
  }
  follower().HandleAutoplayClick();
  ASSERT_TRUE(follower().isAutoplayOn);
  // Thirty frames are less than a third of the 100 a hop takes, so the departure falls in its
  // middle.
  Frames(30);
  ASSERT_NE(follower().selected, nullptr) << "away in the middle of a hop";
  // Noted before leaving, because the return clears selected.
  const int cutShort = follower().selected->SiblingIndex();

  Away(30);
  const int spoken = Player().GetCurrentPhraseIndex();
  // If the player were still on the phrase of the hop, the checks below could not tell taking up
  // its phrase from finishing the old hop.
  ASSERT_NE(spoken, cutShort) << "the player walked on";
  ASSERT_EQ(Player().PlayingPhrase(), follower().paths[spoken]);
  // No frame has run since the return, so the id, the point, the text, the scales and the player's
  // position must all have moved to the spoken phrase within the return signal itself.
  EXPECT_EQ(follower().id, spoken);
  EXPECT_EQ(follower().selected, nullptr) << "the hop cut short is dropped";
  EXPECT_EQ(follower().lastPoint, PointAt(spoken));
  EXPECT_EQ(Shown(), Calm().phrases[spoken]);
  EXPECT_EQ(follower().gamePlayPanel->currentPhrase, Calm().phrases[spoken]);
  EXPECT_EQ(follower().point.index, spoken) << "the marks buttons act on the phrase on show";
  EXPECT_FLOAT_EQ(PointAt(spoken)->transform.scale.x, Following::ShownScale);
  EXPECT_FLOAT_EQ(PointAt(cutShort)->transform.scale.x, Following::RestingScale);
  EXPECT_EQ(follower().player->transform.position, PointAt(spoken)->transform.position);
  EXPECT_EQ(follower().isAutoplayOn, !GetParam().stopListening);

  // The phone's phrase plays on; the next hop, if any, goes to the phrase after it.
  std::vector<int> hops;
  // Runs up to 12 seconds and ends at the first hop. Until then each frame must leave the player
  // on the phrase it was speaking; a restart or an early change fails with the frame number.
  for (int frame = 0; frame < 60 * 12 && hops.empty(); ++frame) {
    Frames(1);
    if (follower().selected) {
      hops.push_back(follower().selected->SiblingIndex());
      continue;
    }
    ASSERT_EQ(Player().PlayingPhrase(), follower().paths[spoken]) << "frame " << frame;
    EXPECT_EQ(follower().lastPoint, PointAt(spoken)) << "frame " << frame;
  }
  // With the setting on, the loop has run all of its 720 frames without a hop, and a touch must
  // still start one: dropping the old hop may not leave the follower blocked.
  if (GetParam().stopListening) {
    EXPECT_TRUE(hops.empty());
    EXPECT_EQ(follower().lastPoint, PointAt(spoken));
    EXPECT_TRUE(follower().TouchPoint(PointAt((spoken + 2) % 6))) << "touches work again";
  } else {
    // The hop goes to the phrase after the spoken one, not after the one cut short. With 5 spoken
    // it goes to 0.
    EXPECT_EQ(hops, std::vector<int>{(spoken + 1) % 6});
    Frames(2);
    EXPECT_EQ(Player().PlayingPhrase(), follower().paths[(spoken + 1) % 6]);
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneReturnTest,
                         testing::Values(PhoneReturn{platform::RuntimePlatform::Android, false},
                                         PhoneReturn{platform::RuntimePlatform::IPhonePlayer, false},
                                         PhoneReturn{platform::RuntimePlatform::Android, true}),
                         [](const auto& info) {
                           // The two parts give each parameter a different name, such as
                           // AndroidStopsOnReturn; gtest requires the names within a suite to be
                           // unique.
                           const bool android = info.param.platform == platform::RuntimePlatform::Android;
                           return std::string(android ? "Android" : "Ios") +
                                  (info.param.stopListening ? "StopsOnReturn" : "GoesOnAfterReturn");
                         });

}  // namespace
