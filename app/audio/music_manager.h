#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/content/content_records.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/static_event.h"
#include "engine/net/http_client.h"

namespace app {

// Which background track plays and when: fetched into "music" on first use,
// kept as a file, played while a listening runs or the music panel is open.
// One object in the main scene.
class MusicManager : public engine::Component {
 public:
  static inline MusicManager* Instance = nullptr;

  MusicManager();

  const bool isMobiles;
  bool IsInCategory = false;
  std::string loadingUrl;
  std::shared_ptr<engine::HttpRequest> request;
  // The sounds controller's music channel, used where there is no native player.
  engine::AudioSource* source = nullptr;
  // Raised each time a track starts playing.
  engine::Event<> OnMusicLoaded;

  std::string GetDefaultMusicUrl() const;
  void InitMusic();
  void LoadMusic(const std::string& url, bool showLoading, bool setAsDefault);
  void StopMusic();
  void HandleMusicChoice(const Music& music);
  // A listening started (a category) or ended (none).
  void HandleInCategoryState(const Category* category);
  void UpdateMusicPlayingState();
  void UpdateStateIfMusicPanel(bool isOpened);
  void HandleRequestCancel();

  // <persistent data>/music/<file name>; empty when the address gives no usable file name.
  static std::string GetPathDestinationByUrl(const std::string& url);
  static std::string GetFileNameByUrl(const std::string& url);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine PlayMusic(std::string url);
  engine::Routine DownloadMusic(std::string url, bool showLoading);
  void StartPlayRoutine(const std::string& url);

  std::vector<engine::RoutineRef> playRoutines;
};

}  // namespace app
