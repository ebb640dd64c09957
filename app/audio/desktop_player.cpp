#include "app/audio/desktop_player.h"

#include "app/audio/sounds_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace app {

void DesktopPlayer::Attach(engine::Component* host, engine::AudioSource* music, engine::AudioSource* voice) {
  host_ = host;
  music_ = music;
  voice_ = voice;
}

void DesktopPlayer::PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) {
  StopPhrase();
  // On the controller, so the phrase plays on even if the caller goes away.
  if (host_) host_->StartRoutine(PlayLocalPhrase(path, std::move(onLength)));
}

engine::Routine DesktopPlayer::PlayLocalPhrase(std::string path, std::function<void(float)> onLength) {
  if (!engine::FileExists(path)) {
    engine::Log::Info("No phrase files");
    co_return;
  }
  voice_->Stop();
  const unsigned request = phraseRequest_;
  // The path as checked above: a relative one is read from the working folder too.
  auto clip = co_await engine::AudioClip::Load(path, SoundsController::GetAudioFormat(path));
  // A stop or a newer phrase came while this one loaded.
  if (request != phraseRequest_) co_return;
  voice_->clip = clip;
  voice_->Play();
  if (onLength) onLength(static_cast<float>(clip->length()));
}

void DesktopPlayer::StopPhrase() {
  ++phraseRequest_;
  if (voice_) voice_->Stop();
}

bool DesktopPlayer::IsBackgroundPlaying() { return music_ && music_->isPlaying(); }

float DesktopPlayer::GetBackgroundMusicCurrentTime() { return music_ ? static_cast<float>(music_->time()) : 0; }

float DesktopPlayer::GetBackgroundMusicDuration() {
  return music_ && music_->clip ? static_cast<float>(music_->clip->length()) : 0;
}

void DesktopPlayer::SetBackgroundMusicCurrentTime(float seconds) {
  if (music_) music_->SetTime(seconds);
}

}  // namespace app
