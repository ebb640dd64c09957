#pragma once

#include "app/content/content_records.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

class MusicListeningPanel;
class RemoteImage;

// One track of the music page or of the main page's teaser: its picture, name
// and kind; a tap opens the player in the page area. The item's object keeps
// its place in a list; its single child holds what is drawn, so culling can
// switch the drawing off while the picture goes on loading.
class MusicItem : public engine::Component {
 public:
  static constexpr float Height = 92;
  // The picture waits this long, so a page opens before its pictures are read.
  static constexpr double ImageDelay = 1;

  engine::Text* Title = nullptr;
  engine::Text* SubTitle = nullptr;
  engine::Button* button = nullptr;
  engine::ObjectTemplate MusicListeningPanelTemplate;
  Music CurrentMusic;
  RemoteImage* remoteImage = nullptr;

  void Init(const Music& music);
  // The player of this track, created under the page area and shown; none without that area.
  MusicListeningPanel* OpenPlayer();

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;

 private:
  engine::Routine LoadImageLater(std::string url);
};

}  // namespace app
