#pragma once

#include "app/audio/music_events.h"
#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"

namespace app {

// The settings' chooser of the background track: a grid of every track; a
// tap plays it and keeps it as the choice. The chosen track plays while the
// panel is open outside a listening.
class MusicPanel : public FaderPanel {
 public:
  static constexpr int Columns = 3;
  static constexpr float RowGap = 10;

  static inline engine::Event<bool>& OnPanelOpenedState = MusicEvents::OnPanelOpenedState;

  engine::ObjectTemplate MusicIconTemplate;
  engine::GameObject* parent = nullptr;
  // The list area, placed between the title and the bottom when first shown.
  engine::GameObject* panelRect = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace app
