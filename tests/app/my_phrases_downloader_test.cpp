// Own phrases voiced by the real stand-in server: what is sent, the archive
// unpacked into the identity's voice folder, the listening it starts, and the
// cancellations that start nothing.
#include "app/ownphrases/my_phrases_downloader.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/audio/voice_download_manager.h"
#include "app/content/base_urls.h"
#include "app/content/data_service.h"
#include "app/net/requester.h"
#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/files/files.h"
#include "engine/net/http_client.h"
#include "engine/util/json_record.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

using app::MyPhraseItem;
using app::MyPhrasesData;
using app::MyPhrasesDownloader;
using app::MyPhrasesManager;

constexpr const char* Voice = "en_allison";
// An identity whose archives the server hands out slowly, so a test can cancel the download.
constexpr const char* SlowIdentity = "slow-user";

// Runs the downloader inside the real main scene against one server shared by the suite.
// StartScene stores the phrases and records each listening start in the started fields, which the
// tests then check.
class MyPhrasesDownloaderTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() {
    // The fault is tied to a path holding SlowIdentity, so a test has to start its scene under
    // that identity to get the held-back archive.
    server_.Start({"--token", app::BaseUrls::apiToken, "--fault",
                   std::string("app:/api/voices/userPhrases/") + SlowIdentity + "/=delay:4"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    // The base URL is a static that outlives the test, so the old value is kept here for TearDown
    // to put back.
    savedBaseUrl_ = app::Requester::apiProdBaseUrl;
    app::Requester::apiProdBaseUrl = server_->AppUrl();
    app::PrefsService::SetLanguage("en");
    registry.set_voices({{Voice, "Allison", "allison"}, {"en_james", "James", "james"}});
    app::DataService::Instance = &registry;
    MyPhrasesData::currentPhrasesToListening.reset();
  }
  void TearDown() override {
    app::Requester::apiProdBaseUrl = savedBaseUrl_;
    MyPhrasesData::currentPhrasesToListening.reset();
    SceneTestFixture::TearDown();
    // The pointer is cleared after the base teardown, so code running there can still reach the
    // registry. It must not outlive the fixture, which owns the registry as a member.
    app::DataService::Instance = nullptr;
  }

  void StartScene(const std::vector<std::string>& texts, const std::string& identity = "") {
    app::AppUserSettings stored;
    stored.inner_user_id = identity;
    app::MyPhrasesContainer container{"en", {}, {}};
    for (std::size_t i = 0; i < texts.size(); ++i)
      container.phraseItems.push_back({"p" + std::to_string(i), texts[i], "", true});
    stored.user_phrases.push_back(container);
    // The record has to be in the preferences before Load creates the settings manager and the
    // main scene.
    app::PrefsService::AppUserSettings.Set(engine::ToJsonText(stored));
    Load([](engine::Scene& scene) {
      scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))->AddComponent<app::AppUserSettingsManager>();
      app::BuildMainScene(scene);
    });
    Frames(2);
    // The subscription is held in a member so that it lasts beyond this helper, for the whole test
    // body.
    listening_ = MyPhrasesManager::OnMyPhrasesListeningStart.Subscribe([this](const std::vector<std::string>& texts,
                                                                              const std::vector<std::string>& paths,
                                                                              const std::vector<std::string>&) {
      startedTexts = texts;
      startedPaths = paths;
      ++started;
    });
  }
  // Runs frames with the network until done holds or the guard passes.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    engine::Engine::Instance().networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first frame, so one that already holds costs no frames.
    // The deadline uses the steady clock and is looked at after a failed check.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }
  // The loading overlay while it is up.
  static app::LoadingPanel* Overlay() {
    auto* object = engine::SceneManager::Find("//LoadingPanel");
    // An object already marked destroyed counts as no overlay, even if the lookup still finds it.
    return object && !object->IsDestroyed() ? object->GetComponent<app::LoadingPanel>() : nullptr;
  }
  static nlohmann::json Voicing() {
    return nlohmann::json::parse(Await(app::Requester::GetData(server_->AppUrl() + "/__voicing")));
  }
  static std::string VoicedFile(const std::string& text) {
    // The file name comes from the text, not from the phrase id, so equal texts lead to one path.
    // The result is dereferenced unchecked: pass a text that has a file name.
    return engine::JoinPath(MyPhrasesDownloader::GetCurrentPath(Voice, true),
                            *MyPhrasesData::VoicedFileName(text, ".mp3"));
  }

  static inline apptest::SuiteServer server_;
  std::string savedBaseUrl_;
  app::DataService registry;
  engine::Subscription listening_;
  std::vector<std::string> startedTexts;
  std::vector<std::string> startedPaths;
  // A counter rather than a flag, so a test can tell one start from two.
  int started = 0;
};

TEST_F(MyPhrasesDownloaderTest, TwoPhrasesOfOneTextAreSentTwiceAndYieldOneFileThenNothingIsSentAgain) {
  StartScene({"I rest.", "I am calm.", "I rest."});
  // Set by hand because the post data is read here before a download start has been raised.
  MyPhrasesDownloader::Instance->currentVoiceId = Voice;
  std::vector<std::string> sent;
  for (const auto& [name, value] : MyPhrasesDownloader::Instance->GetPhrasesRequestPostData()) {
    if (name == "phrases[]") sent.push_back(value);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"I rest.", "I am calm.", "I rest."})) << "every missing phrase, in order";

  MyPhrasesDownloader::OnVoicesDownloadStart.Invoke(Voice);
  ASSERT_TRUE(RunUntil([&] { return started > 0; }));
  EXPECT_EQ(startedTexts, (std::vector<std::string>{"I rest.", "I am calm.", "I rest."}));
  EXPECT_EQ(startedPaths[0], startedPaths[2]) << "one file for one text";
  EXPECT_EQ(startedPaths[0], VoicedFile("I rest."));
  for (const auto& path : startedPaths) EXPECT_TRUE(engine::FileExists(path)) << path;
  // The archive lies beside the voice folder, under the folder's own path with ".zip" added.
  EXPECT_FALSE(engine::FileExists(MyPhrasesDownloader::GetCurrentPath(Voice, true) + ".zip")) << "the archive went";

  // Everything voiced: the listening starts at once, with no request.
  Frames(60);
  // Without this check, the later "no overlay" expectation could be reading the first download's
  // overlay.
  ASSERT_EQ(Overlay(), nullptr) << "the download's overlay has gone";
  const auto before = Voicing();
  started = 0;
  MyPhrasesDownloader::OnVoicesDownloadStart.Invoke(Voice);
  // No frame runs between the event and this check, so the start must happen within the event call
  // itself.
  EXPECT_EQ(started, 1) << "at once";
  EXPECT_EQ(Overlay(), nullptr) << "no overlay";
  // A few frames give a wrongly sent request the chance to show up in the server's record.
  Frames(5);
  EXPECT_EQ(Voicing(), before);

  // Another identity (signed in) has voiced nothing yet.
  app::AppUserSettingsManager::Instance->data.inner_user_id = "someone";
  EXPECT_EQ(MyPhrasesDownloader::Instance->GetNewPhraseItems(".mp3").size(), 3u);
}

TEST_F(MyPhrasesDownloaderTest, CancellingTheArchiveDownloadStartsNoListeningNowOrLater) {
  StartScene({"I let go."}, SlowIdentity);
  MyPhrasesDownloader::OnVoicesDownloadStart.Invoke(Voice);
  auto* downloads = app::VoiceDownloadManager::Instance;
  ASSERT_TRUE(RunUntil([&] { return downloads->request != nullptr; }));
  // If the archive had already arrived, the cancel below would have nothing to stop and the test
  // would prove nothing.
  ASSERT_FALSE(downloads->request->IsDone()) << "the server holds the archive back";
  downloads->HandleRequestCancel();
  Frames(5);
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(engine::FileExists(VoicedFile("I let go.")));

  // A content category's voice pack finishing later is not taken for it.
  app::VoiceDownloadManager::OnVoicesDownloaded.Invoke();
  // The event is raised by hand after the cancel: a listener left waiting for the cancelled
  // archive would start the listening here.
  EXPECT_EQ(started, 0);
}

TEST_F(MyPhrasesDownloaderTest, CancellingWhileTheServerVoicesSendsNothingMoreAndAFailureShowsItsText) {
  // This text of 501 letters is one the server refuses, which leads to the failure text awaited
  // below.
  StartScene({std::string(501, 'a')});
  MyPhrasesDownloader::OnVoicesDownloadStart.Invoke(Voice);
  ASSERT_NE(Overlay(), nullptr);
  ASSERT_TRUE(RunUntil([&] {
    // The overlay is looked up anew on every pass, and both the panel and its text may still be
    // missing.
    auto* panel = Overlay();
    return panel && panel->PanelText && panel->PanelText->text.find("500") != std::string::npos;
  })) << "the server's refusal is shown on the overlay";
  EXPECT_EQ(started, 0);
  // The failed overlay stays up until it is cancelled; the frames after this let it go away.
  Overlay()->OnCancelClickAction();
  Frames(60);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(started, 0);
}

}  // namespace
