/*
 * Puts the Android interface over the simulated player by forwarding each call to player_ and
 * converting units on the way. Phrase lengths leave multiplied by 1000, phrase distances arrive in
 * milliseconds and are divided by 1000, and music times are cut to whole seconds. The adapter
 * keeps no state of its own, so what one call sets and another reads back lives in the shared
 * player.
 */
#include "platform/simulated_android_player.h"

#include "platform/simulated_native_player.h"

namespace platform {

void SimulatedAndroidPlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                         const std::vector<std::string>& blackIds,
                                         const std::vector<std::string>& favoriteIds) {
  player_.SetCategory(paths, categoryName, blackIds, favoriteIds);
}
void SimulatedAndroidPlayer::SetIsBackgroundAvailable(bool available) { player_.SetIsBackgroundAvailable(available); }
void SimulatedAndroidPlayer::SetCurrentVoiceIndex(int index) { player_.SetCurrentVoiceIndex(index); }
float SimulatedAndroidPlayer::PlayPhrase(const std::string& path) {
  // Seconds become milliseconds before the cast to float: 2.5 is returned as 2500, and 0 stays 0.
  return static_cast<float>(player_.PlayPhrase(path) * 1000);
}
void SimulatedAndroidPlayer::StopPhrase() { player_.StopPhrase(); }
void SimulatedAndroidPlayer::SetVoiceVolume(float volume) { player_.SetVoiceVolume(volume); }
void SimulatedAndroidPlayer::SetMusicVolume(float volume) { player_.SetMusicVolume(volume); }
// The divisor is 1000.0 because the argument is an int: 1500 gives 1.5, where dividing by 1000
// would give 1.
void SimulatedAndroidPlayer::SetPhrasesDistance(int milliseconds) { player_.SetPhrasesDistance(milliseconds / 1000.0); }
void SimulatedAndroidPlayer::SetRepeatPhraseCount(int count) { player_.SetRepeatPhraseCount(count); }
// Both timer values are seconds already and pass unscaled, unlike the phrase distance above.
void SimulatedAndroidPlayer::SetTimerAmount(float amountSeconds, float spentSeconds) {
  player_.SetTimerAmount(amountSeconds, spentSeconds);
}
int SimulatedAndroidPlayer::GetCurrentPhraseIndex() { return player_.GetCurrentPhraseIndex(); }
float SimulatedAndroidPlayer::GetTimerTimeSpentValue() { return static_cast<float>(player_.GetTimerTimeSpentValue()); }
int SimulatedAndroidPlayer::GetPlayedPhrasesCount() { return player_.GetPlayedPhrasesCount(); }
int SimulatedAndroidPlayer::GetPlayedPhrasesIndex(int i) { return player_.GetPlayedPhrasesIndex(i); }
void SimulatedAndroidPlayer::ClearPlayedPhrasesList() { player_.ClearPlayedPhrasesList(); }
void SimulatedAndroidPlayer::StartBackgroundMusic(const std::string& path) { player_.StartBackgroundMusic(path); }
void SimulatedAndroidPlayer::StopBackgroundMusic() { player_.StopBackgroundMusic(); }
bool SimulatedAndroidPlayer::IsBackgroundPlaying() { return player_.IsBackgroundPlaying(); }
// Whole seconds, cut down as a phone's millisecond position divided by 1000 is.
int SimulatedAndroidPlayer::GetBackgroundMusicCurrentTime() {
  return static_cast<int>(player_.GetBackgroundMusicCurrentTime());
}
int SimulatedAndroidPlayer::GetBackgroundMusicDuration() {
  // Cut down like the position, so the two can be equal before the track ends: at 183.2 of 183.7
  // seconds both read 183.
  return static_cast<int>(player_.GetBackgroundMusicDuration());
}
void SimulatedAndroidPlayer::SetBackgroundMusicCurrentTime(int seconds) {
  // Only whole seconds can be set, so writing back a position just read drops its fraction: 61.9
  // is read as 61 and set as 61.
  player_.SetBackgroundMusicCurrentTime(seconds);
}
void SimulatedAndroidPlayer::ChangeIsFocusRequestActive(bool active) { player_.ChangeIsFocusRequestActive(active); }
int SimulatedAndroidPlayer::checkNotificationPermission() { return player_.checkNotificationPermission(); }
void SimulatedAndroidPlayer::openNotificationSettings() { player_.openNotificationSettings(); }
void SimulatedAndroidPlayer::ShowFeedbackDialog() { player_.ShowFeedbackDialog(); }

}  // namespace platform
