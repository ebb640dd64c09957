#pragma once

#include <string>

#include "app/content/content_records.h"
#include "app/ui/fader_panel.h"
#include "app/ui/toggle_button.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

class PulseRings;
class RemoteImage;

// The player of one track: play and pause, a seek bar that seeks once the
// finger has rested, the elapsed and total times, and the button that makes
// the track the background music of listenings. Lives in the page area from
// the tap on a track until it is closed; closing it stops the music.
class MusicListeningPanel : public FaderPanel {
 public:
  // How long the seek bar must rest before the track is moved to it.
  static constexpr double SeekDelay = 0.4;
  // The seek lands this much before the chosen point, so the user hears where it was.
  static constexpr float SeekLead = 1;
  static constexpr float DefaultDisabledAlpha = 0.3f;
  static constexpr const char* MetadataSubtitle = "Orvessa - Meditation music";

  engine::Text* Title = nullptr;
  engine::Text* Category = nullptr;
  engine::Text* CurrentTimeText = nullptr;
  engine::Text* TotalTimeText = nullptr;
  engine::Slider* Seeker = nullptr;
  engine::Image* ProgressImage = nullptr;
  RemoteImage* PreviewImage = nullptr;
  ToggleButton* PlayButton = nullptr;
  engine::Button* DefaultMelodyButton = nullptr;
  engine::GameObject* LoadingBar = nullptr;
  PulseRings* Impulse = nullptr;
  Music currentMusic;

  void InitPanel(const Music& music);
  bool IsSeekPending() const { return static_cast<bool>(seekRoutine); }

  // "MM:SS" of the minutes and seconds of a time; hours are not shown.
  static std::string FormatTime(float seconds);
  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void Update() override;
  void OnPanelClose() override;
  void OnDestroy() override;

 private:
  void OnMusicLoaded();
  void HandlePlayClick(bool playing);
  void HandleSeekerChanged(float value);
  void HandleDefaultClick();
  void UpdateDefaultButton();
  engine::Routine SeekAfterRest(float value);

  engine::RoutineRef seekRoutine;
};

}  // namespace app
