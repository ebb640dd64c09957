/*
 * Builds voice pack archives with libzip, serves them from a local server and follows their
 * download until the unpacked phrases, or their absence, can be checked on disk. The server and
 * its faults are set up once for the suite, while each test gets its own scene, manager and
 * Outcome. A request starts in CategoriesManager or is raised straight through OnVoicesDownload;
 * VoiceDownloadManager reports back through its events, which the fixture gathers in Outcome. The
 * download advances with frames, so a test has to step them before it looks for a result.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/audio/voice_download_manager.h"
#include "app/content/base_urls.h"
#include "app/pages/categories_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/loading_panel.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "screen_test_fixture.h"
#include "suite_server.h"

namespace {

namespace fs = std::filesystem;
using app::CategoriesManager;
using app::PrefsService;
using app::VoiceDownloadManager;

// A real archive built with libzip: each entry's name as given, so hostile ones can be made too.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The process id keeps test processes that run side by side from writing the same archive.
  // Within one process the name repeats, which works because the file is truncated on opening and
  // removed before returning.
  const fs::path path = fs::temp_directory_path() / ("orvessa-pack-" + std::to_string(getpid()) + ".zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, body] : entries) {
    // The last argument, 0, leaves the buffer with the caller. libzip reads it when the archive is
    // closed, so entries must stay alive and unchanged until zip_close.
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    // A successful add hands the source over to the archive; after a failed one it still belongs
    // to the caller and has to be freed here.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
  }
  // The entries are compressed and written by this call, so the file can be read back only after
  // it has succeeded.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::string bytes = engine::ReadFile(path.string());
  fs::remove(path);
  return bytes;
}

// Phrase files of a pack; the bytes are not decoded here, only carried.
std::vector<std::pair<std::string, std::string>> Phrases(const std::string& voice, int count, std::size_t size = 64) {
  std::vector<std::pair<std::string, std::string>> entries;
  // The contents depend only on the arguments, so a test can call Phrases again to get the
  // expected bytes. Phrases("anna", 3)[1] is "1.mp3" holding "anna" and then 64 times the letter
  // b.
  for (int i = 0; i < count; ++i) entries.emplace_back(std::to_string(i) + ".mp3", voice + std::string(size, 'a' + i));
  return entries;
}

// The version is the one the category offers; ShouldCategoryAudioBeDownloaded sets it against the
// version stored for the category and voice.
app::Category MakeCategory(std::string id, std::string voice, int version) {
  app::Category category;
  category.id = std::move(id);
  category.name = category.id;
  category.default_voice = std::move(voice);
  category.audio_version = version;
  return category;
}

// What the events of one download said.
struct Outcome {
  int downloaded = 0;
  int cancelled = 0;
  std::vector<std::string> errors;
  std::vector<std::string> asked;  // destination folders of OnVoicesDownload
};

class VoicePacksTest : public apptest::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    const std::string packs = "assets/voicesMp3/";
    server_.Content().Write(packs + "anna.zip", MakeZip(Phrases("anna", 3)));
    server_.Content().Write(packs + "boris.zip", MakeZip(Phrases("boris", 2)));
    server_.Content().Write(packs + "slow.zip", MakeZip(Phrases("slow", 2)));
    // Bodies made of one repeated letter compress very well, so the archive sent is far smaller
    // than the 80000 bytes and more it unpacks to.
    server_.Content().Write(packs + "dropped.zip", MakeZip(Phrases("dropped", 4, 20000)));
    // The harmless entry comes first, so an unpacker that checked names one by one while writing
    // would leave 0.mp3 behind and be caught.
    server_.Content().Write(packs + "climb.zip", MakeZip({{"0.mp3", "fine"}, {"../escaped.mp3", "outside"}}));
    const std::string whole = MakeZip(Phrases("cut", 4, 4000));
    // A zip keeps its directory of entries at the end, so the first half alone cannot be opened as
    // an archive.
    server_.Content().Write(packs + "cut.zip", whole.substr(0, whole.size() / 2));
    // Each fault is bound to the path of one archive, which leaves the other packs served normally
    // by the same server.
    server_.Start(
        {"--fault", "cdn:/assets/voicesMp3/slow.zip=delay:5", "--fault", "cdn:/assets/voicesMp3/dropped.zip=drop:100"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    ScreenTest::SetUp();
    app::BaseUrls::voicesBaseUrl = server_->CdnUrl() + "/assets/voicesMp3";
    Load([this](engine::GameObject& canvas) {
      panels = canvas.AddChild("Panels");
      auto* loadings = canvas.AddChild("Loadings")->AddComponent<app::MainLoadingsManager>();
      // The loading panel is created under this parent, which is where Panel() looks for it.
      loadings->panelsParent = panels;
      manager = canvas.AddChild("Voices")->AddComponent<VoiceDownloadManager>();
    });
    // The address and the archive path are ignored; the third argument, the destination folder,
    // shows which voice was asked for.
    Keep(VoiceDownloadManager::OnVoicesDownload,
         [this](std::string, std::string, std::string folder) { outcome.asked.push_back(std::move(folder)); });
    Keep(VoiceDownloadManager::OnVoicesDownloaded, [this] { ++outcome.downloaded; });
    Keep(VoiceDownloadManager::OnVoicesDownloadCancel, [this] { ++outcome.cancelled; });
    Keep(VoiceDownloadManager::OnVoicesDownloadError, [this](std::string error) { outcome.errors.push_back(error); });
  }
  void TearDown() override {
    // The handlers write into this fixture, so they are dropped before the base class takes the
    // scene down.
    subscriptions.clear();
    ScreenTest::TearDown();
  }

  template <class... Args, class F>
  void Keep(engine::Event<Args...>& event, F&& callback) {
    // The argument types come from the event, and the std::function gives a plain lambda the
    // matching signature. The subscription is stored because it has to outlive this call.
    subscriptions.push_back(event.Subscribe(std::function<void(Args...)>(std::forward<F>(callback))));
  }

  // Frames until the download has ended one way or the other; real time guards a hang.
  bool RunUntilSettled(const std::function<bool()>& more = [] { return true; }) {
    engine::Engine::Instance().networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      // Results already in outcome count too, so a test that runs a second download must reset
      // outcome first or this returns after one frame. The extra condition, when given, has to
      // hold in the same frame.
      if ((outcome.downloaded || outcome.cancelled || !outcome.errors.empty()) && more()) return true;
    }
    return false;
  }

  app::LoadingPanel* Panel() const { return panels->GetComponentInChildren<app::LoadingPanel>(true); }
  bool OverlayShown() const {
    auto* panel = Panel();
    // False both when no panel exists and when one exists but is hidden, so callers need not tell
    // the two apart.
    return panel && panel->gameObject()->ActiveInHierarchy();
  }
  std::string PackFolder(const std::string& voice) const { return folder + "/Audio/" + voice; }
  // Anything left in the data folder that is not the store: archives and their temporary names.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    // The listing does not descend into folders, so the contents of Audio are not looked at. Names
    // that merely begin with prefs.db are passed over as well, which covers files a database may
    // keep beside itself.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "Audio" && name.rfind("prefs.db", 0) != 0) names.push_back(name);
    }
    return names;
  }

  static inline apptest::SuiteServer server_;
  engine::GameObject* panels = nullptr;
  VoiceDownloadManager* manager = nullptr;
  Outcome outcome;
  std::vector<engine::Subscription> subscriptions;
};

TEST_F(VoicePacksTest, FirstListeningStoresTheVersionAtOnceThenUnpacksThePackBehindTheOverlay) {
  const auto category = MakeCategory("calm", "anna", 3);
  // This question also writes: it stores version 3 for calm and anna. That is why the same call at
  // the end of the test finds the versions equal and, with the files present, answers false.
  ASSERT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category));
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("calm", "anna"), 3) << "stored before any download";

  // The event is raised inside this call, so asked is filled with no frame stepped, while the
  // manager's own work waits for the frames below.
  CategoriesManager::DownloadCategoryVoices(category);
  ASSERT_EQ(outcome.asked, std::vector<std::string>{"anna"});
  EXPECT_EQ(manager->zipFilePath, "") << "the routine starts on the next frame";
  Frames(2);
  EXPECT_EQ(manager->zipFilePath, folder + "/anna.zip");
  EXPECT_TRUE(OverlayShown());

  ASSERT_TRUE(RunUntilSettled());
  EXPECT_EQ(outcome.downloaded, 1);
  EXPECT_TRUE(outcome.errors.empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(engine::ReadFile(app::DataService::GetCategoriesPhrasePath(category, i)), Phrases("anna", 3)[i].second);
  }
  EXPECT_TRUE(Leftovers().empty()) << "the archive is deleted once unpacked";
  // The overlay may outlast the finished event, so it is given a second to go before it is
  // checked.
  RunFor(1);
  EXPECT_FALSE(OverlayShown());
  EXPECT_FALSE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category)) << "present and current";
}

TEST_F(VoicePacksTest, ANewerVersionCancelledMidDownloadLeavesTheOldPackInPlay) {
  fs::create_directories(PackFolder("slow"));
  engine::WriteFileAtomic(PackFolder("slow") + "/0.mp3", "old pack");
  // Version 3 is stored with its first phrase in place, so the 4 offered below is the sole reason
  // for a download.
  PrefsService::SetCategoryLatestVersion("sleep", 3, "slow");
  const auto category = MakeCategory("sleep", "slow", 4);

  ASSERT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category));
  CategoriesManager::DownloadCategoryVoices(category);
  Frames(10);
  ASSERT_TRUE(OverlayShown());
  ASSERT_TRUE(manager->request && !manager->request->IsDone()) << "the server holds the answer back";
  // The cancellation is reported during the click itself; the counts below are read before another
  // frame runs.
  ASSERT_TRUE(Panel()->CancelButton->Click());

  EXPECT_EQ(outcome.cancelled, 1);
  EXPECT_EQ(outcome.downloaded, 0);
  EXPECT_TRUE(manager->request->IsDone()) << "the transfer is aborted, it does not finish behind the user";
  Frames(3);
  EXPECT_TRUE(Leftovers().empty()) << "no partial archive, not even under a temporary name";
  RunFor(1);
  EXPECT_FALSE(OverlayShown());
  // The check made before the download already stored version 4. With 4 against 4 and the old
  // 0.mp3 still there, the cancelled update is not asked for again.
  EXPECT_FALSE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category));
  EXPECT_EQ(engine::ReadFile(app::DataService::GetCategoriesPhrasePath(category, 0)), "old pack");
}

TEST_F(VoicePacksTest, AFolderWithoutTheFirstPhraseAlwaysDownloads) {
  fs::create_directories(PackFolder("anna"));
  engine::WriteFileAtomic(PackFolder("anna") + "/1.mp3", "second only");
  const auto category = MakeCategory("calm", "anna", 2);
  // The stored and offered versions are both 2, so the versions alone would call for no download;
  // the missing 0.mp3 decides.
  PrefsService::SetCategoryLatestVersion("calm", 2, "anna");
  EXPECT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category));
  EXPECT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category)) << "the stored version does not matter";
}

TEST_F(VoicePacksTest, OneCategorysVoiceNeverChangesAnothersPack) {
  const auto calm = MakeCategory("calm", "anna", 1);
  const auto focus = MakeCategory("focus", "anna", 1);
  // A voice chosen for the category takes the place of its default, so calm now uses boris while
  // focus keeps anna.
  PrefsService::SetCategoryVoice("calm", "boris");

  ASSERT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(calm));
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("calm", "boris"), 1);
  // Versions are stored per category and voice together; a pair that was not stored reads as 0.
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("calm", "anna"), 0);
  EXPECT_EQ(PrefsService::GetCategoryLatestVersion("focus", "anna"), 0);

  CategoriesManager::DownloadCategoryVoices(calm);
  ASSERT_TRUE(RunUntilSettled());
  EXPECT_EQ(outcome.asked, std::vector<std::string>{"boris"});
  EXPECT_TRUE(fs::exists(PackFolder("boris") + "/0.mp3"));
  EXPECT_FALSE(fs::exists(PackFolder("anna")));
  // The path is worked out from the voice alone and is returned although no such file exists yet.
  EXPECT_EQ(app::DataService::GetCategoriesPhrasePath(focus, 0), PackFolder("anna") + "/0.mp3");
  EXPECT_TRUE(CategoriesManager::ShouldCategoryAudioBeDownloaded(focus)) << "its own voice is still missing";
}

// Archives that cannot be unpacked: the failure is logged, the archive deleted, nothing written
// outside the pack folder, and the listening goes on to find missing files.
TEST_F(VoicePacksTest, HostileOrBrokenArchivesUnpackNothingAndAreDeleted) {
  for (const std::string voice : {"climb", "cut"}) {
    SCOPED_TRACE(voice);
    // Without this the count left by climb would end the wait for cut at its first frame.
    outcome = {};
    CategoriesManager::DownloadCategoryVoices(MakeCategory("c-" + voice, voice, 1));
    ASSERT_TRUE(RunUntilSettled());
    // The transfer itself succeeded, so a pack that fails to unpack still ends in the downloaded
    // event and not in an error.
    EXPECT_EQ(outcome.downloaded, 1);
    EXPECT_TRUE(engine::Log::Contains("Unzipping error "));
    EXPECT_FALSE(fs::exists(PackFolder(voice) + "/0.mp3")) << "a refused archive writes nothing";
    // From Audio/climb the entry ../escaped.mp3 would land in Audio; the next check covers one
    // level higher.
    EXPECT_FALSE(fs::exists(folder + "/Audio/escaped.mp3"));
    EXPECT_FALSE(fs::exists(folder + "/escaped.mp3"));
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(VoicePacksTest, AConnectionDroppedMidPackShowsTheErrorAndLeavesNoArchive) {
  CategoriesManager::DownloadCategoryVoices(MakeCategory("deep", "dropped", 1));
  ASSERT_TRUE(RunUntilSettled());
  ASSERT_EQ(outcome.errors.size(), 1u);
  EXPECT_FALSE(outcome.errors[0].empty());
  EXPECT_EQ(outcome.downloaded, 0);
  EXPECT_TRUE(Leftovers().empty()) << "a partial archive never counts as downloaded";
  EXPECT_FALSE(fs::exists(PackFolder("dropped")));
  // A second is enough for the overlay to close after a success, so finding it still shown
  // afterwards means the error holds it open.
  RunFor(1);
  ASSERT_TRUE(OverlayShown()) << "stays until the user cancels";
  EXPECT_EQ(Panel()->PanelText->text, outcome.errors[0]);
  ASSERT_TRUE(Panel()->CancelButton->Click());
  // Closing the error counts as a cancellation although no transfer is left to stop.
  EXPECT_EQ(outcome.cancelled, 1);
}

TEST_F(VoicePacksTest, AVoiceIdThatIsNotAPlainNameIsRefusedBeforeAnyPath) {
  // Covers an empty id, the two special folder names, a climb out of the store and both kinds of
  // separator.
  for (const std::string voice : {"", ".", "..", "../anna", "a/b", "a\\b"}) {
    SCOPED_TRACE(voice);
    const auto category = MakeCategory("odd", voice, 1);
    EXPECT_FALSE(CategoriesManager::ShouldCategoryAudioBeDownloaded(category));
    CategoriesManager::DownloadCategoryVoices(category);
    Frames(3);
    EXPECT_TRUE(outcome.asked.empty());
    EXPECT_EQ(manager->request, nullptr);
    EXPECT_TRUE(engine::Log::Contains("Refused voice id \"" + voice + "\""));
  }
  EXPECT_FALSE(fs::exists(folder + "/Audio"));
  EXPECT_TRUE(Leftovers().empty());

  // A caller passing its own destination is held to the same rule.
  VoiceDownloadManager::OnVoicesDownload.Invoke(server_->CdnUrl() + "/assets/voicesMp3/anna.zip", folder + "/anna.zip",
                                                "..");
  // The event was raised without CategoriesManager, so the refusal here has to come from the
  // manager that receives it. No request exists even after frames in which its routine could have
  // started.
  Frames(3);
  EXPECT_EQ(manager->request, nullptr);
}

}  // namespace
