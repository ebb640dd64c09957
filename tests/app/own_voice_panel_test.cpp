// The phrase edit panel's recording in the real main scene: a take that holds
// no sound (the dummy driver's microphone hears silence) and, on SDL's disk
// driver in a process of its own (see CMakeLists.txt), takes of a fed tone
// ended by the save button or by their length.
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/audio/sounds_controller.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/requester.h"
#include "app/ownphrases/ai_panel.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/ownphrases/my_phrases_menu.h"
#include "app/ownphrases/my_phrases_page.h"
#include "app/ownphrases/sav_wav.h"
#include "app/pages/affirmations_page.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/paged_scroll_view.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"
#include "platform/microphone.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::MyPhrasesData;
using app::MyPhrasesEditPanel;

// Samples per second of a recording. The tests measure takes in it: Rate / 2 is half a second, 15
// * Rate fifteen seconds.
constexpr int Rate = MyPhrasesEditPanel::RecordingFrequency;

// Builds the whole main scene for each test, opens the edit panel as the menu does and works its
// buttons. The server is shared by the suite, while scene, registry and user record are new each
// time. Panel steps advance by frames, but the microphone advances by real time, so waiting for
// sound needs FramesUntil and not a number of frames.
class OwnVoicePanelTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() { server_.Start({"--token", app::BaseUrls::apiToken}); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    savedBaseUrl_ = app::Requester::apiProdBaseUrl;
    // A static address, so the old one is kept in savedBaseUrl_ and put back in TearDown.
    app::Requester::apiProdBaseUrl = server_->AppUrl();
    app::PrefsService::SetLanguage("en");
    app::DataService::Instance = &registry;
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(app::AppUserSettings{}));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(2);
    // The phrases page has to be the current one before the panel is opened; the frames after it
    // give the change of page time to finish.
    app::AffirmationsPage::Instance->pager->GoToPageForce(app::AiPanel::MyPhrasesPageIndex);
    Frames(30);
  }
  void TearDown() override {
    app::Requester::apiProdBaseUrl = savedBaseUrl_;
    SceneTestFixture::TearDown();
    app::DataService::Instance = nullptr;
  }

  // A new phrase's edit panel with its text typed.
  static MyPhrasesEditPanel& OpenNewPhrase(const std::string& text) {
    app::MyPhrasesMenu::OnOpenEditPanelButtonClick.Invoke();
    Frames(30);
    auto* object = engine::SceneManager::Find("//MyPhrasesEditPanel");
    // ASSERT_NE can't be used in a function that returns a value. This records the failure before
    // the pointer is used.
    EXPECT_NE(object, nullptr);
    auto& panel = *object->GetComponent<MyPhrasesEditPanel>();
    panel.phraseInput->SetText(text);
    return panel;
  }
  // Frames, each after a little real time, until the condition holds: the microphone runs in real time.
  static bool FramesUntil(const std::function<bool()>& condition, double seconds) {
    // A steady clock, so the limit holds whatever is done to the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested first: if it already holds, no frame is run, and it is preferred
    // over a deadline that passed at the same moment.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Frames(1);
    }
    return true;
  }
  // Length of the take so far. Asking doesn't end the capture, so it can be polled, and it
  // compares directly with Rate.
  static std::size_t Heard() { return platform::Microphone::Take().Frames(); }
  static std::string StoredRecording() {
    const auto& phrases = MyPhrasesData::GetPhraseItems();
    // With no phrase stored there is no front element to take; the empty path then makes the
    // test's file checks fail in the ordinary way.
    return phrases.empty() ? std::string() : MyPhrasesData::GetMyVoicePath(phrases.front());
  }

  static inline apptest::SuiteServer server_;
  std::string savedBaseUrl_;
  app::DataService registry;
};

TEST_F(OwnVoicePanelTest, ATakeWithoutAnySoundIsNotKeptAndThePanelSaysSo) {
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && std::string(driver) == "disk") {
    GTEST_SKIP() << "the dummy driver's microphone hears silence";
  }
  auto& panel = OpenNewPhrase("I am heard.");
  ASSERT_TRUE(panel.RecordToolbar->ActiveSelf()) << "the desktop permits the microphone at once";
  EXPECT_TRUE(panel.PlayButton->disabled);
  panel.RecordButton->button->Click();
  Frames(1);
  ASSERT_TRUE(panel.RecordButton->active) << "the record button lights while capturing";
  // Waits for more than half a second of captured samples, so the take is dropped for its silence
  // and not for being empty.
  ASSERT_TRUE(FramesUntil([] { return Heard() > Rate / 2; }, 10));
  panel.RecordButton->button->Click();
  Frames(1);
  EXPECT_FALSE(panel.RecordButton->active);
  // Stopping discards the silent take at once, before any save, which is why the play button stays
  // disabled.
  EXPECT_EQ(panel.clip, nullptr);
  EXPECT_TRUE(panel.PlayButton->disabled);
  EXPECT_TRUE(panel.NothingHeardNotice->ActiveSelf());

  panel.SaveButton->Click();
  Frames(30);
  ASSERT_EQ(MyPhrasesData::GetPhraseItems().size(), 1u) << "the phrase itself is saved";
  // Saving the phrase doesn't depend on a recording: the text is stored and no file is made for
  // it.
  EXPECT_FALSE(engine::FileExists(StoredRecording())) << "no recording written";
}

class OwnVoicePanelMicrophoneTest : public OwnVoicePanelTest {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Checked before the base SetUp, so under another driver no scene is built.
    if (!driver || std::string(driver) != "disk") GTEST_SKIP() << "runs on the disk driver only";
    OwnVoicePanelTest::SetUp();
  }
  // What the microphone hears: a tone of the given length, then silence.
  void Feed(double seconds) {
    std::vector<float> tone(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t i = 0; i < tone.size(); ++i) {
      // The phase of 0.3 makes the first sample about 0.12 instead of 0, so the tone is audible
      // from its very start and trimming has no quiet edge to take away there.
      tone[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * 330.0 * static_cast<double>(i) / Rate + 0.3));
    }
    const std::string path = engine::JoinPath(folder, "microphone.raw");
    // Raw 32-bit floats without a header, 4 bytes a sample. The stream is a temporary and closes
    // at the end of the statement, so the file is complete before its path is handed on.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * 4));
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  }
};

TEST_F(OwnVoicePanelMicrophoneTest, SavingDuringATakeEndsAndTrimsItBeforeItIsWritten) {
  Feed(1);
  auto& panel = OpenNewPhrase("I speak.");
  panel.RecordButton->button->Click();
  Frames(1);
  ASSERT_TRUE(panel.IsRecording());
  // Two seconds are heard while only one holds tone, so the take ends in about a second of silence
  // that has to be trimmed.
  ASSERT_TRUE(FramesUntil([] { return Heard() >= 2 * Rate; }, 30));
  // Saves with the take still running: the panel has to stop the microphone, trim and write, in
  // that order.
  panel.SaveButton->Click();
  Frames(30);
  EXPECT_FALSE(platform::Microphone::IsRecording(panel.currentMike.value_or("")));
  const auto wav = engine::TryReadFile(StoredRecording());
  ASSERT_TRUE(wav.has_value()) << "the take is the phrase's recording";
  // The file holds 16-bit samples after its header, so two bytes make one sample.
  const double samples = static_cast<double>(wav->size() - app::SavWav::HeaderSize) / 2;
  // The trimmed end may miss the tone's end by up to 1024 samples either way.
  EXPECT_NEAR(samples, Rate, 1024) << "the second of tone, the silence after it trimmed";
}

TEST_F(OwnVoicePanelMicrophoneTest, ATakeLeftToRunStopsByItselfAtFifteenSecondsAndPlaysBack) {
  // Longer than the limit of fifteen seconds, so the tone never ends within the take and there is
  // no silence to trim.
  Feed(20);
  auto& panel = OpenNewPhrase("I speak long.");
  panel.RecordButton->button->Click();
  Frames(1);
  ASSERT_TRUE(panel.RecordButton->active);
  // Fifteen seconds of sound take as long in real time; the limit of 60 leaves room for a slow
  // machine.
  ASSERT_TRUE(FramesUntil([&] { return !panel.RecordButton->active; }, 60)) << "stopped by itself";
  ASSERT_NE(panel.clip, nullptr);
  EXPECT_EQ(panel.clip->samples().Frames(), static_cast<std::size_t>(15 * Rate));
  EXPECT_FALSE(panel.PlayButton->disabled);

  auto* voice = app::SoundsController::Instance->voiceSource;
  panel.PlayButton->button->Click();
  Frames(1);
  EXPECT_TRUE(panel.PlayButton->active);
  EXPECT_TRUE(voice->isPlaying()) << "the take plays";
  // The same button starts and stops the playback, and its lit state follows the voice source.
  panel.PlayButton->button->Click();
  Frames(1);
  EXPECT_FALSE(voice->isPlaying()) << "play again stops it";
  EXPECT_FALSE(panel.PlayButton->active);

  panel.SaveButton->Click();
  Frames(30);
  const auto wav = engine::TryReadFile(StoredRecording());
  ASSERT_TRUE(wav.has_value());
  // Two bytes for each of the 15 * Rate samples plus the header: neither the limit nor the
  // trimming has cost a sample.
  EXPECT_EQ(wav->size(), app::SavWav::HeaderSize + 2u * 15 * Rate) << "kept whole";
}

}  // namespace
