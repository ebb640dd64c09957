// The psychologist's talks in the real main scene on virtual time: the Mentor
// page's cards, a talk's information panel, the listening panel playing the
// passages through the sounds controller on the engine's headless audio, its
// controls, the return from the background and the close; the talk list and
// the listener counter on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/audio/music_manager.h"
#include "app/audio/sounds_controller.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/listening/flower_voice_progress.h"
#include "app/listening/voice_block.h"
#include "app/listening/voice_selector.h"
#include "app/net/requester.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "app/talks/online_listeners.h"
#include "app/talks/psychologist_info_panel.h"
#include "app/talks/psychologist_listening_panel.h"
#include "app/talks/psychology_categories_list.h"
#include "app/talks/psychology_empty_message.h"
#include "app/talks/psychology_image.h"
#include "app/talks/psychology_item.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "app/ui/toggle_button.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/files/files.h"
#include "engine/render/text_measure.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "platform/screen_awake.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::PsychologistListeningPanel;

// Every passage is the same recording of ten seconds, an MP3 as in the packs.
void WritePassage(const std::string& path) {
  // The folders for a voice do not exist yet, and copy_file does not create them. With
  // overwrite_existing a second copy to the same path replaces the file, where the default would
  // throw.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::copy_file(ORVESSA_TEST_PASSAGE_MP3, path, std::filesystem::copy_options::overwrite_existing);
}

// All texts are built from the id and the passage's index, so a comparison shows which talk and
// passage are on screen. Laura is the default voice and James is voices[1], which the voice test
// relies on to choose something other than the default.
app::Category Talk(const std::string& id, int passages) {
  app::Category talk;
  talk.id = id;
  talk.name = "Talk " + id;
  talk.image_id = 1;
  talk.description = "About " + id;
  talk.session = "12 min";
  talk.default_voice = id + "_laura";
  for (int i = 0; i < passages; ++i) talk.phrases.push_back(id + " passage " + std::to_string(i));
  talk.voices = {{.id = id + "_laura", .name = "Laura", .imageType = "laura"},
                 {.id = id + "_james", .name = "James", .imageType = "james"}};
  return talk;
}

// Drives the whole way a user takes: Start builds the main scene, MentorCards opens the page,
// OpenInfo taps a card and Listen presses start. Each of the last three begins with the one before
// it, so a test calls just the furthest one it needs, after Start.
class TalksTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    // The service is a member of the fixture and Instance merely points at it. It has to be in
    // place before Start loads the scene.
    app::DataService::Instance = &registry;
    app::PrefsService::SetLanguage("en");
    platform::ScreenAwake::Reset();
  }
  void TearDown() override {
    SceneTestFixture::TearDown();
    // Cleared after the scene is torn down, so that objects can still reach the service while they
    // go, and before the member it points to is destroyed.
    app::DataService::Instance = nullptr;
    platform::ScreenAwake::Reset();
  }

  // The main scene over these talks, each passage ten seconds long.
  void Start(const std::vector<app::Category>& talks) {
    registry.set_psychology(talks);
    for (const auto& talk : talks) {
      // A file is needed for each passage in each voice, since the test may switch voices: three
      // passages in two voices make six files. The path has to be Audio, the voice's id and the
      // passage's index from 0.
      for (std::size_t i = 0; i < talk.phrases.size(); ++i) {
        for (const auto& voice : talk.voices) {
          WritePassage(engine::JoinPath(folder, "Audio/" + voice.id + "/" + std::to_string(i) + ".mp3"));
        }
      }
    }
    Load([](engine::Scene& scene) {
      // The user settings go in as a root ahead of everything BuildMainScene adds.
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(1);
  }

  // The Mentor page as the menu opens it, once its cards are made.
  static std::vector<app::PsychologyItem*> MentorCards() {
    app::PanelsWrapper::Instance->ShowVirtualMentorPage();
    // The cards appear two seconds after the page is shown, so half a second is left over.
    // Collected earlier, the list would be empty.
    Seconds(2.5);
    std::vector<app::PsychologyItem*> cards;
    app::PanelsWrapper::Instance->CurrentPage()->gameObject()->GetComponentsInChildren(cards);
    return cards;
  }

  // A card tapped: the information panel on top of the overlays.
  static app::PsychologistInfoPanel* OpenInfo(std::size_t card = 0) {
    const auto cards = MentorCards();
    EXPECT_GT(cards.size(), card);
    // An expectation does not leave the function, and an assertion cannot be used in one that
    // returns a value. So a missing card gives null here, and the tests assert on the pointer.
    if (cards.size() <= card) return nullptr;
    cards[card]->button->Click();
    Seconds(0.6);
    return app::PanelsWrapper::Instance->gameObject()->GetComponentInChildren<app::PsychologistInfoPanel>();
  }

  // The start button of a card's information panel, and the panel's fade-in after it.
  static PsychologistListeningPanel* Listen(std::size_t card = 0) {
    // The first passage may already be sounding when this returns, as the fade-in takes 0.6 s. A
    // test that needs the exact start of it has to press the button itself and count frames from
    // there.
    auto* info = OpenInfo(card);
    if (!info) return nullptr;
    info->startButton->Click();
    Seconds(0.6);
    return app::PagePanelsWrapper::Instance->gameObject()->GetComponentInChildren<PsychologistListeningPanel>();
  }

  static const engine::AudioSource& Voice() { return *app::SoundsController::Instance->voiceSource; }

  // Runs frames for that long, noting the moment each new passage's sound starts.
  static void RunNoting(double seconds, std::vector<double>& starts) {
    // The last clip is remembered from call to call, so a passage that sounds across two calls is
    // noted once. An empty list starts afresh, and then a clip already playing is noted on the
    // first frame. Clips are compared by address, so a replay counts when it brings a new clip
    // object.
    static const engine::AudioClip* last = nullptr;
    if (starts.empty()) last = nullptr;
    // Rounded, so that a product slightly below a whole number does not cost a frame; 5 seconds
    // are 300 frames.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      const auto* clip = Voice().clip.get();
      // The clip can stay on the channel after the sound has stopped, so the channel has to be
      // playing as well.
      if (clip && clip != last && Voice().isPlaying()) {
        starts.push_back(engine::Time::time());
        last = clip;
      }
    }
  }

  app::DataService registry;
};

// Three moments are followed for each passage: its text appearing, its sound starting, and the
// ring half a second later. Listen is not used, since its 0.6 s would pass before the first of
// them is watched.
TEST_F(TalksTest, PassagesFollowTwelveSecondsAfterThePreviousStartAndTheTalkEndsPaused) {
  Start({Talk("en_t", 3)});
  auto* info = OpenInfo();
  ASSERT_NE(info, nullptr);
  info->startButton->Click();
  Frames(1);
  auto* panel = app::PagePanelsWrapper::Instance->gameObject()->GetComponentInChildren<PsychologistListeningPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->categoryName->text, "Talk en_t");

  // The moments each passage's sound starts and each passage is asked for (its text shown).
  std::vector<double> starts;
  std::vector<double> asked;
  std::vector<std::string> shown;
  std::vector<float> rings;
  const engine::AudioClip* last = nullptr;
  // 2400 frames are forty seconds. Three passages at about twelve seconds take some 36, which
  // leaves around four to see that the talk stops and does not begin again.
  for (int frame = 0; frame < 40 * 60; ++frame) {
    Frames(1);
    // A text is noted when it differs from the last one. Had the talk gone on to play from the
    // first passage again, a fourth text would follow and the comparison below would fail.
    if (shown.empty() || shown.back() != panel->phraseText->text) {
      shown.push_back(panel->phraseText->text);
      asked.push_back(engine::Time::time());
    }
    // A passage's clip is handed to the channel as its sound starts.
    if (const auto* clip = Voice().clip.get(); clip && clip != last) {
      // The clip changes once for each passage, so this list grows to three, and the size is also
      // the number of the passage now sounding.
      starts.push_back(engine::Time::time());
      last = clip;
      EXPECT_TRUE(platform::ScreenAwake::IsKeptAwake()) << "passage " << starts.size();
    }
    // One reading for each passage: the second condition closes as soon as the list has caught up
    // with the starts. Half a second gives the ring time to be set for the new passage.
    if (!starts.empty() && engine::Time::time() - starts.back() > 0.5 && rings.size() < starts.size()) {
      rings.push_back(panel->voiceProgress->Progress());
    }
  }
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(shown, (std::vector<std::string>{"en_t passage 0", "en_t passage 1", "en_t passage 2"}));
  EXPECT_FALSE(app::PanelsWrapper::Instance->gameObject()->GetComponentInChildren<app::PsychologistInfoPanel>())
      << "the information panel closed itself";
  // The recording's own length: ten seconds and the encoder's few milliseconds.
  const double length = Voice().clip->length();
  // The real length is used from here on, because the few milliseconds over ten seconds would be
  // more than the half frame allowed below.
  ASSERT_NEAR(length, 10, 0.1);
  constexpr double Frame = 1.0 / 60;
  for (int next = 1; next < 3; ++next) {
    SCOPED_TRACE("passage " + std::to_string(next));
    // Events are seen at frame ends, so the wait may look half a frame short or one and a half
    // long: about 8 ms below and 25 ms above the recording's length plus two seconds.
    EXPECT_GE(asked[next] - starts[next - 1], length + 2 - Frame / 2) << "the passage and the 2 s pause";
    EXPECT_LE(asked[next] - starts[next - 1], length + 2 + Frame * 1.5);
    // Wider than the two checks above, since it also holds the loading of the next file and the
    // recording's extra milliseconds.
    EXPECT_NEAR(starts[next] - starts[next - 1], 12, 0.1) << "with the time a file takes to start";
  }
  // The ring starts at zero and shows the passages already finished, so the third passage stands
  // at two steps and not three.
  const float step = panel->voiceProgress->dS;
  EXPECT_EQ(rings, (std::vector<float>{0, step, 2 * step})) << "the ring a step further with each passage";

  // After the last passage and its pause: back at the first, paused, the screen free to sleep.
  EXPECT_EQ(panel->currentPhraseIndex, 0);
  // The button's active state has to follow isPlay, or the picture would offer the wrong action.
  EXPECT_FALSE(panel->isPlay);
  EXPECT_FALSE(panel->PlayButton->active);
  EXPECT_FALSE(platform::ScreenAwake::IsKeptAwake());
  EXPECT_TRUE(panel->gameObject()->ActiveInHierarchy()) << "the panel stays open";
}

TEST_F(TalksTest, NextOnTheLastAndPreviousOnTheFirstReplayItAndBothPlayFromPause) {
  struct Case {
    const char* what;
    int from;
    bool paused;
    bool next;
    int expected;
  };
  // Each row gives the passage to start from, whether it is paused first, the button and the
  // expected index. The index stops at both ends: next on 2 stays at 2 and previous on 0 stays at
  // 0. From pause, next on 0 gives 1 and the talk plays.
  const Case cases[] = {
      {"next on the last", 2, false, true, 2},   {"previous on the first", 0, false, false, 0},
      {"next in the middle", 1, false, true, 2}, {"previous in the middle", 1, false, false, 0},
      {"next from pause", 0, true, true, 1},     {"previous from pause on the first", 0, true, false, 0},
  };
  Start({Talk("en_t", 3)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* panel = Listen();
    ASSERT_NE(panel, nullptr);
    // The panel opens on passage 0, so the starting index is reached by as many clicks, with no
    // frames between them.
    for (int i = 0; i < c.from; ++i) panel->NextButton->Click();
    std::vector<double> starts;
    RunNoting(1, starts);
    ASSERT_EQ(panel->currentPhraseIndex, c.from);
    if (c.paused) {
      panel->PlayButton->button->Click();
      Frames(2);
      ASSERT_FALSE(panel->isPlay);
      ASSERT_FALSE(Voice().isPlaying());
    }
    // Emptying the list also makes RunNoting forget the last clip. If the old passage went on for
    // a frame after the click, it would be counted beside the new one and give two.
    starts.clear();
    (c.next ? panel->NextButton : panel->PrevButton)->Click();
    RunNoting(1, starts);
    // One start is wanted in every row, also where the index does not move: a click at either end
    // replays the passage and is not ignored.
    EXPECT_EQ(panel->currentPhraseIndex, c.expected);
    EXPECT_EQ(starts.size(), 1u) << "the passage starts again from its beginning";
    EXPECT_EQ(panel->phraseText->text, "en_t passage " + std::to_string(c.expected));
    EXPECT_TRUE(panel->isPlay);
    EXPECT_TRUE(panel->PlayButton->active);
    // All rows share one scene, so the panel has to be gone before the next Listen searches for
    // one, or that search could return this old panel.
    panel->HidePanel();
    Seconds(0.6);
  }
}

// Pause does not hold a position within the passage. The index stays, and play starts the same
// passage anew.
TEST_F(TalksTest, PauseStopsThePassageAndPlayStartsItAgainFromItsBeginning) {
  Start({Talk("en_t", 3)});
  auto* panel = Listen();
  ASSERT_NE(panel, nullptr);
  std::vector<double> starts;
  RunNoting(1, starts);
  panel->NextButton->Click();
  // Five seconds are well within the twelve a passage takes, so the second start can come from the
  // click alone.
  RunNoting(5, starts);
  panel->PlayButton->button->Click();
  Frames(2);
  EXPECT_FALSE(Voice().isPlaying());
  EXPECT_FALSE(platform::ScreenAwake::IsKeptAwake());
  // Longer than a passage and its pause together, so a wait that ran on behind the pause would
  // have started passage 2 by now.
  RunNoting(20, starts);
  EXPECT_EQ(starts.size(), 2u) << "nothing plays while paused";
  panel->PlayButton->button->Click();
  // The list is not emptied before this, so the clip from before the pause is still remembered. A
  // third entry therefore means a newly loaded clip, not the old one resumed.
  RunNoting(1, starts);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(panel->currentPhraseIndex, 1);
  EXPECT_TRUE(platform::ScreenAwake::IsKeptAwake());
}

// The event is raised by hand, so no departure is needed and the index can be chosen. Five
// passages keep 3 away from the last one.
TEST_F(TalksTest, WakingUpWhilePlayingContinuesWithThePassageThePlayerReports) {
  Start({Talk("en_t", 5)});
  auto* panel = Listen();
  ASSERT_NE(panel, nullptr);
  std::vector<double> starts;
  RunNoting(1, starts);
  app::SoundsController::OnWakeUp.Invoke(3);
  RunNoting(1, starts);
  EXPECT_EQ(panel->currentPhraseIndex, 3);
  EXPECT_EQ(panel->phraseText->text, "en_t passage 3");
  // One start before the wake-up and one after it: the talk jumps to passage 3 without sounding
  // those in between.
  EXPECT_EQ(starts.size(), 2u);

  panel->PlayButton->button->Click();
  Frames(2);
  // Index 1 differs from the current 3, so a paused panel that followed the event would show it.
  app::SoundsController::OnWakeUp.Invoke(1);
  RunNoting(1, starts);
  EXPECT_EQ(panel->currentPhraseIndex, 3) << "a paused talk stays where it was";
  EXPECT_FALSE(panel->isPlay);
}

TEST_F(TalksTest, ClosingCountsAnExitStopsTheTalkAndItsMusicAndMayOfferARating) {
  Start({Talk("en_t", 3)});
  // Two exits are on record, so this close is the third, at which the rating is offered.
  app::PrefsService::CategoryExitCount.Set(2);
  auto* panel = Listen();
  ASSERT_NE(panel, nullptr);
  std::vector<double> starts;
  RunNoting(1, starts);
  ASSERT_TRUE(app::MusicManager::Instance->IsInCategory) << "the talk's background music";
  app::PanelFrame::CloseButton(*panel->gameObject())->Click();
  // Two frames are far too few for the fade-out. The sound, the music and the screen lock have to
  // be released at the click and not when the panel disappears.
  Frames(2);
  EXPECT_EQ(app::PrefsService::CategoryExitCount.Get(), 3);
  EXPECT_FALSE(Voice().isPlaying());
  EXPECT_FALSE(platform::ScreenAwake::IsKeptAwake());
  EXPECT_FALSE(app::MusicManager::Instance->IsInCategory);
  // The last child was added last and lies on top of the others.
  EXPECT_EQ(app::PanelsWrapper::Instance->gameObject()->Children().back()->Name(), "RateUsPanel")
      << "every third exit offers a rating";
  // Time for the panel to fade out; after that it is removed from the tree, not just hidden.
  Seconds(1);
  EXPECT_FALSE(app::PagePanelsWrapper::Instance->gameObject()->GetComponentInChildren<PsychologistListeningPanel>());
}

// The second of two cards is opened, so a panel that filled itself from the first talk would show
// the wrong name, text and voice.
TEST_F(TalksTest, InformationPanelShowsTheTalkAndKeepsTheChosenVoiceForTheListening) {
  Start({Talk("en_a", 2), Talk("en_b", 2)});
  auto* info = OpenInfo(1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->title->text, "Talk en_b");
  EXPECT_EQ(info->description->text, "About en_b");
  EXPECT_EQ(info->session->text, "12 min");
  EXPECT_EQ(info->voiceBlock->VoiceObject.id, "en_b_laura") << "the talk's default voice";

  auto* selector = info->OpenVoiceChoice();
  ASSERT_NE(selector, nullptr);
  Seconds(0.6);
  std::vector<app::VoiceBlock*> offered;
  selector->gameObject()->GetComponentsInChildren(offered);
  // One block for Laura and one for James. A user's own recordings are not offered for a talk, so
  // a third block would be wrong.
  ASSERT_EQ(offered.size(), 2u) << "the talk's voices and no own voice";
  selector->OnVoiceSelected(info->currentCategory.voices[1]);
  // The second argument is the value returned when nothing is stored. Since it is Laura, getting
  // James proves that the choice was saved.
  EXPECT_EQ(app::PrefsService::GetCategoryVoice("en_b", "en_b_laura"), "en_b_james");
  EXPECT_EQ(info->voiceBlock->VoiceObject.id, "en_b_james");

  info->startButton->Click();
  Seconds(0.6);
  auto* panel = app::PagePanelsWrapper::Instance->gameObject()->GetComponentInChildren<PsychologistListeningPanel>();
  ASSERT_NE(panel, nullptr);
  // The listening panel is a different object, opened after the choice, so the voice has to reach
  // it from what the information panel kept.
  EXPECT_EQ(panel->VoiceImage->VoiceObject.id, "en_b_james");
  std::vector<double> starts;
  RunNoting(1, starts);
  const auto* player = &app::SoundsController::Instance->CategoryId();
  EXPECT_EQ(*player, "en_b");
  EXPECT_EQ(starts.size(), 1u) << "the chosen voice's files play";
}

// A talk's name heads both of its panels; a long one keeps inside the title band instead of spilling
// over the band's top and the picture below.
TEST_F(TalksTest, ALongTalkNameKeepsInsideTheTitleBandOfBothPanels) {
  auto talk = Talk("ru_critic", 1);
  talk.name =
      "\u041f\u043e\u0434\u0440\u0443\u0436\u0438\u0442\u044c\u0441\u044f \u0441 "
      "\u0432\u043d\u0443\u0442\u0440\u0435\u043d\u043d\u0438\u043c "
      "\u043a\u0440\u0438\u0442\u0438\u043a\u043e\u043c";
  Start({talk});
  // The wrap width passed on is the band's width, or 0 for a title that does not wrap. A wrapped
  // name mostly fails by its height, since each further line adds to it, and an unwrapped one by
  // its width, so both are checked.
  const auto fits = [](const engine::Text* title) {
    const auto band = engine::Layout::CanvasRectOf(*title->gameObject());
    const auto size = engine::MeasureText(title->text, title->fontSize, title->wrap ? band.width : 0);
    EXPECT_LE(size.x, band.width) << title->text << " at " << title->fontSize;
    EXPECT_LE(size.y, band.height) << title->text << " at " << title->fontSize;
  };
  auto* info = OpenInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->title->text, talk.name);
  fits(info->title);
  // Listen goes through the Mentor page again, so the title is measured on a listening panel
  // opened in the usual way.
  auto* panel = Listen();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->categoryName->text, talk.name);
  fits(panel->categoryName);
}

// ---- the talk list and its pictures alone

class TalkListTest : public apptest::SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    app::DataService::Instance = &registry;
  }
  void TearDown() override {
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }
  app::DataService registry;
};

// Every case loads a scene of its own, built by hand with the list, its loading sign and the empty
// message. The pointers are set again in each round, since those of the last scene are gone.
TEST_F(TalkListTest, CardsAllOrAPreviewInStoredOrderAfterTwoSecondsAndTheEmptyMessage) {
  struct Case {
    bool showAll;
    int talks;
    int cards;
  };
  // The preview ends at four cards: ten talks give four, three give three. With showAll all ten
  // appear. Without talks there is no card and the message is shown.
  for (const Case c : {Case{false, 10, 4}, Case{false, 3, 3}, Case{true, 10, 10}, Case{false, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.talks) + " talks, showAll " + std::to_string(c.showAll));
    std::vector<app::Category> talks;
    for (int i = 0; i < c.talks; ++i) talks.push_back(Talk("en_" + std::to_string(i), 1));
    // Stored before the scene loads, so that the list finds them when it starts.
    registry.set_psychology(talks);
    app::PsychologyCategoriesList* list = nullptr;
    engine::GameObject* empty = nullptr;
    engine::GameObject* loading = nullptr;
    Load([&](engine::Scene& scene) {
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      auto* object = canvas->AddChild("List");
      object->rect = engine::RectTransform::Stretch();
      list = object->AddComponent<app::PsychologyCategoriesList>();
      // The list makes its cards from this template, which has to be assigned before the wait is
      // over.
      list->categoryItem = app::PsychologyItem::Template();
      list->showAll = c.showAll;
      loading = canvas->AddChild("Loading");
      list->LoadingBar = loading;
      empty = canvas->AddChild("Empty");
      // The component sits on the very object it shows and hides.
      empty->AddComponent<app::PsychologyEmptyMessage>()->message = empty;
      scene.AddRoot(std::move(canvas));
    });
    // 1.9 and then 0.2 seconds lie on either side of the two-second wait, so a list that fills too
    // early fails as well as one that fills too late.
    Seconds(1.9);
    EXPECT_TRUE(list->gameObject()->Children().empty()) << "no card before two seconds";
    Seconds(0.2);
    std::vector<app::PsychologyItem*> cards;
    list->gameObject()->GetComponentsInChildren(cards);
    ASSERT_EQ(static_cast<int>(cards.size()), c.cards);
    for (int i = 0; i < c.cards; ++i) EXPECT_EQ(cards[i]->Title->text, "Talk en_" + std::to_string(i));
    EXPECT_TRUE(list->isInitialized);
    // The loading sign has to go in the empty case too, or it would stay on screen beside the
    // message.
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_EQ(empty->ActiveSelf(), c.talks == 0);
  }
}

// No scene is loaded: the component is used directly, and its picture and icons are set by hand.
TEST(PsychologyImageTest, AnIndexOutsideThePicturesLeavesThePictureAsItWas) {
  auto object = engine::GameObject::Create("Picture");
  auto* image = object->AddComponent<engine::Image>();
  auto* picture = object->AddComponent<app::PsychologyImage>();
  picture->iconImage = image;
  picture->icons = {"a.jpg", "b.jpg"};
  // The second picture is chosen first, so that falling back to the first one would be noticed.
  picture->SetImage(1);
  EXPECT_EQ(image->source, "b.jpg");
  // 2 is the first index past the two pictures and -1 lies below them, so both limits are tried.
  for (int outside : {2, -1}) {
    picture->SetImage(outside);
    EXPECT_EQ(image->source, "b.jpg") << outside;
  }
  for (const auto& file : app::PsychologyImage::DefaultIcons()) {
    // file_size throws when the file does not exist, so a missing picture fails here as surely as
    // an empty one.
    EXPECT_TRUE(std::filesystem::file_size(file) > 0) << file << ": drawn at build time";
  }
}

// ---- the listener counter against the stand-in server

class OnlineListenersTest : public apptest::SceneTestFixture {
 protected:
  // One server process serves all tests of this class, started with the token the app itself
  // sends. What one test posts is still there for the next, which is why SetUp clears it.
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    savedBaseUrl_ = app::Requester::apiProdBaseUrl;
    app::Requester::apiProdBaseUrl = server_->AppUrl();
    app::DataService::Instance = &registry;
    // Both lists are emptied before each test: the actions, since they make up the count, and the
    // faults, since one left behind would keep failing the requests. Each call is awaited, so the
    // test begins after the server has answered.
    Await(app::Requester::Send(server_->AppUrl() + "/__actions", app::FormData{}, "DELETE"));
    Await(app::Requester::Send(server_->AppUrl() + "/__faults", app::FormData{}, "DELETE"));
  }
  void TearDown() override {
    // The address is a static that other test classes read too, so it goes back to its old value.
    app::Requester::apiProdBaseUrl = savedBaseUrl_;
    app::DataService::Instance = nullptr;
    SceneTestFixture::TearDown();
  }

  static void ListeningStarted(const std::string& session) {
    // Every session id adds one listener to the count, so a test posts as many different ids as it
    // wants to see.
    Await(app::Requester::Send(server_->AppUrl() + "/api/actionLog/",
                               app::FormData{{"session_id", session}, {"action_log_type_id", "11"}}, "POST"));
  }

  app::OnlineListeners* StartCounter() {
    app::OnlineListeners* counter = nullptr;
    Load([&](engine::Scene& scene) {
      auto canvas = engine::GameObject::Create("Canvas");
      canvas->rect = engine::RectTransform::Stretch();
      canvas->AddComponent<engine::Canvas>();
      auto* object = canvas->AddChild("OnlineListeners");
      counter = object->AddComponent<app::OnlineListeners>();
      // The figure lies on a child of the object that carries the component. Hiding the block
      // leaves the component running, so it can ask again and bring the figure back.
      auto* block = object->AddChild("Counter");
      counter->block = block;
      counter->counter = block->AddComponent<engine::Text>("");
      scene.AddRoot(std::move(canvas));
    });
    return counter;
  }

  // Frames until the counter has an answer to go toward, or a failure hid it.
  static void FramesUntil(const std::function<bool()>& done) {
    // The server answers in real time while frames run in virtual time. So each frame gives the
    // network a moment, and the limit of ten seconds is taken from the steady clock. Running out
    // of time is not reported here; the caller's next check shows it.
    engine::Engine::Instance().networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) Frames(1);
  }

  static inline apptest::SuiteServer server_;
  std::string savedBaseUrl_;
  app::DataService registry;
};

TEST_F(OnlineListenersTest, ShowsTheServersCountAndDriftsTowardTheNextOneByOneAFrame) {
  // Posted before the counter exists, so its first answer is 2. That figure appears at once and is
  // not counted up from zero.
  for (const char* session : {"a", "b"}) ListeningStarted(session);
  auto* counter = StartCounter();
  FramesUntil([&] { return counter->Target().has_value(); });
  EXPECT_EQ(counter->counter->text, "2");
  EXPECT_TRUE(counter->block->ActiveSelf());

  for (const char* session : {"c", "d", "e"}) ListeningStarted(session);
  FramesUntil([&] { return counter->Target() == 5; });
  // On the frame that brings the 5 the figure has already moved from 2 to 3. The four frames after
  // it give 4, 5, 5 and 5: it stops at the target and does not pass it.
  std::vector<std::string> shown{counter->counter->text};
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    shown.push_back(counter->counter->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "4", "5", "5", "5"})) << "one step a frame, then still";
}

// The words follow the figure at one gap, as it gains a digit; not the fixed place a short one leaves wide.
TEST_F(OnlineListenersTest, TheLabelFollowsTheFigureAsItGainsADigit) {
  ListeningStarted("a");
  auto* counter = StartCounter();
  // The figure's left edge is at 18, which is the 18 subtracted in the gap below.
  counter->counter->gameObject()->rect = engine::RectTransform{{0, 0}, {0, 1}, {0, 0.5f}, {18, 0}, {66, 0}};
  auto* label = counter->block->AddChild("Label");
  // The label starts at 70, a fixed place that is too far to the right for a single digit; the
  // counter has to move it.
  label->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {70, 0}, {0, 0}};
  counter->label = label->AddComponent<engine::Text>("people are listening with you");
  const auto gap = [&] {
    // The label's left edge less the figure's right edge, which is 18 plus the measured width of
    // the text now shown.
    return label->rect->offsetMin.x - 18 - engine::MeasureText(counter->counter->text, counter->counter->fontSize, 0).x;
  };
  FramesUntil([&] { return counter->Target().has_value(); });
  ASSERT_EQ(counter->counter->text, "1");
  EXPECT_FLOAT_EQ(gap(), app::OnlineListeners::LabelGap);
  const float oneDigit = label->rect->offsetMin.x;

  // One session and eleven more make twelve. The wait is for the text and not for the target,
  // because the figure climbs by one a frame and reaches two digits later than the target does.
  for (int i = 0; i < 11; ++i) ListeningStarted("s" + std::to_string(i));
  FramesUntil([&] { return counter->counter->text == "12"; });
  ASSERT_EQ(counter->counter->text, "12");
  EXPECT_FLOAT_EQ(gap(), app::OnlineListeners::LabelGap);
  // With an equal gap on both occasions, the label has to stand further right by the width gained.
  EXPECT_GT(label->rect->offsetMin.x, oneDigit);
}

// A counter opened long after the start asks once, then once a period, however far behind its
// first due time lies: the count is a request to the server, not a local figure.
TEST_F(OnlineListenersTest, OpenedLateItAsksOnceAPeriodWithoutCatchingUp) {
  // Two minutes pass before the counter exists. Had it made up for every period since the start,
  // it would send some two dozen requests at once.
  Seconds(120);
  const auto asked = [] {
    int count = 0;
    for (const auto& line : server_->RequestLogLines())
      count += line.find("/api/actionLog/listeners") != std::string::npos;
    return count;
  };
  // The log runs on over the whole suite, so the tests compare a difference and not the total.
  const int before = asked();
  auto* counter = StartCounter();
  FramesUntil([&] { return counter->Target().has_value(); });
  // A second is less than the period of five, so a further request within it would be one too
  // many.
  Seconds(1);
  EXPECT_EQ(asked() - before, 1);
  // Ten more seconds hold two periods, which makes three requests with the first.
  Seconds(10);
  EXPECT_EQ(asked() - before, 3) << "one more every five seconds";
}

TEST_F(OnlineListenersTest, HiddenWhenTheCountCannotBeHadAndWhenOffline) {
  ListeningStarted("a");
  auto* counter = StartCounter();
  FramesUntil([&] { return counter->Target().has_value(); });
  ASSERT_TRUE(counter->block->ActiveSelf());
  // The listener request now gets status 500. The app's address stays the same, so the counter
  // meets the failure in its normal round.
  Await(app::Requester::Send(server_->AppUrl() + "/__faults", "app:/api/actionLog/listeners=status:500", "POST"));
  // A failure clears the target, and the figure is hidden instead of keeping the old number on
  // screen.
  FramesUntil([&] { return !counter->Target().has_value(); });
  EXPECT_FALSE(counter->block->ActiveSelf()) << "a failed answer hides the figure";
  Await(app::Requester::Send(server_->AppUrl() + "/__faults", app::FormData{}, "DELETE"));
  FramesUntil([&] { return counter->Target().has_value(); });
  EXPECT_TRUE(counter->block->ActiveSelf()) << "and the next answer brings it back";

  // Set before the next counter is created, so that it is offline from its first frame.
  registry.SetOfflineMode();
  const auto mark = server_->RequestLogLines().size();
  auto* offline = StartCounter();
  // Online, twelve seconds would hold the first request and two more, so silence here is not a
  // matter of too short a wait.
  Seconds(12);
  EXPECT_FALSE(offline->block->ActiveSelf());
  // The log is read from the mark on, since the requests of the first half are still in it.
  for (std::size_t i = mark; i < server_->RequestLogLines().size(); ++i) {
    EXPECT_EQ(server_->RequestLogLines()[i].find("/listeners"), std::string::npos) << "offline nothing is asked";
  }
}

}  // namespace
