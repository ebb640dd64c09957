#pragma once

#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"

namespace app {

class ScrollViewController;

// The tracks of the music page, one item each in the registry's order, built
// once, a while after the page first shows, so the page's fade-in runs smooth.
class MusicList : public engine::Component {
 public:
  static constexpr double BuildDelay = 2;
  static constexpr float Spacing = 12;

  engine::ObjectTemplate MusicItemTemplate;
  engine::GameObject* parent = nullptr;
  ScrollViewController* scrollViewController = nullptr;
  engine::GameObject* loading = nullptr;
  bool isInitialized = false;

 protected:
  void Start() override;

 private:
  engine::Routine Build();
};

}  // namespace app
