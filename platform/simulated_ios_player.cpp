/*
 * Puts the iOS interface over the simulated player by forwarding each call to player_, where all
 * the state lives. Units differ within this interface: phrase lengths leave as the player gives
 * them, without scaling, while phrase distances arrive in milliseconds and are divided by 1000.
 * Music times are read as whole seconds but set as a float.
 */
#include "platform/simulated_ios_player.h"

#include "platform/simulated_native_player.h"

namespace platform {

void SimulatedIosPlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                     const std::vector<std::string>& blackIds,
                                     const std::vector<std::string>& favoriteIds) {
  player_.SetCategory(paths, categoryName, blackIds, favoriteIds);
}
void SimulatedIosPlayer::SetIsBackgroundAvailable(bool available) { player_.SetIsBackgroundAvailable(available); }
void SimulatedIosPlayer::SetCurrentVoiceIndex(int index) { player_.SetCurrentVoiceIndex(index); }
// No factor of 1000 here, unlike the Android adapter: a length of 2.5 is returned as 2.5.
float SimulatedIosPlayer::PlayPhrase(const std::string& path) { return static_cast<float>(player_.PlayPhrase(path)); }
void SimulatedIosPlayer::StopPhrase() { player_.StopPhrase(); }
void SimulatedIosPlayer::SetVoiceVolume(float volume) { player_.SetVoiceVolume(volume); }
void SimulatedIosPlayer::SetMusicVolume(float volume) { player_.SetMusicVolume(volume); }
// Milliseconds become the seconds the player works in: 250 gives 0.25.
void SimulatedIosPlayer::SetPhrasesDistance(float milliseconds) { player_.SetPhrasesDistance(milliseconds / 1000.0); }
void SimulatedIosPlayer::SetRepeatPhraseCount(int count) { player_.SetRepeatPhraseCount(count); }
void SimulatedIosPlayer::SetTimerAmount(float amountSeconds, float spentSeconds) {
  player_.SetTimerAmount(amountSeconds, spentSeconds);
}
int SimulatedIosPlayer::GetCurrentPhraseIndex() { return player_.GetCurrentPhraseIndex(); }
float SimulatedIosPlayer::GetTimerTimeSpentValue() { return static_cast<float>(player_.GetTimerTimeSpentValue()); }
void SimulatedIosPlayer::StartBackgroundMusic(const std::string& path) { player_.StartBackgroundMusic(path); }
// Ends the music through the player's StopBackgroundMusic; the metadata has a call of its own,
// DestroyBackgroundMusicMetadata.
void SimulatedIosPlayer::DestroyBackgroundMusic() { player_.StopBackgroundMusic(); }
bool SimulatedIosPlayer::IsBackgroundPlaying() { return player_.IsBackgroundPlaying(); }
int SimulatedIosPlayer::GetBackgroundMusicCurrentTime() {
  // The cast drops the fraction: 61.9 reads as 61.
  return static_cast<int>(player_.GetBackgroundMusicCurrentTime());
}
int SimulatedIosPlayer::GetBackgroundMusicDuration() { return static_cast<int>(player_.GetBackgroundMusicDuration()); }
void SimulatedIosPlayer::SetBackgroundMusicCurrentTime(float seconds) {
  // The fraction is passed on, so a position set to 61.5 reaches the player as 61.5 although the
  // getter above reports whole seconds.
  player_.SetBackgroundMusicCurrentTime(seconds);
}
void SimulatedIosPlayer::SetBackgroundMusicMetadata(const std::string& bgMusicName, const std::string& categoryName) {
  player_.SetBackgroundMusicMetadata(bgMusicName, categoryName);
}
void SimulatedIosPlayer::DestroyBackgroundMusicMetadata() { player_.DestroyBackgroundMusicMetadata(); }

}  // namespace platform
