#pragma once

#include <array>

#include "app/audio/music_events.h"
#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace app {

// One track of the music panel's grid: a melody or nature sign, its name, a
// "new" mark, tinted by whether its file is on the device and whether it is
// the chosen background track. A tap makes it the background track.
class MusicIcon : public engine::Component {
 public:
  static constexpr float Width = 128;
  static constexpr float Height = 140;

  static inline engine::Event<const Music&>& OnMusicIconClick = MusicEvents::OnMusicIconClick;

  // [0] for type "melody", [1] for any other type.
  std::array<engine::GameObject*, 2> Icons{};
  engine::Image* IconImage = nullptr;
  engine::GameObject* NewMarker = nullptr;
  engine::Text* MelodyText = nullptr;
  engine::Text* NumberText = nullptr;
  engine::Button* button = nullptr;
  Music currentMusic;
  engine::Color empty = engine::Color::Rgb(43, 49, 94, 150);
  engine::Color exist = engine::Color::Rgb(58, 66, 124);
  engine::Color selected = engine::Color::Rgb(247, 196, 104);

  void Init(const Music& music, int index);
  // The file rule: the track counts as on the device when its file exists.
  static bool IsOnDevice(const Music& music);

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;

 private:
  void Highlight(bool isSelected);
};

}  // namespace app
