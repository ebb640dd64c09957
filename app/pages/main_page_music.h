#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"

namespace app {

class MusicItem;

// The main page's teaser of the music page: the first two tracks, and a
// button to the page with all of them.
class MainPageMusic : public engine::Component {
 public:
  static constexpr float HeadingHeight = 40;
  static constexpr float Height = HeadingHeight + 92;

  MusicItem* preview1 = nullptr;
  MusicItem* preview2 = nullptr;
  engine::Button* GoToPageButton = nullptr;

  // The teaser under parent over rect, its two items empty until it first shows.
  static MainPageMusic* Create(engine::GameObject* parent, engine::RectTransform rect);

 protected:
  void Start() override;
};

}  // namespace app
