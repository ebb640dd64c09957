// The sounds controller on the real frame loop in virtual time, playing real
// files: through the simulated phone player as Android and as iOS, and on the
// engine's own channels elsewhere; and a listening carried across the
// background and back.
#include "app/audio/sounds_controller.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/wav_file.h"
#include "app/audio/path_follower_state.h"
#include "app/audio/timer_manager.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/progress_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/util/json_record.h"
#include "platform/native_player.h"
#include "platform/simulated_native_player.h"
#include "scene_test_fixture.h"

namespace {

using apptest::SceneTestFixture;
using platform::RuntimePlatform;

// A silent mono 16-bit WAV of the given length.
void WriteToneWav(const std::string& path, double seconds, int frequency = 8000) {
  // Half a frame is added before the cast so that the length is rounded instead of cut: 1.25 s at
  // 8000 gives 10000.5 and so 10000 frames.
  const auto frames = static_cast<std::uint32_t>(seconds * frequency + 0.5);
  const std::string bytes = testsupport::WavBytes(std::vector<std::int16_t>(frames, 0), frequency);
  // The bytes go to a neighbouring name first and take the real one by a rename, so a half-written
  // file is not found under the wanted path. The unnamed stream closes at the end of its own
  // statement, before the rename.
  const std::string temporary = path + ".part";
  std::ofstream(temporary, std::ios::binary) << bytes;
  std::filesystem::rename(temporary, path);
}

// The caller notes the history's size before the act under test and passes it as from, so a
// matching line logged earlier does not count. The text may stand anywhere within a line.
bool LoggedSince(std::size_t from, const std::string& line) {
  const auto& history = engine::Log::History();
  for (std::size_t i = from; i < history.size(); ++i) {
    if (history[i].find(line) != std::string::npos) return true;
  }
  return false;
}

// The tests touch state that outlives them: the shared simulated player, the current platform and
// the path follower's statics. SetUp and TearDown put these back, so a test may leave them in any
// condition.
class SoundsControllerTest : public SceneTestFixture {
 protected:
  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    // The simulated player is one object for the whole process; without this, phrases, category
    // and timer of an earlier test would still be in it.
    Player().Reset();
    app::PathFollowerState::isGameStarted = false;
    app::PathFollowerState::id = 0;
  }
  void TearDown() override {
    platform::SetCurrentPlatform(RuntimePlatform::Other);
    app::PathFollowerState::isGameStarted = false;
    SceneTestFixture::TearDown();
    // Reset follows the scene's teardown, so that it also clears whatever reached the player while
    // the scene was going down.
    Player().Reset();
  }

  // The controller and the timer in a scene of their own, on the given platform,
  // with the user record and the progress manager unless left out.
  app::SoundsController& Start(RuntimePlatform platform, bool withProgress = true) {
    // Set before the scene loads, so that the components find the chosen platform from their
    // creation on.
    platform::SetCurrentPlatform(platform);
    Load([withProgress](engine::Scene& scene) {
      // The two go together: without the progress manager there is no user record either, and
      // Recorded(), which reads through that manager's Instance, must not be called.
      if (withProgress) {
        scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))
            ->AddComponent<app::AppUserSettingsManager>();
        scene.AddRoot(engine::GameObject::Create("ProgressManager"))->AddComponent<app::ProgressManager>();
      }
      scene.AddRoot(engine::GameObject::Create("SoundsController"))->AddComponent<app::SoundsController>();
      scene.AddRoot(engine::GameObject::Create("TimerManager"))->AddComponent<app::TimerManager>();
    });
    // The wall clock runs on with frame time from here.
    engine::WallClock::SetLocal("2026-12-22T21:00:00");
    EXPECT_NE(app::SoundsController::Instance, nullptr);
    return *app::SoundsController::Instance;
  }

  // The name's extension is kept as given while the content is WAV in every case, so a test can
  // vary the extension freely.
  std::string Phrase(const std::string& name, double seconds) {
    const std::string path = folder + "/" + name;
    WriteToneWav(path, seconds);
    return path;
  }

  // Starts the phrase routine on the controller and runs frames until it reports a length (or 2 s pass).
  std::optional<float> PlayOnce(app::SoundsController& sounds, const std::string& path) {
    // The callback writes here from inside the routine. An empty value after the loop means that
    // no length was reported in 120 frames, which is how a caller recognises a phrase that did not
    // start.
    std::optional<float> duration;
    sounds.StartRoutine(sounds.PlayPhraseOneShot(path, [&duration](float seconds) { duration = seconds; }));
    EXPECT_FALSE(duration) << "the routine waits a frame first";
    for (int i = 0; i < 120 && !duration; ++i) Frames(1);
    return duration;
  }

  static platform::SimulatedNativePlayer& Player() { return platform::SimulatedNativePlayer::Shared(); }
  static const app::ProgressCollection& Recorded() { return app::AppUserSettingsManager::Instance->data.progress; }
  static bool UserRecordSaved() { return app::PrefsService::AppUserSettings.IsAvailable(); }

  // What leaving the foreground and coming back looks like on each phone.
  static void Leave(RuntimePlatform platform) {
    // The two phones are driven by different signals: Android by a pause, the others by a loss of
    // focus. Return must be given the same platform as Leave, or the controller gets the end of
    // something that did not begin.
    if (platform == RuntimePlatform::Android)
      engine::Engine::Instance().SendApplicationPause(true);
    else
      engine::Engine::Instance().SendApplicationFocus(false);
  }
  static void Return(RuntimePlatform platform) {
    if (platform == RuntimePlatform::Android)
      engine::Engine::Instance().SendApplicationPause(false);
    else
      engine::Engine::Instance().SendApplicationFocus(true);
  }
};

TEST_F(SoundsControllerTest, AudioFormatFollowsTheLowerCasedExtension) {
  // The text after the last dot decides, whatever its case, and everything unknown falls to WAV.
  // So "/a/0.mp3.part" is WAV although it contains ".mp3", and "/a/mp3" is WAV because it has no
  // dot.
  const std::pair<const char*, engine::AudioType> cases[] = {
      {"/a/0.mp3", engine::AudioType::MPEG},          {"/a/0.MP3", engine::AudioType::MPEG},
      {"/a/track.ogg", engine::AudioType::OGGVORBIS}, {"/a/track.OgG", engine::AudioType::OGGVORBIS},
      {"/a/take.wav", engine::AudioType::WAV},        {"/a/take.flac", engine::AudioType::WAV},
      {"/a/0.mp3.part", engine::AudioType::WAV},      {"/a/mp3", engine::AudioType::WAV},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(app::SoundsController::GetAudioFormat(path), type) << path;
}

TEST_F(SoundsControllerTest, AndroidPhraseLengthComesInMillisecondsAndIsReportedInSeconds) {
  auto& sounds = Start(RuntimePlatform::Android);
  const auto path = Phrase("0.wav", 3.5);
  const auto duration = PlayOnce(sounds, path);
  ASSERT_TRUE(duration);
  // The tolerance of a millisecond tells a converted length from a raw one: without the division
  // the result would be 3500.
  EXPECT_NEAR(*duration, 3.5f, 0.001f);
  EXPECT_EQ(Player().PlayingPhrase(), path);
}

TEST_F(SoundsControllerTest, IosPhraseLengthIsPassedOnUnchanged) {
  auto& sounds = Start(RuntimePlatform::IPhonePlayer);
  // The same file as in the Android test gives the same figure, but here a division by a thousand
  // would be the mistake and give 0.0035.
  const auto duration = PlayOnce(sounds, Phrase("0.wav", 3.5));
  ASSERT_TRUE(duration);
  EXPECT_NEAR(*duration, 3.5f, 0.001f);
}

TEST_F(SoundsControllerTest, ElsewhereThePhrasePlaysOnceOnTheVoiceChannel) {
  auto& sounds = Start(RuntimePlatform::Other);
  // The upper-case extension takes the phrase through the lower-casing of the format check on its
  // way to the engine's own channel.
  const auto duration = PlayOnce(sounds, Phrase("0.WAV", 1.25));
  ASSERT_TRUE(duration);
  EXPECT_NEAR(*duration, 1.25f, 0.001f);
  // An assertion, since the voice channel's state means little without a clip.
  ASSERT_NE(sounds.voiceSource->clip, nullptr);
  EXPECT_TRUE(sounds.voiceSource->isPlaying());
  EXPECT_FALSE(sounds.voiceSource->loop);
  EXPECT_FALSE(sounds.source->isPlaying()) << "the music channel does not start by itself";
  EXPECT_TRUE(Player().PlayingPhrase().empty()) << "the phone player is not used";
  sounds.StopPhrase();
  EXPECT_FALSE(sounds.voiceSource->isPlaying());
}

TEST_F(SoundsControllerTest, AMissingPhraseFileIsLoggedAndNeverCalledBack) {
  auto& sounds = Start(RuntimePlatform::Other);
  // Noted before the routine starts, so that the search covers just the lines this attempt writes.
  const auto logged = engine::Log::History().size();
  // The file was not created. PlayOnce then runs its full 120 frames and returns empty, which
  // shows that the callback stayed out and did not report a length of zero.
  EXPECT_FALSE(PlayOnce(sounds, folder + "/Audio/voice/7.mp3"));
  EXPECT_TRUE(LoggedSince(logged, "No phrase files"));
  EXPECT_FALSE(sounds.voiceSource->isPlaying());
}

// One phone and the position its player should hold after a seek to 12.2 s.
struct MusicSeek {
  RuntimePlatform platform;
  double expected;
};

class MusicSeekTest : public SoundsControllerTest, public testing::WithParamInterface<MusicSeek> {};

TEST_P(MusicSeekTest, MusicPositionIsRoundedUpOnlyOnAndroid) {
  auto& sounds = Start(GetParam().platform);
  sounds.StartBackgroundMusic(Phrase("track.wav", 20));
  // The length is not known at once after the start, so frames run until it is above zero, 120 at
  // most. The seek waits for that, and the assertion below stops the test if the length never
  // came.
  for (int i = 0; i < 120 && sounds.GetBackgroundMusicDuration() <= 0; ++i) Frames(1);
  ASSERT_EQ(sounds.GetBackgroundMusicDuration(), 20);
  EXPECT_TRUE(sounds.IsBackgroundPlaying());
  sounds.SetBackgroundMusicCurrentTime(12.2f);
  // No frame runs between the seek and this reading, so playback adds nothing to it. The tolerance
  // of 0.1 keeps 12.2 and 13 apart, and would also reject a position rounded down to 12.
  EXPECT_NEAR(Player().GetBackgroundMusicCurrentTime(), GetParam().expected, 0.1);
  sounds.StopBackgroundMusic();
  EXPECT_FALSE(sounds.IsBackgroundPlaying());
}

INSTANTIATE_TEST_SUITE_P(Phones, MusicSeekTest,
                         testing::Values(MusicSeek{RuntimePlatform::Android, 13.0},
                                         MusicSeek{RuntimePlatform::IPhonePlayer, 12.2}));

// A phone, whether a timer runs, and the amount and spent time the player should then hold, in
// seconds.
struct Departure {
  RuntimePlatform platform;
  bool timerRuns;
  double amount;
  double spent;
};

class DepartureTest : public SoundsControllerTest, public testing::WithParamInterface<Departure> {};

TEST_P(DepartureTest, LeavingHandsThePlayerTheRepeatCountAndTheTimer) {
  const auto& departure = GetParam();
  Start(departure.platform);
  // Set after Start, so the count has to be read at the departure and not when the controller is
  // created.
  app::PrefsService::SetCommonPhrasePlayCounts(3);
  if (departure.timerRuns) {
    app::TimerManager::StartTimer(10);
    // A fraction on purpose: the player is handed whole seconds rounded up, so 61.2 arrives as 62.
    app::TimerManager::SetTimeSpent(61.2);
  }
  // Something else, so that a departure that sends nothing shows.
  Player().SetTimerAmount(5, 5);
  Leave(departure.platform);
  EXPECT_EQ(Player().Walk().RepeatCount(), 3);
  EXPECT_DOUBLE_EQ(Player().Walk().TimerAmount(), departure.amount);
  EXPECT_DOUBLE_EQ(Player().Walk().TimerSpent(), departure.spent);
  EXPECT_TRUE(Player().Walk().InBackground());
}

// Ten minutes arrive as 600 seconds. Without a timer the player gets 0 and 0, which replaces the 5
// and 5 the test put there, so an old timer cannot run on in the background.
INSTANTIATE_TEST_SUITE_P(Phones, DepartureTest,
                         testing::Values(Departure{RuntimePlatform::Android, true, 600, 62},
                                         Departure{RuntimePlatform::Android, false, 0, 0},
                                         Departure{RuntimePlatform::IPhonePlayer, true, 600, 62},
                                         Departure{RuntimePlatform::IPhonePlayer, false, 0, 0}));

// A listening on screen with three two-second phrases, the third excluded.
class BackgroundListeningTest : public SoundsControllerTest {
 protected:
  app::SoundsController& StartListening(RuntimePlatform platform, bool withProgress = true) {
    auto& sounds = Start(platform, withProgress);
    // After the paths come the name, the id, the excluded indices and the favourites. Each file
    // lasts two seconds, so the time spent away tells how many phrases were played.
    sounds.SetCategory({Phrase("0.wav", 2), Phrase("1.wav", 2), Phrase("2.wav", 2)}, "Calm", "en_calm", {2}, {0, 1});
    sounds.SetBackgroundAvailability(true);
    // Minus one stands before the first phrase, so the background begins with phrase 0 and goes on
    // to phrase 1 two seconds later.
    sounds.SetCurrentPhraseIndex(-1);
    app::PathFollowerState::isGameStarted = true;
    // Seven lies outside the list's indices 0 to 2, so an id the controller has set cannot be
    // mistaken for this one.
    app::PathFollowerState::id = 7;
    app::TimerManager::StartTimer(10);
    app::TimerManager::SetTimeSpent(100);
    Subscribe();
    return sounds;
  }
  void Subscribe() {
    // The subscriptions are kept in members, so that they last as long as the test and its
    // counters.
    wakeUp = app::SoundsController::OnWakeUp.Subscribe([this](int index) { wakeUps.push_back(index); });
    categoryWakeUp = app::SoundsController::OnCategoryWakeUp.Subscribe([this] { ++categoryWakeUps; });
  }

  engine::Subscription wakeUp;
  engine::Subscription categoryWakeUp;
  std::vector<int> wakeUps;
  int categoryWakeUps = 0;
};

TEST_F(BackgroundListeningTest, TheCategoryReachesThePlayerWithItsIndicesAsText) {
  auto& sounds = StartListening(RuntimePlatform::Android);
  EXPECT_EQ(sounds.CategoryId(), "en_calm");
  EXPECT_EQ(Player().Walk().CategoryName(), "Calm");
  EXPECT_EQ(Player().Walk().Paths().size(), 3u);
  EXPECT_EQ(Player().Walk().Excluded(), std::vector<int>{2});
  // The parentheses are needed because the macro would take the comma inside the braces for one
  // between its own arguments.
  EXPECT_EQ(Player().Walk().Favourites(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Player().Walk().Available());
  // Stopping the category takes away its availability and sets the timer amount to zero, though
  // the timer of ten minutes was started before.
  sounds.StopCategory();
  EXPECT_FALSE(Player().Walk().Available());
  EXPECT_EQ(Player().Walk().TimerAmount(), 0);
}

TEST_F(BackgroundListeningTest, AReturnWithinTwoSecondsChangesNothing) {
  StartListening(RuntimePlatform::Android);
  Leave(RuntimePlatform::Android);
  // Half a second short of the limit, and also short of the first phrase's end, so the player's
  // list holds phrase 0 alone.
  Seconds(1.5);
  Return(RuntimePlatform::Android);
  EXPECT_TRUE(wakeUps.empty());
  EXPECT_EQ(categoryWakeUps, 0);
  EXPECT_TRUE(Recorded().categories.empty());
  EXPECT_FALSE(UserRecordSaved());
  EXPECT_EQ(app::PathFollowerState::id, 7);
  EXPECT_EQ(Player().GetPlayedPhrasesCount(), 1) << "the player's list is left alone";
}

TEST_F(BackgroundListeningTest, AndroidCountsThePhrasesPlayedInTheBackground) {
  StartListening(RuntimePlatform::Android);
  Leave(RuntimePlatform::Android);
  // Phrase 0 fills the first two seconds and phrase 1 is one second in, so two phrases have been
  // played and the current index is 1.
  Seconds(3);
  ASSERT_EQ(Player().GetPlayedPhrasesCount(), 2);
  Return(RuntimePlatform::Android);
  EXPECT_EQ(wakeUps, std::vector<int>{1});
  // Both phrases counted under the day of the return, condensed and saved with the user record.
  ASSERT_EQ(Recorded().categories.size(), 1u);
  const auto& category = Recorded().categories[0];
  EXPECT_EQ(category.id, "en_calm");
  EXPECT_EQ(category.total, 2);
  // The single entries are gone and their sum stands in the totals: condensing has to keep the 2
  // while it empties this list.
  EXPECT_TRUE(category.totalProgress.empty());
  ASSERT_EQ(category.dailyProgresses.size(), 1u);
  // Day, month and two digits of the year, from the wall clock that Start set to 22 December 2026.
  EXPECT_EQ(category.dailyProgresses[0].date, "22-12-26");
  EXPECT_EQ(category.dailyProgresses[0].total, 2);
  ASSERT_TRUE(UserRecordSaved());
  // Read back from the stored text, so the count is proved to be in the saved record and not just
  // in memory.
  const auto stored = engine::FromJsonText<app::AppUserSettings>(*app::PrefsService::AppUserSettings.Get());
  EXPECT_EQ(stored.progress.categories[0].total, 2);
  EXPECT_EQ(Player().GetPlayedPhrasesCount(), 0) << "the list is cleared";
  EXPECT_EQ(app::PathFollowerState::id, 1);
  EXPECT_NEAR(app::TimerManager::timeSpent, 103, 0.1) << "the time the player spent";
  EXPECT_EQ(categoryWakeUps, 1);
}

TEST_F(BackgroundListeningTest, IosDoesNotCountBackgroundPhrases) {
  StartListening(RuntimePlatform::IPhonePlayer);
  Leave(RuntimePlatform::IPhonePlayer);
  // The same three seconds as on Android: the wake-up and the new index match, while the count and
  // the saved record stay away.
  Seconds(3);
  Return(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(wakeUps, std::vector<int>{1});
  EXPECT_TRUE(Recorded().categories.empty());
  EXPECT_FALSE(UserRecordSaved());
  EXPECT_EQ(app::PathFollowerState::id, 1);
  EXPECT_EQ(categoryWakeUps, 1);
}

TEST_F(BackgroundListeningTest, WithoutAListeningOnScreenOnlyTheWakeUpIsRaised) {
  StartListening(RuntimePlatform::Android);
  // Cleared after StartListening has set it, so the category and the timer are in place and this
  // flag alone makes the difference.
  app::PathFollowerState::isGameStarted = false;
  Leave(RuntimePlatform::Android);
  Seconds(3);
  Return(RuntimePlatform::Android);
  EXPECT_EQ(wakeUps, std::vector<int>{1});
  EXPECT_EQ(categoryWakeUps, 0);
  EXPECT_TRUE(Recorded().categories.empty());
  EXPECT_EQ(app::PathFollowerState::id, 7);
}

TEST_F(BackgroundListeningTest, WithoutAProgressManagerThePlayerKeepsItsList) {
  // Recorded() is out of reach here, so the player's own list serves as evidence: it may be
  // cleared once its phrases have been counted, and otherwise has to stay.
  StartListening(RuntimePlatform::Android, false);
  Leave(RuntimePlatform::Android);
  Seconds(3);
  ASSERT_EQ(Player().GetPlayedPhrasesCount(), 2);
  Return(RuntimePlatform::Android);
  EXPECT_EQ(categoryWakeUps, 1);
  EXPECT_EQ(Player().GetPlayedPhrasesCount(), 2) << "nothing counted, nothing dropped";
}

TEST_F(BackgroundListeningTest, AFocusGainBeforeAnyDepartureWakesUp) {
  // No category and no departure: the two-second limit has nothing to measure from, and the
  // wake-up still comes, with -1 as no phrase was played.
  Start(RuntimePlatform::IPhonePlayer);
  Subscribe();
  Return(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(wakeUps, std::vector<int>{-1});
  EXPECT_EQ(categoryWakeUps, 0);
}

}  // namespace
