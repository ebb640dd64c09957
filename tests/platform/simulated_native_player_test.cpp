/*
 * Drives one shared player through its Android and iOS shapes and through the application's own
 * interface, and checks units, the background walk over a category, the sleep timer and the music.
 * Tests set the platform, hand over generated sound files, send pause or focus changes to the
 * engine and then run frames of virtual time. Because the player, the engine and the platform
 * setting outlive a test, the fixture resets them around each one. The output test also waits in
 * real time, since sound is mixed apart from the frames.
 */
#include "platform/simulated_native_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/wav_file.h"
#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "platform/background_player.h"
#include "platform/native_player.h"

namespace platform {
namespace {

// A mono 16-bit WAV of a quiet tone, the given seconds long.
std::string Wav(double seconds) {
  constexpr int Rate = 22050;
  // Rounded to whole samples: 0.5 s at 22050 a second gives 11025.
  const auto frames = static_cast<std::uint32_t>(std::lround(seconds * Rate));
  return testsupport::WavBytes(testsupport::Tone(frames, Rate, 440, 3000), Rate);
}

// The player on the real frame loop and the engine's audio (SDL's dummy
// driver), with phrase files of known length in a folder of their own.
class PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::AudioSystem::SetHeadless(true); }

  void SetUp() override {
    engine::Time::SetMode(engine::Time::Mode::Virtual);
    player.Reset();
    folder = std::filesystem::temp_directory_path() / ("orvessa-player-" + std::to_string(::getpid()));
    engine::CreateDirectories(folder.string());
    for (int i = 0; i < 4; ++i) phrases.push_back(File(std::to_string(i) + ".wav", Wav(0.5)));
    engine::Engine::Instance().Frame();
  }
  // The player is reset before the folder goes, so it no longer holds a phrase or track whose file
  // is being deleted.
  void TearDown() override {
    player.Reset();
    SetCurrentPlatform(RuntimePlatform::Other);
    engine::Engine::Instance().Reset();
    std::filesystem::remove_all(folder);
  }

  std::string File(const std::string& name, const std::string& data) {
    const std::string path = (folder / name).string();
    engine::WriteFileAtomic(path, data);
    return path;
  }
  // Runs 60 frames for each second of virtual time, so Seconds(3.5) is 210 frames and takes no
  // matching real time.
  static void Seconds(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) engine::Engine::Instance().Frame();
  }
  // Copies the player's list of played phrases; each entry is a position in the category's phrase
  // list, not a path.
  std::vector<int> Played() const {
    std::vector<int> out;
    for (int i = 0; i < player.GetPlayedPhrasesCount(); ++i) out.push_back(player.GetPlayedPhrasesIndex(i));
    return out;
  }

  // The same instance serves every test, so settings from one would leak into the next without the
  // resets.
  SimulatedNativePlayer& player = SimulatedNativePlayer::Shared();
  std::filesystem::path folder;
  std::vector<std::string> phrases;
};

// Both shapes reach the same player, whatever platform is set, so the distance set through either
// is read back in seconds: 1500 / 1000 = 1.5 and 250 / 1000 = 0.25.
TEST_F(PlayerTest, PhraseLengthsAndDistancesInEachShapesUnits) {
  SetCurrentPlatform(RuntimePlatform::Android);
  EXPECT_NEAR(Android().PlayPhrase(phrases[0]), 500, 1) << "Android: milliseconds";
  EXPECT_EQ(player.PlayingPhrase(), phrases[0]);
  EXPECT_NEAR(Ios().PlayPhrase(phrases[1]), 0.5, 0.001) << "iOS: seconds";
  Android().SetPhrasesDistance(1500);
  EXPECT_DOUBLE_EQ(player.Walk().Distance(), 1.5) << "Android distance in integer milliseconds";
  Ios().SetPhrasesDistance(250.0f);
  EXPECT_DOUBLE_EQ(player.Walk().Distance(), 0.25) << "iOS distance in float milliseconds";
}

// The application's side of the player speaks seconds on every phone, whatever the host's own units.
TEST_F(PlayerTest, TheBackgroundPlayerSpeaksSecondsOnEveryPhone) {
  for (const auto platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    SetCurrentPlatform(platform);
    const char* name = platform == RuntimePlatform::Android ? "Android" : "iOS";
    BackgroundPlayer* background = NativeBackgroundPlayer();
    ASSERT_NE(background, nullptr) << name;
    // The start value of -1 makes a callback that never came fail the check. The length is read
    // right after the call, so the callback has to run before PlayPhrase returns.
    float length = -1;
    background->PlayPhrase(phrases[0], [&length](float seconds) { length = seconds; });
    EXPECT_NEAR(length, 0.5, 0.001) << name << ": phrase length";
    background->SetPhrasesDistance(1.5);
    EXPECT_DOUBLE_EQ(player.Walk().Distance(), 1.5) << name << ": phrase distance";
    // This interface takes the excluded and favourite phrases as numbers, while the Android shape
    // takes them as texts.
    background->SetCategory(phrases, "Calm", {1}, {3});
    EXPECT_EQ(player.Walk().Excluded(), std::vector<int>{1}) << name;
    EXPECT_EQ(player.Walk().Favourites(), std::vector<int>{3}) << name;
  }
  SetCurrentPlatform(RuntimePlatform::Other);
  EXPECT_EQ(NativeBackgroundPlayer(), nullptr) << "a desktop has no native player";
}

TEST_F(PlayerTest, AMissingOrBrokenPhraseHasNoLength) {
  // The data starts like a WAV but has no valid content, so the failure comes from reading it and
  // not from a missing file.
  const std::string broken = File("broken.wav", "RIFF not really");
  for (const auto& path : {(folder / "none.wav").string(), broken}) {
    EXPECT_EQ(Android().PlayPhrase(path), 0) << path;
    EXPECT_TRUE(player.PlayingPhrase().empty()) << path;
  }
  EXPECT_TRUE(engine::Log::Contains("NativePlayer: cannot play " + broken));
}

TEST_F(PlayerTest, WalksTheCategoryWhileTheApplicationIsPausedOnAndroid) {
  SetCurrentPlatform(RuntimePlatform::Android);
  auto& android = Android();
  android.SetCategory(phrases, "Calm", {"1", "x"}, {"3"});
  EXPECT_EQ(player.Walk().Excluded(), std::vector<int>{1}) << "a text that is not a number is left out";
  EXPECT_EQ(player.Walk().Favourites(), std::vector<int>{3});
  // A phrase of 0.5 s and a distance of 0.25 s make steps of 0.75 s. After the pause, plays start
  // at 0, 0.75, 1.5, 2.25 and 3 s; the next would come at 3.75 s, after the 3.5 s run. That is
  // phrase 0 once and the favourite four times, which makes two rounds of two.
  android.SetPhrasesDistance(250);
  android.SetRepeatPhraseCount(2);
  android.SetIsBackgroundAvailable(true);
  android.SetCurrentVoiceIndex(0);
  android.PlayPhrase(phrases[0]);
  // Category, repeat count and background permission are all set by now, so the only thing still
  // holding the walk back is that the application is in front.
  Seconds(2);
  EXPECT_EQ(player.GetPlayedPhrasesCount(), 0) << "in the foreground the application plays";
  EXPECT_FALSE(player.Walk().InBackground());

  engine::Engine::Instance().SendApplicationPause(true);
  // 0 once more, then only the favourite, twice a round, at 0.75 s each; each round counts once.
  Seconds(3.5);
  EXPECT_EQ(Played(), (std::vector<int>{3, 3}));
  EXPECT_EQ(android.GetCurrentPhraseIndex(), 3);
  EXPECT_EQ(player.PlayingPhrase(), phrases[3]);

  engine::Engine::Instance().SendApplicationPause(false);
  // Cleared after the return to the foreground, so a count above 0 later could only come from a
  // walk that kept going.
  android.ClearPlayedPhrasesList();
  Seconds(3);
  EXPECT_EQ(android.GetPlayedPhrasesCount(), 0) << "back in the foreground";
  // A position past the end of the played list answers -1.
  EXPECT_EQ(android.GetPlayedPhrasesIndex(0), -1);
}

// The walk is heard: what it starts in the background reaches the mixed output.
TEST_F(PlayerTest, ABackgroundPhraseReachesTheOutput) {
  // Atomic because the output tap writes it while the test waits and reads.
  std::atomic<int> peak = 0;
  engine::AudioSystem::Instance().SetOutputTap([&peak](const std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak.load(), std::abs(static_cast<int>(samples[i])));
  });
  SetCurrentPlatform(RuntimePlatform::Android);
  Android().SetCategory(phrases, "Calm", {}, {});
  Android().SetIsBackgroundAvailable(true);
  Seconds(0.5);
  // Frames pass in virtual time but the output runs in real time, so the silence needs a real wait
  // to be heard.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(peak.load(), 0) << "silence before the walk";
  engine::Engine::Instance().SendApplicationPause(true);
  Seconds(0.1);
  // Waits up to 100 times 10 ms, about a second, and stops as soon as the tone is loud enough.
  for (int i = 0; i < 100 && peak.load() < 1000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The tap holds a reference to the local peak, so it is taken off before the test ends.
  engine::AudioSystem::Instance().SetOutputTap(nullptr);
  EXPECT_GE(peak.load(), 1000);
}

TEST_F(PlayerTest, OnlyIosLeavesTheForegroundOnLosingFocus) {
  for (auto platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    SetCurrentPlatform(platform);
    player.SetCategory(phrases, "Calm", {}, {});
    player.SetIsBackgroundAvailable(true);
    engine::Engine::Instance().SendApplicationFocus(false);
    Seconds(1);
    // Losing focus alone must start the walk on iOS and leave it still on Android, where a pause
    // is needed.
    EXPECT_EQ(player.GetPlayedPhrasesCount() > 0, platform == RuntimePlatform::IPhonePlayer);
    // Focus comes back before the list is cleared, so the next platform starts in the foreground
    // with nothing counted.
    engine::Engine::Instance().SendApplicationFocus(true);
    player.ClearPlayedPhrasesList();
  }
}

TEST_F(PlayerTest, TheSleepTimerStopsPhrasesAndMusicWhenSpent) {
  SetCurrentPlatform(RuntimePlatform::Android);
  // The 4 s track is longer than the 2 s that pass before the music is found stopped, so the stop
  // comes from the timer and not from the end of the file.
  const std::string track = File("track.wav", Wav(4));
  auto& android = Android();
  android.SetCategory(phrases, "Calm", {}, {});
  android.SetIsBackgroundAvailable(true);
  // Three seconds in all with 1.5 already spent: one second later 2.5 is spent, and after another
  // the value stays at 3 instead of reaching 3.5.
  android.SetTimerAmount(3, 1.5f);
  android.StartBackgroundMusic(track);
  engine::Engine::Instance().SendApplicationPause(true);
  Seconds(1);
  EXPECT_NEAR(android.GetTimerTimeSpentValue(), 2.5, 0.02);
  EXPECT_TRUE(android.IsBackgroundPlaying());
  Seconds(1);
  EXPECT_FLOAT_EQ(android.GetTimerTimeSpentValue(), 3);
  EXPECT_TRUE(player.PlayingPhrase().empty());
  EXPECT_FALSE(android.IsBackgroundPlaying());
  const int played = android.GetPlayedPhrasesCount();
  Seconds(2);
  EXPECT_EQ(android.GetPlayedPhrasesCount(), played) << "nothing after the timer";
}

TEST_F(PlayerTest, MusicPositionAndDurationInEachShape) {
  // The length of 4.6 s tells cutting from rounding: the Android shape answers 4, where rounding
  // would give 5.
  const std::string track = File("track.wav", Wav(4.6));
  SetCurrentPlatform(RuntimePlatform::Android);
  auto& android = Android();
  android.StartBackgroundMusic(track);
  EXPECT_TRUE(android.IsBackgroundPlaying());
  EXPECT_EQ(android.GetBackgroundMusicDuration(), 4) << "whole seconds";
  android.SetBackgroundMusicCurrentTime(3);
  EXPECT_EQ(android.GetBackgroundMusicCurrentTime(), 3);

  auto& ios = Ios();
  // The player keeps the fraction of 2.5, while the iOS getter answers whole seconds, here 2.
  ios.SetBackgroundMusicCurrentTime(2.5f);
  EXPECT_NEAR(player.GetBackgroundMusicCurrentTime(), 2.5, 0.1);
  EXPECT_EQ(ios.GetBackgroundMusicCurrentTime(), 2);
  EXPECT_NEAR(player.GetBackgroundMusicDuration(), 4.6, 0.001);
  ios.SetBackgroundMusicMetadata("Rain", "Calm");
  EXPECT_EQ(player.MusicTitle(), "Rain");
  EXPECT_EQ(player.MusicSubtitle(), "Calm");
  ios.DestroyBackgroundMusicMetadata();
  EXPECT_TRUE(player.MusicTitle().empty());
  ios.DestroyBackgroundMusic();
  EXPECT_FALSE(ios.IsBackgroundPlaying());
  EXPECT_EQ(ios.GetBackgroundMusicDuration(), 0);

  // A file that cannot be decoded leaves the music stopped and a line in the log; the call itself
  // reports nothing.
  const std::string notAudio = File("notes.mp3", "these are not sounds");
  android.StartBackgroundMusic(notAudio);
  EXPECT_FALSE(android.IsBackgroundPlaying());
  EXPECT_TRUE(engine::Log::Contains("NativePlayer: cannot play " + notAudio));
}

TEST_F(PlayerTest, HostMethodsAreLoggedAndKept) {
  auto& android = Android();
  EXPECT_EQ(android.checkNotificationPermission(), 0);
  // The test plays the host here: the shape answers whatever this field holds.
  player.notificationPermission = 1;
  EXPECT_EQ(android.checkNotificationPermission(), 1);
  android.openNotificationSettings();
  android.ShowFeedbackDialog();
  android.ShowFeedbackDialog();
  EXPECT_EQ(player.notificationSettingsOpened, 1);
  EXPECT_EQ(player.feedbackDialogsShown, 2);
  EXPECT_TRUE(engine::Log::Contains("NativePlayer: the rating dialog would show here"));
  android.ChangeIsFocusRequestActive(false);
  EXPECT_FALSE(player.FocusRequestActive());
  // Volumes above 1 are held at 1, while 0.25 passes unchanged.
  android.SetVoiceVolume(1.5f);
  android.SetMusicVolume(0.25f);
  EXPECT_EQ(player.VoiceVolume(), 1);
  EXPECT_EQ(player.MusicVolume(), 0.25f);
}

}  // namespace
}  // namespace platform
