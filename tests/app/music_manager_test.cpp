/*
 * Runs the music manager with a real sounds controller, a local file server and files on disk, and
 * checks when a track is downloaded, when it starts and what stops it. A listening or the music
 * panel asks for the selected track; the manager takes it from the music folder or downloads it
 * there, waits half a second, raises OnMusicLoaded and plays it. The fixture notes the virtual
 * time of each such event, so delays are measured exactly while the network runs in real time.
 * Starting and ending a listening must go through the two helpers, which keep the game marker and
 * the events in step. The last part repeats the start and stop on the Android native player.
 */
#include "app/audio/music_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/wav_file.h"
#include "app/audio/following_events.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/sounds_controller.h"
#include "app/prefs/prefs_service.h"
#include "app/state/receiver_events.h"
#include "app/ui/loading_panel.h"
#include "app/ui/main_loadings_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/native_player.h"
#include "screen_test_fixture.h"
#include "suite_server.h"

namespace {

namespace fs = std::filesystem;
using app::MusicManager;
using app::PrefsService;

// A short mono 16-bit sine tone as a complete WAV file.
std::string MakeWav(double seconds = 0.3, int frequency = 22050) {
  // The fraction of a sample is cut off: 0.3 s at 22050 gives about 6615 samples. The same
  // arguments give the same bytes, so a test can compare a downloaded file with a fresh call.
  const auto samples = static_cast<std::uint32_t>(seconds * frequency);
  return testsupport::WavBytes(testsupport::Tone(samples, frequency, 220, 8000), frequency);
}

// Holds one server for the whole suite and builds a new scene for each test, with a loading
// overlay, the sounds controller and the manager. The overlay's parent is set while the scene is
// built, so it is ready for the first download.
class MusicManagerTest : public apptest::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    engine::AudioSystem::SetHeadless(true);
    server_.Content().Write("music/calm.wav", MakeWav());
    server_.Content().Write("music/rain.wav", MakeWav(0.4));
    server_.Content().Write("music/slow.wav", MakeWav());
    // Four thousand equal bytes have no WAV header, so this downloads without trouble but can't be
    // decoded as sound.
    server_.Content().Write("music/noise.wav", std::string(4000, '\x5a'));
    // The answer for slow.wav is held back, which leaves a test time to cancel while the download
    // is still running.
    server_.Start({"--fault", "cdn:/music/slow.wav=delay:5"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    ScreenTest::SetUp();
    // The first track in the registry serves as the default when nothing is selected, which makes
    // calm.wav the default here.
    std::vector<app::Music> tracks(2);
    tracks[0].url = Url("/music/calm.wav");
    tracks[1].url = Url("/music/rain.wav");
    registry.set_music(tracks);
    category.id = "calm";
    Load([this](engine::GameObject& canvas) {
      panels = canvas.AddChild("Panels");
      auto* loadings = canvas.AddChild("Loadings")->AddComponent<app::MainLoadingsManager>();
      loadings->panelsParent = panels;
      sounds = canvas.AddChild("Sounds")->AddComponent<app::SoundsController>();
      manager = canvas.AddChild("Music")->AddComponent<MusicManager>();
    });
    // Each load adds one time, so the size of the list also counts the loads. The subscription is
    // a member because it has to last for the whole test.
    loaded = manager->OnMusicLoaded.Subscribe([this] { loadedAt.push_back(engine::Time::time()); });
  }
  // The marker is static and would carry over into the next test if a test stopped in the middle
  // of a listening. The subscription is released before the base class takes the scene down.
  void TearDown() override {
    app::PathFollowerState::isGameStarted = false;
    loaded.Release();
    ScreenTest::TearDown();
  }

  static std::string Url(const std::string& path) { return server_->CdnUrl() + path; }

  // Frames until the condition holds; real time guards a hang, virtual time is what is measured.
  static bool RunUntil(const std::function<bool()>& condition, int guardSeconds = 15) {
    // A short network wait in each frame gives real transfers time to move on while virtual frames
    // go by quickly.
    engine::Engine::Instance().networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }

  // The search includes inactive objects, so a panel that exists but is hidden is found as well.
  // OverlayShown then decides by whether it is active.
  app::LoadingPanel* Panel() const { return panels->GetComponentInChildren<app::LoadingPanel>(true); }
  bool OverlayShown() const {
    auto* panel = Panel();
    return panel && panel->gameObject()->ActiveInHierarchy();
  }
  std::string MusicFolder() const { return folder + "/music"; }
  // A missing folder counts as empty, since iterating over it would throw. The order of the names
  // is unspecified, so comparisons suit lists of at most one file.
  std::vector<std::string> MusicFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(MusicFolder())) return names;
    for (const auto& entry : fs::directory_iterator(MusicFolder())) names.push_back(entry.path().filename().string());
    return names;
  }
  // Looks at the engine's own audio source. Music on the native player doesn't show here.
  bool Playing() const { return sounds->source->isPlaying(); }
  // As the listening screen does: the marker lands, then the closing clears it before the event.
  void StartListening() {
    app::ReceiverEvents::OnCategoryListeningStarted.Invoke(&category);
    app::PathFollowerState::isGameStarted = true;
  }
  static void EndListening() {
    app::PathFollowerState::isGameStarted = false;
    app::FollowingEvents::OnGamePlayClosed.Invoke(nullptr);
  }

  static inline apptest::SuiteServer server_;
  app::Category category;
  // These point into the scene and are set again in each SetUp; the scene owns the objects.
  engine::GameObject* panels = nullptr;
  app::SoundsController* sounds = nullptr;
  MusicManager* manager = nullptr;
  engine::Subscription loaded;
  std::vector<double> loadedAt;
};

TEST_F(MusicManagerTest, FirstStartDownloadsTheDefaultQuietlyAndPlaysItHalfASecondLater) {
  EXPECT_EQ(manager->source, sounds->source) << "the sounds controller's music channel";
  StartListening();
  EXPECT_EQ(PrefsService::GetSelectedMusicUrl(), Url("/music/calm.wav")) << "the default becomes the selection";

  // Collected with |= over all frames of both waits, because an overlay that flashed up briefly
  // would be gone by the time of a single check at the end.
  bool overlaySeen = false;
  ASSERT_TRUE(RunUntil([&] {
    overlaySeen |= OverlayShown();
    return manager->request && manager->request->IsDone();
  }));
  const double downloadedAt = engine::Time::time();
  ASSERT_TRUE(RunUntil([&] {
    overlaySeen |= OverlayShown();
    return !loadedAt.empty();
  }));
  EXPECT_FALSE(overlaySeen) << "the default's first download shows no overlay";
  // The tiny allowance covers rounding in the sum of frame times. The upper limit of 0.7 leaves
  // room for the frames between the end of the download and the start of the wait.
  EXPECT_GE(loadedAt[0] - downloadedAt, 0.5 - 1e-9);
  EXPECT_LT(loadedAt[0] - downloadedAt, 0.7);
  Frames(1);
  EXPECT_TRUE(Playing());
  ASSERT_NE(sounds->source->clip, nullptr);
  EXPECT_NEAR(sounds->source->clip->length(), 0.3, 0.02);
  EXPECT_EQ(engine::ReadFile(MusicFolder() + "/calm.wav"), MakeWav());
}

TEST_F(MusicManagerTest, APresentTrackPlaysWithoutTheNetwork) {
  // The file name matches the last part of the selected address, which is how the manager finds a
  // track on disk.
  engine::WriteFileAtomic(MusicFolder() + "/local.wav", MakeWav(0.4));
  // Nothing listens at this address: any request would fail.
  PrefsService::SetSelectedMusicUrl("http://127.0.0.1:1/music/local.wav");
  StartListening();
  RunFor(0.45);
  EXPECT_TRUE(loadedAt.empty()) << "waits half a second";
  ASSERT_TRUE(RunUntil([&] { return !loadedAt.empty(); }));
  // The limit is a time on the virtual clock and not a difference, so it counts from the start of
  // the test: half a second of waiting, 0.2 of slack and three frames.
  EXPECT_LT(loadedAt[0], 0.5 + 0.2 + engine::Time::VirtualFrame * 3);
  // A null request shows that no download was even tried.
  EXPECT_EQ(manager->request, nullptr);
  EXPECT_FALSE(OverlayShown());
  Frames(1);
  EXPECT_TRUE(Playing());
}

// Music as the content brings it, compressed: streamed from its file while it plays, and seekable.
TEST_F(MusicManagerTest, ACompressedTrackStreamsAndSeeksWhereAsked) {
  const std::string wav = MusicFolder() + "/source.wav";
  engine::WriteFileAtomic(wav, MakeWav(3));
  const std::string ogg = MusicFolder() + "/calm.ogg";
  // The conversion writes to a .part name and the result is renamed when it is complete, so an
  // aborted run never leaves a broken track under the name the manager looks for.
  if (std::system(("sox '" + wav + "' -t ogg '" + ogg + ".part' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "sox is not installed";
  }
  fs::rename(ogg + ".part", ogg);
  PrefsService::SetSelectedMusicUrl(Url("/music/calm.ogg"));
  StartListening();
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  EXPECT_TRUE(sounds->source->clip->streamed()) << "not decoded whole";
  EXPECT_NEAR(sounds->GetBackgroundMusicDuration(), 3, 0.05);

  // The position follows the sound, which plays in real time.
  const float start = sounds->GetBackgroundMusicCurrentTime();
  // Virtual time wouldn't move the sound forward, so this waits 300 ms on the real clock and keeps
  // the frames running.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) Frames(1);
  EXPECT_GT(sounds->GetBackgroundMusicCurrentTime(), start + 0.1f);

  sounds->SetBackgroundMusicCurrentTime(2.25f);
  EXPECT_NEAR(sounds->GetBackgroundMusicCurrentTime(), 2.25, 0.05);
  EXPECT_TRUE(Playing());
  EndListening();
  EXPECT_FALSE(Playing());
}

TEST_F(MusicManagerTest, ListeningOwnsTheMusicAndItsEndStopsIt) {
  engine::WriteFileAtomic(MusicFolder() + "/calm.wav", MakeWav(2));
  StartListening();
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));

  // Opening the panel must not load the track a second time, and closing it must not stop the
  // listening's music. The single entry in loadedAt checks the first, Playing the second.
  manager->UpdateStateIfMusicPanel(true);
  manager->UpdateStateIfMusicPanel(false);
  RunFor(1);
  EXPECT_TRUE(Playing()) << "the music panel changes nothing during a listening";
  EXPECT_EQ(loadedAt.size(), 1u);

  EndListening();
  EXPECT_FALSE(manager->IsInCategory);
  EXPECT_FALSE(Playing());

  // Ending within the half second: the pending track never starts.
  StartListening();
  // 0.2 s is inside the half second of waiting. The full second after the end would be long enough
  // for a wait that had not been cancelled to finish and play.
  RunFor(0.2);
  EndListening();
  RunFor(1);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(loadedAt.size(), 1u);
}

TEST_F(MusicManagerTest, TheMusicPanelOutsideAListeningPlaysAndStopsTheMusic) {
  engine::WriteFileAtomic(MusicFolder() + "/calm.wav", MakeWav(2));
  manager->UpdateStateIfMusicPanel(true);
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  // Without a listening the panel owns the music, so closing it stops the sound at once, with no
  // frame in between.
  manager->UpdateStateIfMusicPanel(false);
  EXPECT_FALSE(Playing());
}

TEST_F(MusicManagerTest, CancellingADownloadLeavesNoFileSoTheNextStartDownloadsAgain) {
  PrefsService::SetSelectedMusicUrl(Url("/music/slow.wav"));
  StartListening();
  ASSERT_TRUE(RunUntil([&] { return OverlayShown(); }));
  Frames(2);  // on screen, its button wired
  // The request is kept to be compared later: after the cancel it must be finished, and the next
  // start must have made a different one.
  const auto first = manager->request;
  ASSERT_TRUE(first && !first->IsDone()) << "the server holds the answer back";
  ASSERT_TRUE(Panel()->CancelButton->Click());
  Frames(3);
  EXPECT_TRUE(first->IsDone());
  EXPECT_TRUE(MusicFiles().empty()) << "no partial track, not even under a temporary name";
  // Runs past the half second before playback, so a cancelled download that still went on to play
  // would be noticed.
  RunFor(1);
  EXPECT_FALSE(OverlayShown());
  EXPECT_TRUE(loadedAt.empty());

  EndListening();
  StartListening();
  Frames(2);
  EXPECT_NE(manager->request, first) << "downloads again";
}

TEST_F(MusicManagerTest, AFailedOrNonAudioTrackPlaysNothingAndAMissingOneLeavesNoFile) {
  // This file was never put on the server, so the answer is an error. Its body must not be saved,
  // or the next start would take it for a track already present.
  manager->LoadMusic(Url("/music/missing.wav"), true, true);
  ASSERT_TRUE(RunUntil([&] { return manager->request && manager->request->IsDone(); }));
  Frames(1);
  EXPECT_TRUE(MusicFiles().empty()) << "an error answer is not kept as the track";
  ASSERT_TRUE(OverlayShown()) << "the error stays until cancelled";
  EXPECT_EQ(Panel()->PanelText->text, manager->request->ErrorText());
  // Closes the error overlay before the second half, which loads the noise file.
  ASSERT_TRUE(Panel()->CancelButton->Click());

  manager->LoadMusic(Url("/music/noise.wav"), false, true);
  ASSERT_TRUE(RunUntil([&] { return manager->request && manager->request->IsDone(); }));
  // The request finishes well, but decoding fails. The extra second lets the wait before playback
  // pass, so that silence here means the track was refused.
  RunFor(1);
  EXPECT_TRUE(loadedAt.empty());
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(engine::Log::Contains("Music could not be loaded"));
}

TEST_F(MusicManagerTest, TwoAddressesEndingInOneFileNameShareTheFile) {
  const std::string here = Url("/music/calm.wav");
  const std::string there = Url("/elsewhere/calm.wav");  // not on the server at all
  EXPECT_EQ(MusicManager::GetPathDestinationByUrl(here), MusicManager::GetPathDestinationByUrl(there));
  manager->LoadMusic(here, false, true);
  ASSERT_TRUE(RunUntil([&] { return loadedAt.size() == 1; }));
  // The second address can't be downloaded, so a second load event can only come from the shared
  // file. The unchanged request confirms it.
  const auto request = manager->request;
  manager->LoadMusic(there, true, true);
  ASSERT_TRUE(RunUntil([&] { return loadedAt.size() == 2; }));
  EXPECT_EQ(manager->request, request) << "no second download";
  EXPECT_EQ(MusicFiles(), std::vector<std::string>{"calm.wav"});
}

TEST_F(MusicManagerTest, AnAddressWithoutAPlainFileNameIsRefusedAndWritesNothing) {
  // In the first three the last part is a parent folder, the folder itself or nothing, and the
  // fourth has a backslash in its name. None may become a path inside the music folder, and the
  // refusal comes before the address is stored or the folder created.
  for (const std::string& url :
       {Url("/music/.."), Url("/music/."), Url("/music/"), std::string("http://h/a\\b.wav"), std::string("")}) {
    SCOPED_TRACE(url);
    manager->LoadMusic(url, true, true);
    Frames(3);
    EXPECT_EQ(manager->request, nullptr);
    EXPECT_FALSE(PrefsService::GetSelectedMusicUrl().has_value()) << "a refused address is not stored";
    EXPECT_TRUE(engine::Log::Contains("Refused music file name from " + url));
  }
  EXPECT_FALSE(fs::exists(MusicFolder()));
  EXPECT_FALSE(OverlayShown());
}

// The same library on a phone: the track file goes to the native background player.
class MusicManagerOnAPhoneTest : public MusicManagerTest {
 protected:
  void SetUp() override {
    // The platform is switched before the scene is built, so the manager is created as on a phone.
    platform::SetCurrentPlatform(platform::RuntimePlatform::Android);
    MusicManagerTest::SetUp();
  }
  void TearDown() override {
    // The native player lives outside the scene and would go on playing after it. The platform is
    // put back last, so the scene is taken down under the same platform it was built on.
    platform::Android().StopBackgroundMusic();
    MusicManagerTest::TearDown();
    platform::SetCurrentPlatform(platform::RuntimePlatform::Other);
  }
};

TEST_F(MusicManagerOnAPhoneTest, TheTrackPlaysOnTheNativePlayerUntilTheListeningEnds) {
  ASSERT_TRUE(manager->isMobiles);
  engine::WriteFileAtomic(MusicFolder() + "/calm.wav", MakeWav(2));
  StartListening();
  // 0.4 s is still inside the wait of half a second, which applies to the native player too.
  RunFor(0.4);
  EXPECT_FALSE(platform::Android().IsBackgroundPlaying());
  ASSERT_TRUE(RunUntil([&] { return !loadedAt.empty(); }));
  EXPECT_TRUE(platform::Android().IsBackgroundPlaying());
  EXPECT_FALSE(Playing()) << "the engine channel stays unused";
  EndListening();
  EXPECT_FALSE(platform::Android().IsBackgroundPlaying());
}

}  // namespace
